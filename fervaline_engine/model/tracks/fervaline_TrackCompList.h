#pragma once

#include "fervaline_TrackComp.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The comp groups of an Edit, one TrackComp per TRACKCOMP child of TRACKCOMPS, in order. Holds
    one reference to each group while its node is in the tree; a group that others still hold
    lives on until they let go.

    Owned by the TrackCompManager; message thread.
*/
class TrackCompManager::TrackCompList  : public ValueTreeObjectList<TrackComp>
{
public:
    TrackCompList (Edit&, const juce::ValueTree& trackCompsNode);
    ~TrackCompList() override;

    bool isSuitableType (const juce::ValueTree&) const override;
    TrackComp* createNewObject (const juce::ValueTree&) override;
    void deleteObject (TrackComp*) override;
    void newObjectAdded (TrackComp*) override           {}
    void objectRemoved (TrackComp*) override            {}
    void objectOrderChanged() override                  {}

private:
    Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackCompList)
};

} // namespace fervaline_engine
