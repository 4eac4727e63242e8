/*
 * Places a borrowed component to the right of the row's label and never deletes it.
 */
#include "CustomPropertyComp.h"

CustomPropertyComp::CustomPropertyComp (const PropertyId& id, const juce::String& tooltip,
                                        const fervaline_engine::SelectableList& selection, float labelWidth)
    : LabeledPropertyComp (id, tooltip, selection, labelWidth)
{
    showLabel = true;
}

CustomPropertyComp::~CustomPropertyComp()
{
    setContentComponent (nullptr);
}

void CustomPropertyComp::setContentComponent (juce::Component* newContent)
{
    if (content != nullptr)
        removeChildComponent (content);

    content = newContent;

    if (content != nullptr)
        addAndMakeVisible (content);

    // Swapping the content does not change the row's own size, so no resize would follow by
    // itself; this call gives the new component its bounds.
    resized();
}

void CustomPropertyComp::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds().withTrimmedLeft (getLabelWidthInPixels()));
}
