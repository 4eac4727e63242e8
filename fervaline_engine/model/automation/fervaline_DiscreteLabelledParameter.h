#pragma once

#include "fervaline_AutomatableParameter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A parameter with a fixed number of states spread evenly over its range, each with a label
    (an on/off switch, a wave shape, a sync mode). Values round to whole states, halves to the
    even one.

    Made and owned like any AutomatableParameter; message thread.
*/
class DiscreteLabelledParameter  : public AutomatableParameter
{
public:
    DiscreteLabelledParameter (const juce::String& paramID, const juce::String& name,
                               AutomatableEditElement& owner, juce::Range<float> valueRange,
                               int numStates, const juce::StringArray& labels);

    bool isDiscrete() const override                    { return numStates != 0; }
    int getNumberOfStates() const override              { return numStates; }
    float getValueForState (int state) const override;
    int getStateForValue (float value) const override;
    bool hasLabels() const override                     { return ! labels.isEmpty(); }
    juce::String getLabelForValue (float value) const override;
    float snapToState (float value) const override;
    juce::StringArray getAllLabels() const override     { return labels; }

    const int numStates;
    const juce::StringArray labels;
};

/** Makes the parameter, adds it to the owner's list and attaches it to the owner's saved value. */
AutomatableParameter* createDiscreteLabelledParameter (AutomatableEditElement& owner,
                                                       const juce::String& paramID, const juce::String& name,
                                                       juce::Range<float> valueRange,
                                                       const juce::StringArray& labels,
                                                       juce::CachedValue<float>& savedValue);

} // namespace fervaline_engine
