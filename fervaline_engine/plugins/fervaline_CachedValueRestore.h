#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>

namespace fervaline_engine
{

//==============================================================================
/*  How the built-in plug-ins restore their settings from a given FILTER tree: each cached value
    whose property the source holds takes the source's value, converted to its type, when it
    differs (so it is written to the plug-in's own tree with its undo manager). Properties the
    source lacks are left as they are. Message thread.
*/
template <typename Type>
void copyPropertyToCachedValue (const juce::ValueTree& source, juce::CachedValue<Type>& value)
{
    auto property = source.getPropertyPointer (value.getPropertyID());

    if (property == nullptr)
        return;

    auto newValue = juce::VariantConverter<Type>::fromVar (*property);

    if (newValue != value.get())
        value = newValue;
}

inline void copyPropertiesToCachedValues (const juce::ValueTree& source,
                                          std::initializer_list<juce::CachedValue<bool>*> bools,
                                          std::initializer_list<juce::CachedValue<int>*> ints,
                                          std::initializer_list<juce::CachedValue<float>*> floats)
{
    for (auto* v : bools)   copyPropertyToCachedValue (source, *v);
    for (auto* v : ints)    copyPropertyToCachedValue (source, *v);
    for (auto* v : floats)  copyPropertyToCachedValue (source, *v);
}

} // namespace fervaline_engine
