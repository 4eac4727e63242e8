#pragma once

#include "AutomationButtonBase.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

namespace fervaline_engine { class AudioTrack; }

//==============================================================================
/**
    The "+" button: adds automation tracks directly after its track. A click offers an empty one
    or one per parameter with a curve or an LFO (the menu opens without blocking); with Shift,
    Ctrl or Alt it adds an empty one at once. Dropped on a plug-in or a control it adds a track
    for the chosen parameter.

    Made by the automation curve editor. Message thread only.
*/
class AutomationTrackButton  : public AutomationButtonBase,
                               public juce::TooltipClient
{
public:
    explicit AutomationTrackButton (fervaline_engine::Track*);
    ~AutomationTrackButton() override;

    enum MenuItemID
    {
        addEmptyID = 16777215,
        addAllActiveID = 16777216
    };

    /** The add menu for the audio track concerned (or none); remembers its active parameters. */
    juce::PopupMenu createAddMenu (fervaline_engine::AudioTrack*);

    /** Carries out a result of the menu last made; unknown ids do nothing. */
    void applyAddMenuResult (int result);

    /** Inserts an automation track after this button's track, showing p when given. */
    void insertAutomationTrack (fervaline_engine::AutomatableParameter* p);

    /** The audio track whose parameters the menu offers: the button's track, or its parent. */
    fervaline_engine::AudioTrack* getAudioTrackConcerned() const;

    void clicked() override;
    void setParameter (fervaline_engine::AutomatableParameter&) override;
    juce::String getTooltip() override;

private:
    juce::Array<fervaline_engine::AutomatableParameter::Ptr> activeParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationTrackButton)
};
