/*
 * Wraps an owned component in a property row and fits it to the row's size; a null component
 * leaves the row empty.
 */
#include "GenericPropertyComp.h"

GenericPropertyComp::GenericPropertyComp (const fervaline_engine::SelectableList& selection, juce::Component* c)
    : PropertyComp (juce::String(), {}, selection), component (c)
{
    if (component != nullptr)
        addAndMakeVisible (*component);
}

GenericPropertyComp::~GenericPropertyComp() = default;

void GenericPropertyComp::resized()
{
    if (component != nullptr)
        component->setBounds (getLocalBounds().reduced (6));
}
