#pragma once

#include "LoopLibrary.h"
#include "PresetLibrary.h"

#include "ui/plugins/PluginLibrary.h"

//==============================================================================
/**
    Keeps the shared libraries alive for whoever needs them (the application for its whole run,
    the tag dialogue, the search panel, the loop settings page while they are open): they are
    taken in the order preset, loop, plug-in library and let go in the reverse order.

    Shared itself through juce::SharedResourcePointer<LibraryManager>. Message thread only.
*/
class LibraryManager  : public juce::ChangeBroadcaster
{
public:
    LibraryManager() = default;

    PresetLibrary& getPresetLibrary()   { return *presetLibrary; }
    LoopLibrary& getLoopLibrary()       { return *loopLibrary; }
    PluginLibrary& getPluginLibrary()   { return *pluginLibrary; }

private:
    // Members go in reverse order: the plug-in library first.
    juce::SharedResourcePointer<PresetLibrary> presetLibrary;
    juce::SharedResourcePointer<LoopLibrary> loopLibrary;
    juce::SharedResourcePointer<PluginLibrary> pluginLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryManager)
};
