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
    /** Opens (and if needed trims to 1 MiB) the log file, then writes the welcome block, and
        keeps a descriptor of the file open for the crash handler. */
    explicit FervalineLogger (const juce::File& logFile);
    ~FervalineLogger() override;

    void logMessage (const juce::String& message) override;

    //==============================================================================
    /** The log file: "Fervaline7Log.txt" in the given temporary folder. */
    static juce::File getLogFile (const juce::File& temporaryFolder);

    static juce::String getLogWelcomeMessage();

    /** The application's crash handler: writes "Crashed" and the crash-trace report to the log
        through the descriptor of the newest logger, with write(2) alone, so that a crash while
        another thread holds a lock or is inside the allocator still reports and ends. Silent in
        a child process. */
    static void logCrash (void*);

private:
    int crashDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineLogger)
};
