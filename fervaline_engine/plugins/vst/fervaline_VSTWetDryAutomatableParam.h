#pragma once

#include "../../model/automation/fervaline_AutomatableParameter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A hosted plug-in's dry or wet level: a gain from 0 to 1 shown and typed in decibels
    ("-6.0 dB" for 0.5, "-INF dB" for silence), so that typing the shown text gives the value back.

    Made and owned by its VSTPlugin, attached to the plug-in's `dry` or `wet` property. Message
    thread, like any AutomatableParameter.
*/
class VSTWetDryAutomatableParam  : public AutomatableParameter
{
public:
    VSTWetDryAutomatableParam (const juce::String& paramID, const juce::String& name, AutomatableEditElement& owner);

    juce::String valueToString (float gain) const override;
    float stringToValue (const juce::String& text) const override;
};

} // namespace fervaline_engine
