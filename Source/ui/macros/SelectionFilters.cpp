/*
 * Picks typed objects out of a selection through the SelectionManager's templates, and finds
 * plug-in descriptions by name. No state is kept, and no match gives a null pointer, an empty
 * array, false or an empty description.
 */
#include "SelectionFilters.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace SelectionFilters
{

Clip* getFirstSelectedClip (const SelectionManager& sm)           { return sm.getFirstItemOfType<Clip>(); }
Track* getFirstSelectedTrack (const SelectionManager& sm)         { return sm.getFirstItemOfType<Track>(); }
juce::Array<FolderTrack*> getSelectedFolderTracks (const SelectionManager& sm)  { return sm.getSelectedObjectsOf<FolderTrack>(); }
juce::Array<AudioFilter*> getSelectedFilters (const SelectionManager& sm)       { return sm.getSelectedObjectsOf<AudioFilter>(); }
bool selectionContainsProjectItem (const SelectionManager& sm)    { return sm.getFirstItemOfType<ProjectItem>() != nullptr; }

// The comparison is case-sensitive, and other filter types are passed over rather than ending the
// search.
AudioFilter* getFirstSelectedVSTPlugin (const SelectionManager& sm)
{
    for (auto* f : getSelectedFilters (sm))
        if (f->getPluginType() == "vst")
            return f;

    return nullptr;
}

juce::PluginDescription findPluginDescription (const juce::Array<juce::PluginDescription>& descriptions,
                                               const juce::String& name, const juce::String& formatName)
{
    // Array order decides between formats: with "Echo" listed as VST and then VST3, an empty
    // format name gives the VST one and "VST3" the second.
    for (auto& d : descriptions)
        if (d.name == name && (formatName.isEmpty() || d.pluginFormatName.toUpperCase() == formatName))
            return d;

    return {};
}

}
