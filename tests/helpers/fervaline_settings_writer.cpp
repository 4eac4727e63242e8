// Writes one engine setting and exits, as a normal or as a child process would:
//   fervaline_settings_writer <child|normal|limited:BYTES> <key> <value>
// "limited" is a normal process that may write no file beyond BYTES (a full disk, a file too
// large). Logged lines and the messages shown go to the standard output.
// FERVALINE_APPDATA names the folder, as in the tests.
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>
#include <sys/resource.h>

namespace
{
    struct PrintingLogger  : public juce::Logger
    {
        void logMessage (const juce::String& message) override     { std::cout << message << std::endl; }
    };
}

int main (int argc, char** argv)
{
    if (argc != 4)
        return 1;

    juce::String mode (argv[1]);

    if (mode.startsWith ("limited:"))
    {
        // The write past the limit fails (EFBIG) instead of ending the process.
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit { (rlim_t) mode.fromFirstOccurrenceOf (":", false, false).getLargeIntValue(), RLIM_INFINITY };
        limit.rlim_max = limit.rlim_cur;

        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PrintingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    fervaline_engine::HeadlessApplicationServices services;
    services.setChildProcessOrSecondInstance (mode == "child");
    fervaline_engine::ApplicationServices::setInstance (&services);

    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { juce::String::fromUTF8 (argv[2]) }, juce::String::fromUTF8 (argv[3]));

    // Closing the file writes what is pending, unless this process must not save.
    fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();

    for (auto& item : services.getShownItems())
        std::cout << "shown: " << item.kind << " | " << item.title << " | " << item.text << std::endl;

    fervaline_engine::ApplicationServices::setInstance (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
    return 0;
}
