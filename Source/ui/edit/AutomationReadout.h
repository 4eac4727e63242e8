#pragma once

#include "TrackComponent.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

//==============================================================================
/**
    The live value of the parameter an automation track shows, in the track's header: the
    parameter's label for its value, or its value text and unit. Refreshed every 100 ms and when
    the parameter changes; a deleted parameter shows nothing.

    Made by the row of an automation track. Message thread only.
*/
class TrackComponent::AutomationReadout  : public juce::Component,
                                           private fervaline_engine::SelectableListener,
                                           private juce::Timer
{
public:
    explicit AutomationReadout (fervaline_engine::Track& automationTrack);
    ~AutomationReadout() override;

    void setParameter (fervaline_engine::AutomatableParameter*);
    fervaline_engine::AutomatableParameter* getParameter() const noexcept  { return parameter.get(); }

    void updateText();
    const juce::String& getText() const noexcept            { return text; }

    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

private:
    fervaline_engine::Track::Ptr ownerTrack;
    fervaline_engine::AutomatableParameter::Ptr parameter;
    juce::Colour textColour;
    juce::String text;

    void selectableObjectChanged (fervaline_engine::Selectable*) override    { repaint(); }
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;
    void timerCallback() override                           { updateText(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationReadout)
};
