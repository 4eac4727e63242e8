#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

/** One cached value of copyPropertiesToCachedValues. */
template <typename Type>
void copyPropertyToCachedValue (const juce::ValueTree& source, juce::CachedValue<Type>& cached)
{
    if (const auto* v = source.getPropertyPointer (cached.getPropertyID()))
    {
        const auto newValue = juce::VariantConverter<Type>::fromVar (*v);

        if (! (cached.get() == newValue))
            cached = newValue;
    }
}

/** How the built-in plug-ins restore their settings from another FILTER tree: each cached value
    whose property the source holds takes the source's value (converted to its type) when it
    differs, writing it into the plug-in's own tree with its undo manager. Properties the source
    lacks are left as they are. Message thread. */
template <typename... Types>
void copyPropertiesToCachedValues (const juce::ValueTree& source, juce::CachedValue<Types>&... values)
{
    (copyPropertyToCachedValue (source, values), ...);
}

} // namespace fervaline_engine
