#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{
    class AudioFilter;
    class Clip;
    class FolderTrack;
    class SelectionManager;
    class Track;
}

//==============================================================================
/**
    Objects of one kind picked out of a selection, walked from the first selected item to the
    last, and the plug-in description a script names. Message thread.
*/
namespace SelectionFilters
{
    fervaline_engine::Clip* getFirstSelectedClip (const fervaline_engine::SelectionManager&);
    fervaline_engine::Track* getFirstSelectedTrack (const fervaline_engine::SelectionManager&);

    /** The first selected hosted plug-in (type "vst"): the hosting classes have none of their
        own yet, so the type id tells them apart. */
    fervaline_engine::AudioFilter* getFirstSelectedVSTPlugin (const fervaline_engine::SelectionManager&);

    juce::Array<fervaline_engine::FolderTrack*> getSelectedFolderTracks (const fervaline_engine::SelectionManager&);
    juce::Array<fervaline_engine::AudioFilter*> getSelectedFilters (const fervaline_engine::SelectionManager&);
    bool selectionContainsProjectItem (const fervaline_engine::SelectionManager&);

    /** The first description whose name is exactly the name and, when the format name is not
        empty, whose format name in upper case is exactly the format name ("VST3" matches a
        "VST3" description, "vst3" matches none); an empty description when none does. */
    juce::PluginDescription findPluginDescription (const juce::Array<juce::PluginDescription>&,
                                                   const juce::String& name, const juce::String& formatName);
}
