/*
 * Declares a labelled row whose editor is a folder list, which callers reach through getPathBox().
 */
#pragma once

#include "LabeledPropertyComp.h"
#include "PathBoxComp.h"

//==============================================================================
/** The folder-list row, always under the key "Loop Directories" (PathBoxComp). */
class PathBoxPropertyComp  : public LabeledPropertyComp
{
public:
    PathBoxPropertyComp (const juce::String& tooltip, const fervaline_engine::SelectableList& selection, float labelWidth);

    PathBoxComp& getPathBox() const noexcept            { return *pathBox; }

private:
    // Assigned in the constructor, which is what lets getPathBox() return a reference.
    PathBoxComp* pathBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathBoxPropertyComp)
};
