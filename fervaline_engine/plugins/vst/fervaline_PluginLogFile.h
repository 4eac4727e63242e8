#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The crashed-plug-in log files: a hosting child notes there, one decimal id a line, the
    plug-in instances it is working on, so that when it dies the main process can say which
    plug-ins were involved. One file per child kind, in the engine's temporary folder.
*/
struct PluginLogFile
{
    /** "fervaline_plugin_log_x64" (64-bit child) or "fervaline_plugin_log_x86" in the temporary
        folder; none without the folder. */
    static juce::File getPluginLogFile (bool is64Bit);

    /** The ids in a log file, one signed decimal a line (leading blanks and a sign allowed, the
        number ends at the first other character). Lines ending in LF, CR or CR LF. Lines
        without a number (empty, junk, too large) are skipped, never read as id 0. A missing
        file gives none. */
    static juce::Array<juce::int64> readPluginLogFile (const juce::File&);

    /** The ids of the "_x86" file followed by those of the "_x64" file. */
    static juce::Array<juce::int64> getCrashedPluginIDs();

    /** One line's id; false when it holds none. */
    static bool parseLine (juce::StringRef line, juce::int64& result);

    //==============================================================================
    /** The hosting child's side: empties the log, then makes a fault (segmentation, bus,
        illegal instruction, arithmetic, abort) write the ids of the calls in progress into it,
        one a line, and end the process with exit code 1. The ids are kept in memory while the
        calls run, so a call costs no disk access; only a fault writes. Once, at the child's
        start, on the message thread. */
    static void startCrashLogging (const juce::File& logFile);

    /** Marks a call into a plug-in instance as in progress for as long as it exists: its id is
        what a fault writes into the log. Any thread; no allocation, no lock. */
    class ScopedCall
    {
    public:
        explicit ScopedCall (juce::int64 pluginID) noexcept;
        ~ScopedCall();

        /** The ids of the calls in progress now, for tests. */
        static juce::Array<juce::int64> getCallsInProgress();

    private:
        int slot = -1;
        JUCE_DECLARE_NON_COPYABLE (ScopedCall)
    };
};

} // namespace fervaline_engine
