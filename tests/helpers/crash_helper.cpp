// Starts the application's logger in the folder given on the command line, leaves a thread inside
// a traced plug-in call, then crashes in a traced function, so that a test can read the report.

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

    struct CrashingWork
    {
        static void crashNow()
        {
            FERVALINE_CRASH_TRACER
            std::raise (SIGSEGV);
        }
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

    CrashingWork::crashNow();
    return 0;
}
