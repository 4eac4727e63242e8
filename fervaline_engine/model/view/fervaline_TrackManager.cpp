#include "fervaline_TrackManager.h"
#include "fervaline_EditViewState.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"

namespace fervaline_engine
{

static bool isTaggable (const Track& t)
{
    return t.getKind() == Track::audioTrackKind || t.getKind() == Track::automationTrackKind;
}

/** Whether a track node that came or went takes tags with it: its own, or those of the
    tracks inside it (a removed folder takes its tracks along without telling of them). */
static bool carriesTaggedTracks (const juce::ValueTree& node)
{
    if (! Track::isSubTrackNode (node))
        return false;

    if (! node.hasType (IDs::FOLDERTRACK) && node[IDs::tags].toString().isNotEmpty())
        return true;

    for (auto child : node)
        if (carriesTaggedTracks (child))
            return true;

    return false;
}

static juce::StringArray splitStoredTags (const juce::String& text)
{
    juce::StringArray tags;
    tags.addTokens (text, "|", "\"");
    tags.removeEmptyStrings();
    return tags;
}

//==============================================================================
TrackManager::TrackManager (EditViewState& v)
    : viewState (v)
{
    // The Edit's own member: it keeps its listeners when loading gives it the file's tree.
    viewState.edit.state.addListener (this);
}

TrackManager::~TrackManager()
{
    viewState.edit.state.removeListener (this);
}

bool TrackManager::isLoading() const
{
    // The loading thread goes on after it clears the loading flag: until the message thread
    // has finished the load, the loader may still be the one asking.
    auto& edit = viewState.edit;
    return edit.isLoading() || ! edit.hasMessageThreadLoadFinished();
}

//==============================================================================
void TrackManager::updateTags()
{
    auto loading = isLoading();

    if (! needsUpdate && ! loading)
        return;

    juce::StringArray found;

    viewState.edit.forEachTrack ([&found] (Track& t)
    {
        if (isTaggable (t))
            for (auto& tag : t.getTags())
                if (tag.trim().isNotEmpty())
                    found.addIfNotAlreadyThere (tag);

        return true;
    });

    // Plain character order: "Drums" before "drums".
    found.sort (false);
    allTags = found;

    enabledTags = splitStoredTags (viewState.enabledTrackTags.get());

    for (int i = enabledTags.size(); --i >= 0;)
        if (! allTags.contains (enabledTags[i]))
            enabledTags.remove (i);

    // While loading, tracks still to come may carry the enabled tags: the stored text stays as
    // the file had it until the first read after loading, and nobody is told from the loader.
    if (loading)
        return;

    storeEnabledTags();
    needsUpdate = false;
    sendChangeMessage();
}

const juce::StringArray& TrackManager::getAllTags()
{
    updateTags();
    return allTags;
}

const juce::StringArray& TrackManager::getEnabledTags()
{
    updateTags();
    return enabledTags;
}

juce::String TrackManager::getEnabledTagsText()
{
    updateTags();
    return viewState.enabledTrackTags.get();
}

void TrackManager::toggleTag (const juce::String& tag)
{
    updateTags();

    if (enabledTags.contains (tag))
        enabledTags.removeString (tag);
    else if (allTags.contains (tag))
        enabledTags.add (tag);

    storeEnabledTags();
}

void TrackManager::enableOnlyTag (const juce::String& tag)
{
    updateTags();
    enabledTags.clear();

    if (allTags.contains (tag))
        enabledTags.add (tag);

    storeEnabledTags();
}

void TrackManager::storeEnabledTags()
{
    auto text = Track::tagsToStoredForm (enabledTags);

    if (viewState.enabledTrackTags.get() != text)
        viewState.enabledTrackTags = text;
}

void TrackManager::removeTagFromAllTracks (const juce::String& tag)
{
    viewState.edit.forEachTrack ([&tag] (Track& t)
    {
        if (isTaggable (t) && t.getTags().contains (tag))
        {
            auto remaining = t.getTags();
            remaining.removeString (tag);
            t.setTags (remaining.joinIntoString (","));
        }

        return true;
    });
}

juce::String TrackManager::getRemoveTagWarning()
{
    return TRANS ("This will remove the tag from all tracks");
}

//==============================================================================
bool TrackManager::hasEnabledTag (const Track& t)
{
    for (auto& tag : t.getTags())
        if (enabledTags.contains (tag))
            return true;

    return false;
}

bool TrackManager::isTrackShown (const Track& t)
{
    switch (t.getKind())
    {
        case Track::markerTrackKind:            return viewState.markerMode.get() == 0;
        case Track::barsBeatsMarkerTrackKind:
        case Track::timecodeMarkerTrackKind:    return viewState.markerMode.get() == 1;
        case Track::tempoTrackKind:             return viewState.tempoTrackVisible.get();
        default:                                break;
    }

    if (isTaggable (t) && viewState.showTaggedTracks.get()
         && getEnabledTagsText().isNotEmpty() && ! hasEnabledTag (t))
        return false;

    for (auto* p = t.getParentTrack(); p != nullptr; p = p->getParentTrack())
        if (! p->isExpanded() || p->isHidden() || ! p->isProcessing (false))
            return false;

    return ! t.isHidden() && t.isProcessing (false);
}

bool TrackManager::isAudioOrFolderShown (const Track& t)
{
    return (t.getKind() == Track::audioTrackKind || t.getKind() == Track::folderTrackKind)
             && isTrackShown (t);
}

//==============================================================================
void TrackManager::tagsMayHaveChanged()
{
    needsUpdate = true;

    // The loader's thread must not post; the first read after loading tells the listeners.
    if (! isLoading())
        sendChangeMessage();
}

void TrackManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (id == IDs::tags && Track::isSubTrackNode (v))
        tagsMayHaveChanged();
}

void TrackManager::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (carriesTaggedTracks (child))
        tagsMayHaveChanged();
}

void TrackManager::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (carriesTaggedTracks (child))
        tagsMayHaveChanged();
}

void TrackManager::valueTreeRedirected (juce::ValueTree&)
{
    needsUpdate = true;
}

} // namespace fervaline_engine
