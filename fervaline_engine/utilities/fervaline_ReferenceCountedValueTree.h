#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A state tree held by a counted object, so that it can travel in a juce::var: the form in
    which preset drags carry their PRESET tree.

    Plain value holder; the thread of the tree it holds.
*/
struct ReferenceCountedValueTree  : public juce::ReferenceCountedObject
{
    explicit ReferenceCountedValueTree (const juce::ValueTree& t) : tree (t) {}

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ReferenceCountedValueTree)
};

} // namespace fervaline_engine
