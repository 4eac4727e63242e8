/*
 * Holds a warning text, draws the sign scaled to the component's bounds, and turns the mouse
 * entering and leaving into a bubble message while there is a text.
 */
#include "WarningComponent.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

bool WarningComponent::setWarningText (const juce::String& newText)
{
    if (newText == warningText)
        return false;

    warningText = newText;
    setVisible (warningText.isNotEmpty());
    return true;
}

void WarningComponent::paint (juce::Graphics& g)
{
    // Fitted with its proportions kept, centred in whatever box the owner gives it.
    PredefinedGraphics::getInstance().drawPredefinedGraphicShape (g, (float) getWidth(), (float) getHeight());
}

void WarningComponent::mouseEnter (const juce::MouseEvent&)
{
    if (warningText.isNotEmpty())
        fervaline_engine::GlobalFunctions::showBubbleMessageAt (warningText, this, getLocalBounds(), 0);
}

void WarningComponent::mouseExit (const juce::MouseEvent&)
{
    // Empty text and a null target replace the message that mouseEnter put up over this sign.
    if (warningText.isNotEmpty())
        fervaline_engine::GlobalFunctions::showBubbleMessageAt ({}, nullptr, {}, 0);
}
