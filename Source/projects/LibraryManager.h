#pragma once

#include "LoopLibrary.h"
#include "PresetLibrary.h"

#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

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
    static inline const fervaline_engine::UserSetting libraryOrderSetting { "libraryOrder", "loop preset plugin" };

    /** The user's order of the libraries: names separated by white space. */
    static juce::StringArray getLibraryOrder()
    {
        return juce::StringArray::fromTokens (fervaline_engine::GlobalFunctions::getUserSetting (libraryOrderSetting).toString(), false);
    }

    /** Stores the order with each library name it lacks appended ("loop", "preset", "plugin");
        only a stored change is announced (a change message, so the search page rebuilds). */
    void setLibraryOrder (juce::StringArray order)
    {
        for (auto* name : { "loop", "preset", "plugin" })
            if (! order.contains (name))
                order.add (name);

        const auto text = order.joinIntoString (" ");

        if (text == fervaline_engine::GlobalFunctions::getUserSetting (libraryOrderSetting).toString())
            return;

        fervaline_engine::GlobalFunctions::setUserSetting (libraryOrderSetting, text);
        sendChangeMessage();
    }

    /** The library names of the order, each once, followed by those it lacks: words that name
        no library (a hand-edited setting) are passed over rather than hiding a library. */
    static juce::StringArray getLibrariesInOrder (const juce::StringArray& order)
    {
        juce::StringArray names;

        for (auto& word : order)
            if (word == "loop" || word == "preset" || word == "plugin")
                names.addIfNotAlreadyThere (word);

        for (auto* name : { "loop", "preset", "plugin" })
            names.addIfNotAlreadyThere (name);

        return names;
    }

private:
    // Members go in reverse order: the plug-in library first.
    juce::SharedResourcePointer<PresetLibrary> presetLibrary;
    juce::SharedResourcePointer<LoopLibrary> loopLibrary;
    juce::SharedResourcePointer<PluginLibrary> pluginLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryManager)
};
