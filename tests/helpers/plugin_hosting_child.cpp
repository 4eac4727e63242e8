// Starts as the program does in the hosting role: with its command line it becomes a plug-in
// hosting child, runs the main process's plug-ins until that goes (exit 0) or one of them faults
// (exit 1, the crash log naming it). Exit 3: the command line named no hosting master.
#include <fervaline_engine/plugins/vst/fervaline_PluginSlaveProcess.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (! fervaline_engine::startPluginHostingChild (arguments.joinIntoString (" ")))
        return 3;

    juce::MessageManager::getInstance()->runDispatchLoop();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
