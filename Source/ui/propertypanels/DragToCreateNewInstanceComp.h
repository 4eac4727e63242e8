#pragma once

#include "PropertyComp.h"
#include "ui/edit/DragFocusKeeper.h"
#include "ui/plugins/FilterDragSource.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>

//==============================================================================
/**
    The rack type panel's handle: a tag-shaped area from which a drag carries a new instance of
    the rack to wherever plug-ins are dropped (a track, the master chain). The drag starts once
    the mouse is dragStartDistance pixels from the press.

    Owned (counted) by the property set and panel that show it. Message thread.
*/
class DragToCreateNewInstanceComp  : public PropertyComp
{
public:
    explicit DragToCreateNewInstanceComp (fervaline_engine::RackFilterType&);
    ~DragToCreateNewInstanceComp() override;

    /** What the drag carries: a new rack plug-in of the rack type, made for the Edit dropped on. */
    class RackFilterDrag  : public FilterDragSource
    {
    public:
        explicit RackFilterDrag (fervaline_engine::RackFilterType&);

        fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) override;
        bool isCopying() override                   { return true; }

        const fervaline_engine::RackFilterType::Ptr rack;
    };

    static constexpr int dragStartDistance = 7;

    /** The drag started by the last press, or null. */
    RackFilterDrag* getCurrentDrag() const noexcept     { return currentDrag.get(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    fervaline_engine::RackFilterType::Ptr rack;
    juce::ReferenceCountedObjectPtr<RackFilterDrag> currentDrag;
    DragFocusKeeper focusKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragToCreateNewInstanceComp)
};
