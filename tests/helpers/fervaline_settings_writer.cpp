// Writes one engine setting and exits, as a normal or as a child process would:
//   fervaline_settings_writer <child|normal> <key> <value>
// FERVALINE_APPDATA names the folder, as in the tests.
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    fervaline_engine::HeadlessApplicationServices services;
    services.setChildProcessOrSecondInstance (juce::String (argv[1]) == "child");
    fervaline_engine::ApplicationServices::setInstance (&services);

    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { juce::String::fromUTF8 (argv[2]) }, juce::String::fromUTF8 (argv[3]));

    // Closing the file writes what is pending, unless this process must not save.
    fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
    fervaline_engine::ApplicationServices::setInstance (nullptr);
    return 0;
}
