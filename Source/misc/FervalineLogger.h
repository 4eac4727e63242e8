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
    /** Opens the log file, first cutting one larger than 1 MiB to its last 1 MiB from a line
        start, then writes the welcome block, and keeps a descriptor of the file open for the
        crash handler. */
    explicit FervalineLogger (const juce::File& logFile);
    ~FervalineLogger() override;

    void logMessage (const juce::String& message) override;

    //==============================================================================
    /** The log file: "Fervaline7Log.txt" in the given folder (the engine's temporary folder). */
    static juce::File getLogFile (const juce::File& temporaryFolder);

    static juce::String getLogWelcomeMessage();

    /** Logs "Showing log file" and opens the folder of the current log file in the desktop's
        file browser; false when there is no log file. */
    static bool showLogFile();

    /** The application's crash handler (given the signal's number): writes "Crashed:" with the
        signal and the thread that crashed, the crash-trace report and that thread's native
        stack to the log through the descriptor of the newest logger, then to the standard
        error, with write(2) alone, so that a crash while another thread holds a lock or is
        inside the allocator still reports and ends. Silent in a child process. */
    static void logCrash (void*);

    static constexpr juce::int64 maxInitialFileSize = 1024 * 1024;

private:
    int crashDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineLogger)
};
