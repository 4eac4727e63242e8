#pragma once

#include "AutomationButtonBase.h"

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The "A" button: a click opens the automation menu of its track; dropped on a plug-in or a
    control it makes the chosen parameter the one the track's lane shows.

    Made by the automation curve editor. Message thread only.
*/
class AutomationButton  : public AutomationButtonBase,
                          public juce::TooltipClient
{
public:
    AutomationButton (fervaline_engine::Track*, fervaline_engine::SelectionManager*);
    ~AutomationButton() override;

    /** The track whose parameters the menu offers first: the button's own, or for an automation
        track the track it belongs to; null for none. */
    static fervaline_engine::Track* findOwnerTrack (fervaline_engine::Track*);

    void clicked() override;
    void setParameter (fervaline_engine::AutomatableParameter&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::SelectionManager* selectionManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationButton)
};
