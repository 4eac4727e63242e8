// Runs the ReWire start-up step as the application does, over the fake ReWire library:
//   fervaline_rewire_start <fake library> <crash|start>
// "crash" makes the fake die inside its open; "start" lets it open. Before the step it prints
// what this run finds of the last one: "enabled=0|1" (the cached switch) and "pedal=<note>";
// after it, "system=open|none". FERVALINE_APPDATA names the settings folder.
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include <fervaline_engine/utilities/fervaline_DeadMansPedal.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    using namespace fervaline_engine;

    if (argc != 3)
        return 1;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    HeadlessApplicationServices services;
    ApplicationServices::setInstance (&services);

    const auto fake = juce::String::fromUTF8 (argv[1]);
    juce::DynamicLibrary script;

    if (! script.open (fake))
        return 2;

    if (juce::String (argv[2]) == "crash")
        if (auto crashOnOpen = (void (*) (int)) script.getFunction ("FakeReWireSetCrashOnOpen"))
            crashOnOpen (1);

    std::cout << "enabled=" << (ReWireFilter::isReWireEnabled (true) ? 1 : 0) << std::endl;
    std::cout << "pedal=" << getAndClearDeadMansPedalMessage() << std::endl;

    GlobalFunctions::setSettingValue (SettingKeys::reWireLibrary, fake);
    ReWireFilter::initialiseReWireSystem();

    auto* system = ReWireSystem::getInstanceWithoutCreating();
    std::cout << "system=" << (system != nullptr && system->isOpen() ? "open" : "none") << std::endl;

    ReWireFilter::tryToCloseAllDanglingDevices();
    GlobalFunctions::PropsFileHolder::deleteInstance();
    ApplicationServices::setInstance (nullptr);
    return 0;
}
