#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A state tree held by a counted object, so that it can travel in a juce::var: the form in
    which drags carry a tree (a preset's PRESET tree, a search result), and script objects the tree of
    their element. The tree is shared, not copied.

    Plain value holder; the thread of the tree it holds.
*/
struct ReferenceCountedValueTree  : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<ReferenceCountedValueTree>;

    explicit ReferenceCountedValueTree (const juce::ValueTree& t) : tree (t) {}

    /** The tree a var holding one of these carries; an invalid tree for any other var. */
    static juce::ValueTree getTreeFromVar (const juce::var& v)
    {
        if (auto* holder = dynamic_cast<ReferenceCountedValueTree*> (v.getObject()))
            return holder->tree;

        return {};
    }

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ReferenceCountedValueTree)
};

} // namespace fervaline_engine
