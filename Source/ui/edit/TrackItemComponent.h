#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/model/tracks/fervaline_TrackItem.h>

namespace fervaline_engine { class SelectionManager; }

class TrackItemHolder;

//==============================================================================
/**
    The component of one track item (a clip, a marker, a time-signature change) in a clip lane,
    lent to the lane by the TrackItemComponentManager.

    The least the lanes need: it places itself by the lane's getItemBounds and draws the item's
    body (and the selection frame) through the look-and-feel. Waveforms, names, handles and
    drags are the clip components' own work. Message thread only.
*/
class TrackItemComponent  : public juce::Component
{
public:
    TrackItemComponent (fervaline_engine::TrackItem&, fervaline_engine::SelectionManager*);
    ~TrackItemComponent() override;

    fervaline_engine::TrackItem& getItem() const noexcept   { return *item; }

    /** Takes its bounds from the lane. */
    void updatePosition (TrackItemHolder&);

    /** Shows the item again after its selectable changed (a full update), then places itself. */
    void changeToSelectable (TrackItemHolder&);

    void paint (juce::Graphics&) override;

private:
    fervaline_engine::TrackItem::Ptr item;
    fervaline_engine::SelectionManager* selectionManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItemComponent)
};
