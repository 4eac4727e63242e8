/*
 * Ties the word list to one fixed property key and keeps a typed pointer to the editor for
 * callers.
 */
#pragma once

#include "LabeledPropertyComp.h"
#include "ReorderingComp.h"

//==============================================================================
/** The labelled word-order row, always under the key "Library Order" (ReorderingComp). */
class ReorderingPropertyComp  : public LabeledPropertyComp
{
public:
    ReorderingPropertyComp (const juce::String& tooltip, const fervaline_engine::SelectableList& selection, float labelWidth);

    ReorderingComp& getList() const noexcept            { return *list; }

private:
    // Set in the constructor, before getList can dereference it.
    ReorderingComp* list = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReorderingPropertyComp)
};
