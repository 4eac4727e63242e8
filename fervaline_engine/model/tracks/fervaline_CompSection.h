#pragma once

#include "fervaline_TrackCompManager.h"
#include "../../project/fervaline_ProjectItemID.h"

namespace fervaline_engine
{

//==============================================================================
/**
    One section of a comp group: the track heard in it and where it ends, in the group's unit
    (seconds or beats). It has no start of its own: it starts where the section before it ends
    (the first at 0).

    Made and dropped by its TrackComp as COMPSECTION nodes come and go; the group passes it the
    changes of its node. Reference counted; other code keeps weak references. Message thread.
*/
class TrackCompManager::CompSection  : public juce::ReferenceCountedObject
{
public:
    explicit CompSection (const juce::ValueTree&);
    ~CompSection() override;

    using Ptr = juce::ReferenceCountedObjectPtr<CompSection>;

    /** The track heard in the section; 0/0 for none. */
    ProjectItemID getTrackID() const noexcept   { return trackID; }
    bool hasTrack() const noexcept              { return trackID.isValid(); }

    double getEnd() const noexcept              { return end; }

    /** Re-reads what a property change of the node affects. */
    void updateFrom (const juce::Identifier& property);

    /** A node's end as a section reads it: 0 when missing, not a number, infinite or negative,
        so that a damaged file never hands inside-out or endless times on. */
    static double readEnd (const juce::ValueTree&);

    juce::ValueTree state;

private:
    //==============================================================================
    ProjectItemID trackID;
    double end = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CompSection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompSection)
};

} // namespace fervaline_engine
