/*
 * Frames the clipboard list and paints a counting heading above it; the list refreshes its own
 * rows, so the panel listens to the clipboard for the heading's sake alone.
 */
#include "ClipboardPanel.h"
#include "ClipboardContentsComponent.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeel.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>

namespace
{
    constexpr int headingHeight = 26;
}

ClipboardPanel::ClipboardPanel()
    : Panel (pageName)
{
    contents = std::make_unique<ClipboardContentsComponent>();
    addAndMakeVisible (*contents);

    if (auto* clipboard = fervaline_engine::Clipboard::getInstance())
        clipboard->addChangeListener (this);
}

ClipboardPanel::~ClipboardPanel()
{
    if (auto* clipboard = fervaline_engine::Clipboard::getInstanceWithoutCreating())
        clipboard->removeChangeListener (this);
}

void ClipboardPanel::paint (juce::Graphics& g)
{
    // The box is drawn 4 pixels outside the list, in the margin that resized leaves around it.
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, contents->getBounds().expanded (4));

    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    g.setColour (textColour);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (ClipboardContentsComponent::getHeading (clipboard != nullptr ? clipboard->getNumItems() : 0),
                getLocalBounds().removeFromTop (headingHeight).reduced (9, 0), juce::Justification::centredLeft, true);
}

void ClipboardPanel::resized()
{
    // In a 200 by 300 panel the list gets (10, 30, 180, 260). Its box then starts at y 26, just
    // where the heading strip ends, so a change to one of these numbers affects the others.
    contents->setBounds (getLocalBounds().withTrimmedTop (20).reduced (10));
}

void ClipboardPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint (getLocalBounds().removeFromTop (headingHeight));
}
