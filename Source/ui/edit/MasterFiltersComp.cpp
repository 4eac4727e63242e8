/*
 * Draws the block's label, brighter under the mouse and when pressed, and passes clicks to the
 * callback.
 */
#include "MasterFiltersComp.h"
#include "ui/ColourVariables.h"

MasterFiltersComp::MasterFiltersComp (std::function<void()> callback)
    : onClick (std::move (callback))
{
    // paint() picks its alpha from the mouse state, so hover and press changes must repaint.
    setRepaintsOnMouseActivity (true);
}

MasterFiltersComp::~MasterFiltersComp() = default;

void MasterFiltersComp::paint (juce::Graphics& g)
{
    StandardFilterDrawComponent::paint (g);

    const auto alpha = isMouseButtonDown() ? 1.0f : (isMouseOver() ? 0.8f : 0.6f);
    g.setColour (textColour.withMultipliedAlpha (alpha));
    // A text area 20 high gives size 8; from 32.5 upwards it stays at 13.
    g.setFont (juce::jmin (13.0f, (float) getTextArea().getHeight() * 0.4f));
    g.drawFittedText (TRANS ("Master Plugins"), getTextArea(), juce::Justification::centred, 2);
}

void MasterFiltersComp::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown() && ! e.mods.isPopupMenu())
        return;

    if (onClick)
        onClick();
}
