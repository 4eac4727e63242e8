/*
 * Draws an italic tip inside a popup menu, at a fixed size that the menu asks for.
 */
#include "DragHintComponent.h"

// True makes a click on the tip trigger its item, with no mouse handling here.
DragHintComponent::DragHintComponent()
    : juce::PopupMenu::CustomComponent (true)
{
}

DragHintComponent::~DragHintComponent() = default;

juce::String DragHintComponent::getHintText()
{
    return TRANS ("Tip: remember that this 'A' button can also be dragged-and-dropped onto plugins and parameters") + "...";
}

void DragHintComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 150;
    idealHeight = 34;
}

void DragHintComponent::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::italic));
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.7f));
    // Two lines at most, squeezed to no less than 96% of their width.
    g.drawFittedText (getHintText(), getLocalBounds().reduced (5, 0), juce::Justification::centred, 2, 0.96f);
}
