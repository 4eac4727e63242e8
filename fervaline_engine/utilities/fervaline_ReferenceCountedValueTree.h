#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A state tree held by a counted object, so that it can travel in a juce::var: the form in
    which drags carry a tree (a preset, a search result). The tree is shared, not copied.

    Plain value holder; the thread of the tree it holds.
*/
struct ReferenceCountedValueTree  : public juce::ReferenceCountedObject
{
    explicit ReferenceCountedValueTree (const juce::ValueTree& t) : tree (t) {}

    /** The tree a var's object holds, or an invalid tree when the var holds something else. */
    static juce::ValueTree getTreeFromVar (const juce::var& v)
    {
        if (auto* held = dynamic_cast<ReferenceCountedValueTree*> (v.getObject()))
            return held->tree;

        return {};
    }

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ReferenceCountedValueTree)
};

} // namespace fervaline_engine
