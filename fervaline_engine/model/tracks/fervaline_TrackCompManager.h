#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;
class Track;
class AudioTrack;

//==============================================================================
/**
    The comp groups of an Edit's audio tracks, over its TRACKCOMPS node: each TRACKCOMP child is
    one group (TrackComp), cut into consecutive sections (CompSection) that name the track heard
    in each. A track joins a group through its "compGroup" property, the group's index (-1 for
    none); its playback chain asks getTrackCompForTrack for the group that gates it.

    Every change goes through the Edit's undo manager; the group list follows the tree.

    Owned by the Edit; message thread.
*/
class TrackCompManager
{
public:
    class TrackComp;
    class TrackCompList;
    class CompSection;

    explicit TrackCompManager (Edit&);
    ~TrackCompManager();

    /** Follows the node from now on; the groups of an earlier node are dropped. */
    void initialise (const juce::ValueTree& trackCompsNode);

    juce::ValueTree getState() const    { return state; }

    //==============================================================================
    /** The number of TRACKCOMP children (0 before initialise). */
    int getNumComps() const;

    /** Appends a group with that name and returns its index. */
    int addComp (const juce::String& name);

    /** An index out of range does nothing. */
    void renameComp (int index, const juce::String& name);

    /** Takes the group's tracks out of any group and removes it. The tracks of the groups after
        it move down with their groups (their "compGroup" is lowered by one), so that no track
        silently changes group. An index out of range does nothing. */
    void removeComp (int index);

    /** Each group's name, or "Comp Group" and its 0-based index when it has none. */
    juce::StringArray getCompNames() const;

    /** "<None>" for -1; otherwise the name getCompNames gives, or "Comp Group" and the index when
        there is no such group. */
    juce::String getCompName (int index) const;

    /** The Edit's audio tracks in that group, in order. */
    juce::Array<AudioTrack*> getTracksInComp (int index) const;

    /** The group at the track's "compGroup" index; null for a null track, -1 or an index out of
        range. */
    juce::ReferenceCountedObjectPtr<TrackComp> getTrackCompForTrack (const Track*) const;

    /** A track's "compGroup" property: -1 when it has none. */
    static int getCompGroupOf (const Track&);

private:
    //==============================================================================
    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<TrackCompList> trackCompList;

    juce::ValueTree getCompState (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackCompManager)
};

} // namespace fervaline_engine
