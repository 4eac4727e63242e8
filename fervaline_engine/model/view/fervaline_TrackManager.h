#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class EditViewState;
class Track;

//==============================================================================
/**
    Which tracks an Edit window shows: the tag vocabulary of the Edit's audio and automation
    tracks, the tags the user switched on (kept in the view state's "enabledTrackTags"), and the
    one decision of whether a track is shown at all (marker mode, tempo track, tags, collapsed,
    hidden or switched-off parents). The tag bars are its clients.

    The lists are rebuilt lazily: tree changes only mark them stale, the next read rebuilds.
    Until the Edit's load has finished on the message thread (it may load on a pool thread)
    every read rebuilds, "enabledTrackTags" is left as the file had it and no change message is
    sent; the first read afterwards prunes the stored tags and tells the listeners.

    Owned by the EditViewState; message thread once the Edit has loaded.
*/
class TrackManager  : public juce::ChangeBroadcaster,
                      private juce::ValueTree::Listener
{
public:
    explicit TrackManager (EditViewState&);
    ~TrackManager() override;

    //==============================================================================
    /** Rebuilds the lists when they are stale; every reader calls it first. */
    void updateTags();

    /** Every tag of the audio and automation tracks, each once, sorted case-sensitively. */
    const juce::StringArray& getAllTags();

    /** The enabled tags: always a subset of getAllTags(). */
    const juce::StringArray& getEnabledTags();

    /** The enabled tags in the tracks' stored form ("a|b", spaces as "_"). */
    juce::String getEnabledTagsText();

    /** Tags to draw dimmed: none for tracks. */
    juce::StringArray getDimmedTags() const         { return {}; }

    /** Disables an enabled tag, or enables a known one; an unknown tag stays off. */
    void toggleTag (const juce::String& tag);

    /** Leaves only this tag enabled (none when no track carries it). */
    void enableOnlyTag (const juce::String& tag);

    /** Writes the enabled tags to the view state's "enabledTrackTags". */
    void storeEnabledTags();

    /** Takes the tag off every audio and automation track that has it (with undo); each
        track's other tags keep their order. */
    void removeTagFromAllTracks (const juce::String& tag);

    /** What the tag bar asks before removing a tag. */
    static juce::String getRemoveTagWarning();

    /** Whether the edit window gives the track a lane. */
    bool isTrackShown (const Track&);

    /** True for a shown audio or folder track. */
    bool isAudioOrFolderShown (const Track&);

private:
    //==============================================================================
    EditViewState& viewState;
    juce::StringArray allTags, enabledTags;
    bool needsUpdate = true;

    void tagsMayHaveChanged();
    bool isLoading() const;
    bool hasEnabledTag (const Track&);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackManager)
};

} // namespace fervaline_engine
