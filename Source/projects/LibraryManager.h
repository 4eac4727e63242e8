#pragma once

#include "LoopLibrary.h"
#include "PresetLibrary.h"

#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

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

    /** The libraries in the order loop, preset, plug-in. */
    juce::Array<TaggedLibrary*> getLibraries()
    {
        return { static_cast<TaggedLibrary*> (&loopLibrary.get()), static_cast<TaggedLibrary*> (&presetLibrary.get()),
                 static_cast<TaggedLibrary*> (&pluginLibrary.get()) };
    }

    /** The library named "loop", "preset" or "plugin" (exactly), or null. */
    TaggedLibrary* getLibrary (const juce::String& name)
    {
        static const juce::StringArray names { "loop", "preset", "plugin" };
        return getLibraries()[names.indexOf (name)];
    }

    /** The user setting that orders the libraries for the search page. */
    static constexpr const char* libraryOrderSetting = "libraryOrder";

    /** The user's order of the libraries: names separated by white space. */
    static juce::StringArray getLibraryOrder()
    {
        const auto order = fervaline_engine::ApplicationServices::get().getUserSetting (libraryOrderSetting, "loop preset plugin").toString();
        return juce::StringArray::fromTokens (order, false);
    }

private:
    // Members go in reverse order: the plug-in library first.
    juce::SharedResourcePointer<PresetLibrary> presetLibrary;
    juce::SharedResourcePointer<LoopLibrary> loopLibrary;
    juce::SharedResourcePointer<PluginLibrary> pluginLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryManager)
};
