/*
 * Connects a row's request to its surroundings and packs numbers for display. Both request types
 * find their selection manager through one shared helper and their context through the row
 * component. The value makers all end in makeQuotedTextAndValueVar, so numeric rows share one
 * string format.
 */
#include "PropertyRequests.h"
#include "PropertyComp.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace
{
    fervaline_engine::SelectionManager* managerHoldingFirstOf (const fervaline_engine::SelectableList& selection)
    {
        // The empty test comes first, so getFirst is only asked of a list that has an entry.
        if (selection.isEmpty() || selection.getFirst() == nullptr)
            return nullptr;

        return fervaline_engine::SelectionManager::findManagerHolding (selection.getFirst());
    }
}

fervaline_engine::SelectionManager* GetPropertyRequest::getSelectionManager() const    { return managerHoldingFirstOf (selection); }
fervaline_engine::SelectionManager* SetPropertyRequest::getSelectionManager() const    { return managerHoldingFirstOf (selection); }
void GetPropertyRequest::setContextFrom (juce::Component& c)                           { context = PropertyComp::findPropertyContext (c); }
void SetPropertyRequest::setContextFrom (juce::Component& c)                           { context = PropertyComp::findPropertyContext (c); }

//==============================================================================
juce::var makeQuotedTextAndValueVar (const juce::String& text, float number)
{
    return juce::String (number) + text.quoted();
}

juce::var makeParameterValueVar (const fervaline_engine::AutomatableParameter& parameter)
{
    return makeQuotedTextAndValueVar (parameter.getCurrentValueAsString(), parameter.getCurrentValue());
}

juce::var makeDecibelValueVar (int decimals, float decibels, float minusInfinityDb)
{
    // The number is passed on as it is, even when the text shows the floor: with a floor of -100,
    // a level of -120 reads "-INF dB" but still carries -120.
    return makeQuotedTextAndValueVar (juce::Decibels::toString (decibels, decimals, minusInfinityDb), decibels);
}
