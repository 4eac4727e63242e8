#pragma once

#include "Refreshable.h"
#include "../edit/TimeCodeComponent.h"

class UIPropertyPanel;

//==============================================================================
/**
    The time entry of a duration row: the row's value (seconds, a position or a length) in the
    Edit's time fields, dragged or typed. A user's change is sent to the row as a double when it
    differs from the row's value; the start and end of each gesture restart the undo timer, so a
    drag is one undo step.

    Lives in its row (the parent). Message thread only.
*/
class DurationComp  : public TimeCodeComponent,
                      public Refreshable,
                      private juce::ComponentListener
{
public:
    DurationComp (fervaline_engine::Edit&, bool isRelative, fervaline_engine::TimeDisplayFormat);
    ~DurationComp() override;

    void refresh() override;

    //==============================================================================
    /** @internal */
    void parentHierarchyChanged() override;

protected:
    void beginChange() override;
    void timeChanged() override;
    void endChange() override;

private:
    juce::Component::SafePointer<UIPropertyPanel> panel;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DurationComp)
};
