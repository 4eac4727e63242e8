/*
 * A panel that paints its own box and heading and leaves the rest to a child component; clipboard
 * changes reach it as change messages, which redraw only the heading.
 */
#include "ClipboardContentsComponentHolder.h"
#include "../edit/sidebar/ClipboardContentsComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>

namespace
{
    constexpr int headingHeight = 22;
}

ClipboardContentsComponentHolder::ClipboardContentsComponentHolder()
{
    // Holds because paint fills the whole area first; a paint that left gaps would show stale
    // pixels.
    setOpaque (true);
    contents = std::make_unique<ClipboardContentsComponent>();
    addAndMakeVisible (*contents);

    // The heading counts the items.
    if (auto* clipboard = fervaline_engine::Clipboard::getInstance())
        clipboard->addChangeListener (this);
}

ClipboardContentsComponentHolder::~ClipboardContentsComponentHolder()
{
    // Does not create the clipboard, so a panel destroyed after it at close-down does not bring it
    // back.
    if (auto* clipboard = fervaline_engine::Clipboard::getInstanceWithoutCreating())
        clipboard->removeChangeListener (this);
}

juce::String ClipboardContentsComponentHolder::getHeading (int numItems)
{
    return ClipboardContentsComponent::getHeading (numItems);
}

void ClipboardContentsComponentHolder::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, getLocalBounds());

    // The built-in typeface is drawn larger, at 13 * 1.2 = 15.6.
    auto height = 13.0f;

    if (auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating())
        if (lookAndFeels->isUsingBuiltInTypeface())
            height *= 1.2f;

    auto* clipboard = fervaline_engine::Clipboard::getInstance();

    g.setColour (textColour);
    g.setFont (juce::Font (height, juce::Font::bold));
    g.drawText (getHeading (clipboard != nullptr ? clipboard->getNumItems() : 0),
                getLocalBounds().removeFromTop (headingHeight).reduced (4, 0), juce::Justification::centredLeft, true);
}

void ClipboardContentsComponentHolder::resized()
{
    // In a panel of 200 by 100 the contents get 194 by 72, at x 3 and y 25, clear of the heading
    // strip that paint draws.
    contents->setBounds (getLocalBounds().withTrimmedTop (headingHeight).reduced (3));
}

void ClipboardContentsComponentHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint (getLocalBounds().removeFromTop (headingHeight));
}
