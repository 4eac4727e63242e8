/*
 * Wraps a program chooser in a labelled row by installing it as the row's editor.
 */
#include "VSTProgramHolder.h"
#include "VSTProgramComponent.h"

VSTProgramHolder::VSTProgramHolder (const fervaline_engine::SelectableList& selection, fervaline_engine::VSTPlugin& plugin)
    : LabeledPropertyComp (PropertyId (TRANS ("Program")), {}, selection, 2.0f)
{
    showLabel = true;
    setEditor (new VSTProgramComponent (plugin));
}

VSTProgramHolder::~VSTProgramHolder() = default;

VSTProgramComponent& VSTProgramHolder::getProgramComponent() const
{
    // The cast holds because the constructor installs exactly this type; setting another editor
    // would break it.
    return *static_cast<VSTProgramComponent*> (getEditor());
}

juce::String VSTProgramHolder::getTooltip()
{
    return TRANS ("The currently selected program - click to change this, or use cursor up/down");
}
