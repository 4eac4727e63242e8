#pragma once

#include "AutomationButtonBase.h"

//==============================================================================
/**
    The "-" button of an automation track's curve editor: a click deletes the track. It cannot be
    dragged.

    Made by the automation curve editor. Message thread only.
*/
class RemoveAutomationTrackButton  : public AutomationButtonBase,
                                     public juce::TooltipClient
{
public:
    explicit RemoveAutomationTrackButton (fervaline_engine::Track*);
    ~RemoveAutomationTrackButton() override;

    void clicked() override;
    void setParameter (fervaline_engine::AutomatableParameter&) override   {}
    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoveAutomationTrackButton)
};
