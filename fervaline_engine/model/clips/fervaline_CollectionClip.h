#pragma once

#include "../tracks/fervaline_TrackItem.h"

namespace fervaline_engine
{

class Clip;
class ClipTrack;

//==============================================================================
/**
    Stands for the clips of one track that share a "groupId", spanning them all, so that the
    group can be shown, selected and moved as one. Not stored: the track's collection list makes
    and drops these as clips join and leave groups.

    Reference counted; owned by its track's collection list. Message thread.
*/
class CollectionClip  : public TrackItem
{
public:
    CollectionClip (ClipTrack&, ProjectItemID groupID);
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

    /** A locked collection keeps its members. */
    bool isLocked() const noexcept                  { return locked; }
    void setLocked (bool b) noexcept                { locked = b; }

private:
    ClipTrack& track;
    const ProjectItemID groupID;
    juce::Range<double> range;
    juce::ReferenceCountedArray<Clip> clips;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionClip)
};

} // namespace fervaline_engine
