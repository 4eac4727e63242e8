#pragma once

#include "../tracks/fervaline_TrackItem.h"

namespace fervaline_engine
{

class Clip;
class Track;

//==============================================================================
/**
    Stands for a set of clips, spanning them all, so that they can be shown, selected and moved
    as one: on a clip track the clips that share a "groupId", on a folder track a run of
    overlapping clips of the tracks inside. Not stored: its track makes and drops these as clips
    change.

    Reference counted; owned by its track. Message thread.
*/
class CollectionClip  : public TrackItem
{
public:
    CollectionClip (Track&, ProjectItemID groupID);
    ~CollectionClip() override;

    using Ptr = juce::ReferenceCountedObjectPtr<CollectionClip>;

    juce::String getName() override                 { return TRANS ("Collection Clip"); }
    juce::String getDescription() override          { return TRANS ("Collection clips"); }
    Track* getTrack() const override;

    double getStart() const override                { return range.getStart(); }
    double getEnd() const override                  { return range.getEnd(); }
    double getLength() const override               { return range.getLength(); }
    double getOffset() const override               { return 0.0; }

    ProjectItemID getGroupID() const noexcept       { return groupID; }

    int getNumClips() const noexcept                { return clips.size(); }

    /** The member at the index while it is still alive, else null. */
    Clip* getClip (int index) const;

    bool containsClip (const Clip*) const;
    void addClip (Clip*);
    void removeClip (Clip*);
    /** True when a member with that id was removed; a locked collection removes nothing. */
    bool removeClipWithID (ProjectItemID clipID);

    /** Spans the members; the range stays when there are none. */
    void updateRange();

    void setRange (juce::Range<double> r) noexcept  { range = r; }

    /** Drops the member at the index, locked or not (a member that is gone or left its track). */
    void dropMember (int index);

    /** A locked collection keeps its members. */
    bool isLocked() const noexcept                  { return locked; }
    void setLocked (bool b) noexcept                { locked = b; }

private:
    Track& track;
    const ProjectItemID groupID;
    juce::Range<double> range;
    juce::ReferenceCountedArray<Clip> clips;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionClip)
};

} // namespace fervaline_engine
