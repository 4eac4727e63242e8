// Starts the application's logger in the folder given on the command line, leaves a thread inside
// a traced plug-in call, then crashes in a traced function, so that a test can read the report.
// With "stuckLogger" after the folder, a logger that never returns holds another thread when the
// crash comes, as a crash during a log write would find it. With "onThread" or "abortOnThread",
// the crash (a SIGSEGV, or an abort) comes on a thread named "crashing one" instead of the main
// thread.

#include "misc/FervalineLogger.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

#include <csignal>

namespace
{
    struct PluginCall  : public juce::Thread
    {
        PluginCall() : juce::Thread ("plugin call") {}

        void run() override
        {
            process();
        }

        void process()
        {
            FERVALINE_CRASH_TRACER_PLUGIN ("Test Synth")
            inside.signal();
            wait (-1);
        }

        juce::WaitableEvent inside;
    };

    /** Every message waits forever, inside the lock that writing takes. */
    struct StuckLogger  : public juce::Logger
    {
        void logMessage (const juce::String&) override
        {
            const juce::ScopedLock sl (lock);
            entered.signal();
            juce::WaitableEvent().wait (-1);
        }

        juce::CriticalSection lock;
        juce::WaitableEvent entered;
    };

    struct StuckWriter  : public juce::Thread
    {
        StuckWriter() : juce::Thread ("stuck writer") {}
        void run() override     { juce::Logger::writeToLog ("never ends"); }
    };

    struct CrashingWork
    {
        static void crashNow()
        {
            FERVALINE_CRASH_TRACER
            std::raise (SIGSEGV);
        }

        static void abortNow()
        {
            FERVALINE_CRASH_TRACER
            std::abort();
        }
    };

    struct CrashingThread : public juce::Thread
    {
        explicit CrashingThread (bool abortIt) : juce::Thread ("crashing one"), aborts (abortIt) {}

        void run() override
        {
            if (aborts)
                CrashingWork::abortNow();
            else
                CrashingWork::crashNow();
        }

        const bool aborts;
    };
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    juce::File folder (juce::String::fromUTF8 (argv[1]));
    FervalineApp::FervalineLogger logger (FervalineApp::FervalineLogger::getLogFile (folder));
    juce::Logger::setCurrentLogger (&logger);
    juce::SystemStats::setApplicationCrashHandler (FervalineApp::FervalineLogger::logCrash);

    PluginCall pluginCall;
    pluginCall.startThread();
    pluginCall.inside.wait (5000);

    StuckLogger stuckLogger;
    StuckWriter stuckWriter;

    if (argc > 2 && juce::String (argv[2]) == "stuckLogger")
    {
        juce::Logger::setCurrentLogger (&stuckLogger);
        stuckWriter.startThread();
        stuckLogger.entered.wait (5000);
    }

    const auto mode = juce::String (argc > 2 ? argv[2] : "");

    if (mode == "onThread" || mode == "abortOnThread")
    {
        CrashingThread crashing (mode == "abortOnThread");
        crashing.startThread();
        juce::Thread::sleep (20000);
        return 3;
    }

    CrashingWork::crashNow();
    return 0;
}
