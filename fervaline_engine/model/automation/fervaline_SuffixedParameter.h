#pragma once

#include "fervaline_AutomatableParameter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A continuous parameter whose values are shown with a unit ("Hz", a degree sign).

    Made and owned like any AutomatableParameter; message thread.
*/
class SuffixedParameter  : public AutomatableParameter
{
public:
    SuffixedParameter (const juce::String& paramID, const juce::String& name,
                       AutomatableEditElement& owner, juce::Range<float> valueRange,
                       const juce::String& suffix);

    juce::String getLabel() const override      { return suffix; }

    const juce::String suffix;
};

/** Makes the parameter, adds it to the owner's list and attaches it to the owner's saved value. */
AutomatableParameter* createSuffixedParameter (AutomatableEditElement& owner,
                                               const juce::String& paramID, const juce::String& name,
                                               juce::Range<float> valueRange, const juce::String& suffix,
                                               juce::CachedValue<float>& savedValue);

} // namespace fervaline_engine
