/*
 * Builds a parameter that carries its unit as the label, and a factory that gives it to its owner
 * and binds it to a saved value.
 */
#include "fervaline_SuffixedParameter.h"
#include "fervaline_AutomatableEditElement.h"

namespace fervaline_engine
{

SuffixedParameter::SuffixedParameter (const juce::String& id, const juce::String& name,
                                      AutomatableEditElement& o, juce::Range<float> range,
                                      const juce::String& unit)
    : AutomatableParameter (id, name, o, range), suffix (unit)
{
}

AutomatableParameter* createSuffixedParameter (AutomatableEditElement& owner,
                                               const juce::String& paramID, const juce::String& name,
                                               juce::Range<float> valueRange, const juce::String& suffix,
                                               juce::CachedValue<float>& savedValue)
{
    // The counted pointer keeps the object alive until return; after that the raw pointer relies
    // on another holder, such as the owner's list.
    AutomatableParameter::Ptr p (new SuffixedParameter (paramID, name, owner, valueRange, suffix));
    owner.addAutomatableParameter (p);
    p->attachToCurrentValue (savedValue);
    return p.get();
}

} // namespace fervaline_engine
