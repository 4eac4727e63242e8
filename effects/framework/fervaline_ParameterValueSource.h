#pragma once

#include "fervaline_ParameterBinding.h"

namespace fervaline
{

//==============================================================================
/**
    The source of a juce::Value that follows one parameter's plain value: reading gives the live
    value, writing sets it through the parameter's binding (snapped, clamped, the host told).
    The Values that share it hear of changes on the message thread: at once when the parameter
    changes there, else through an asynchronous update, once per burst of changes.

    Owned by the reference count of its Values; made, read and deleted on the message thread.
    For an id that names no parameter it reads 0 and ignores writes.
*/
class ParameterValueSource  : public juce::Value::ValueSource,
                              private juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterValueSource (juce::AudioProcessorValueTreeState&, const juce::String& parameterID);
    ~ParameterValueSource() override;

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

    const ParameterBinding& getBinding() const noexcept     { return binding; }

private:
    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterID;
    const ParameterBinding binding;

    void parameterChanged (const juce::String&, float) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueSource)
};

} // namespace fervaline
