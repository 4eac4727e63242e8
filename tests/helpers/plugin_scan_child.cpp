// Starts as the program does in the scanning role: with its command line it becomes a plug-in
// scanning child and serves scans until the main process goes (exit 0) or a module faults while
// being scanned (exit 1). Exit 3: the command line named no scanning master.
#include <fervaline_engine/plugins/vst/fervaline_PluginScanSlaveProcess.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (! fervaline_engine::startPluginScanSlaveIfRequested (arguments.joinIntoString (" ")))
        return 3;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
