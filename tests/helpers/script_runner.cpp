// Runs one script in the program's macro manager, on the message thread, and prints the outcome:
//   script_runner [--seconds N] [--address-space-mb N] [--stop-from-message] FILE
// FILE holds the script. "--stop-from-message" posts a message before the run that stops the
// script: it arrives only if the message loop is served while the script runs.
// Prints "result: ok" or "result: failed: <message>" and exits 0; a script that ends the
// process shows as a signal or another exit code. FERVALINE_APPDATA names the folder.
#include "ui/macros/MacrosManager.h"

#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <sys/resource.h>

#if defined (__SANITIZE_ADDRESS__)
 #define FERVALINE_HELPER_UNDER_ASAN 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define FERVALINE_HELPER_UNDER_ASAN 1
 #endif
#endif

int main (int argc, char** argv)
{
    double seconds = MacrosManager::defaultMaximumExecutionSeconds;
    bool stopFromMessage = false;
    juce::File scriptFile;

    for (int i = 1; i < argc; ++i)
    {
        juce::String arg (argv[i]);

        if (arg == "--seconds" && i + 1 < argc)
        {
            seconds = juce::String (argv[++i]).getDoubleValue();
        }
        else if (arg == "--address-space-mb" && i + 1 < argc)
        {
            // Without a bound, a script that allocates without end takes the machine's memory.
           #if ! FERVALINE_HELPER_UNDER_ASAN
            const auto bytes = (rlim_t) juce::String (argv[++i]).getLargeIntValue() * 1024 * 1024;
            rlimit limit { bytes, bytes };
            ::setrlimit (RLIMIT_AS, &limit);
           #else
            ++i;
           #endif
        }
        else if (arg == "--stop-from-message")
        {
            stopFromMessage = true;
        }
        else
        {
            scriptFile = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }
    }

    if (! scriptFile.existsAsFile())
        return 2;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    fervaline_engine::HeadlessApplicationServices services;
    services.setChildProcessOrSecondInstance (true);    // writes no library
    fervaline_engine::ApplicationServices::setInstance (&services);

    juce::Result result = juce::Result::ok();

    {
        MacrosManager macros;
        macros.setMaximumExecutionTime (juce::RelativeTime::seconds (seconds));

        if (stopFromMessage)
            juce::MessageManager::callAsync ([&macros] { macros.stopRunningScript(); });

        result = macros.runScript (scriptFile.loadFileAsString());
    }

    std::cout << (result.wasOk() ? juce::String ("result: ok") : "result: failed: " + result.getErrorMessage()) << std::endl;

    fervaline_engine::ApplicationServices::setInstance (nullptr);
    return 0;
}
