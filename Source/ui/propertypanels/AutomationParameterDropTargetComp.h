#pragma once

#include "../automation/AutomationDragDropTarget.h"

//==============================================================================
/**
    Mixed into the rows that can stand for an automatable parameter (button, choice, slider and
    number rows): a parameter dragged from a ParameterisableDragDropSource onto the row links to
    the row's parameter. A row without a parameter takes no drop.

    The row paints the drop highlight over its children with paintDropHighlight. Part of its row;
    message thread.
*/
class AutomationParameterDropTargetComp  : public AutomationDragDropTarget
{
public:
    explicit AutomationParameterDropTargetComp (fervaline_engine::AutomatableParameter::Ptr parameterToLink)
        : parameter (std::move (parameterToLink)) {}

    const fervaline_engine::AutomatableParameter::Ptr& getParameter() const noexcept  { return parameter; }

    /** While an acceptable drag is over the row: a 2-pixel frame round its bounds. */
    void paintDropHighlight (juce::Graphics&, juce::Component& row) const;

    bool hasAnAutomatableParameter() override                  { return parameter != nullptr; }

protected:
    fervaline_engine::AutomatableParameter::Ptr chooseDropParameter() override  { return parameter; }

private:
    fervaline_engine::AutomatableParameter::Ptr parameter;

    JUCE_DECLARE_NON_COPYABLE (AutomationParameterDropTargetComp)
};
