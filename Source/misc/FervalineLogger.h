#pragma once

#include "FervalineApp.h"

//==============================================================================
/**
    The log file writer. Every line starts with the local date and time and two blanks, so that
    the log reads the same whichever subsystem wrote the line.

    Any thread: the toolkit's file logger serialises the writes.
*/
class FervalineApp::FervalineLogger  : public juce::FileLogger
{
public:
    /** Opens (and if needed trims to 1 MiB) the log file, then writes the welcome block. */
    explicit FervalineLogger (const juce::File& logFile);

    void logMessage (const juce::String& message) override;

    //==============================================================================
    /** The log file: "Fervaline7Log.txt" in the given temporary folder. */
    static juce::File getLogFile (const juce::File& temporaryFolder);

    static juce::String getLogWelcomeMessage();

    /** The application's crash handler: writes "Crashed" and the crash-trace report to the log. */
    static void logCrash (void*);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineLogger)
};
