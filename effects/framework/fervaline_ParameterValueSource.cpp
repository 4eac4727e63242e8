/*
 * Connects a juce::Value to a parameter in both directions. A write goes through the binding to
 * the parameter and sends no message itself. The news comes back through parameterChanged, the
 * same path a host's change takes.
 */
#include "fervaline_ParameterValueSource.h"

namespace fervaline
{

ParameterValueSource::ParameterValueSource (juce::AudioProcessorValueTreeState& s, const juce::String& id)
    : state (s), parameterID (id), binding (s, id)
{
    if (binding.parameter != nullptr)
        state.addParameterListener (parameterID, this);
}

ParameterValueSource::~ParameterValueSource()
{
    // The constructor's own test, so only a registration that was made is undone.
    if (binding.parameter != nullptr)
        state.removeParameterListener (parameterID, this);
}

juce::var ParameterValueSource::getValue() const
{
    return binding.value != nullptr ? (double) binding.value->load() : 0.0;
}

void ParameterValueSource::setValue (const juce::var& newValue)
{
    // A var that holds no number converts to 0, which is then set like any other value.
    binding.setValue ((float) (double) newValue);
}

void ParameterValueSource::parameterChanged (const juce::String&, float)
{
    // Elsewhere than on the message thread the base's updater calls the Values' listeners there.
    sendChangeMessage (juce::MessageManager::existsAndIsCurrentThread());
}

} // namespace fervaline
