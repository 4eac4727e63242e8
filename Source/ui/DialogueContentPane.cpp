/*
 * Lays out a dialog's body and turns the tooltip under the mouse into a painted line of text. A
 * repeating timer asks the desktop which component the mouse is over, updateHelpText looks up that
 * component's text and repaints just the help strip when it differs from the stored one, and paint
 * shows the stored text up to its first "$".
 */
#include "DialogueContentPane.h"
#include "ColourVariables.h"
#include "PopupHelpText.h"

namespace
{
    constexpr int buttonRowHeight = 30, helpLineHeight = 20;
}

DialogueContentPane::DialogueContentPane (int numRows, int numColumns, int columnWidth, int rowHeight,
                                          const PropertyCompSet& set, const juce::StringArray& buttonNames)
    : panel (set, numColumns, numRows),
      buttons (buttonNames)
{
    addAndMakeVisible (panel);
    addAndMakeVisible (buttons);
    // The margins here must agree with those in resized. With 5 rows of 24 and 2 columns of 200
    // the size is 412 by 178; taking off the 30 and 20 pixel strips and the (6, 4) inset leaves
    // the panel exactly 400 by 120.
    setSize (numColumns * columnWidth + 12, numRows * rowHeight + buttonRowHeight + helpLineHeight + 8);
    startTimer (150);
}

DialogueContentPane::~DialogueContentPane() = default;

void DialogueContentPane::resized()
{
    auto area = getLocalBounds();
    buttons.setBounds (area.removeFromBottom (buttonRowHeight));
    helpArea = area.removeFromBottom (helpLineHeight);
    panel.setBounds (area.reduced (6, 4));
}

juce::String DialogueContentPane::findHelpTextFor (juce::Component* c)
{
    if (c == nullptr || ! (c == this || isParentOf (c)))
        return {};

    for (int level = 0; level < 5 && c != nullptr; ++level, c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            return client->getTooltip();

    return {};
}

void DialogueContentPane::updateHelpText (juce::Component* underMouse)
{
    lastComponentUnderMouse = underMouse;
    auto newText = findHelpTextFor (underMouse);

    if (newText != helpText)
    {
        helpText = newText;
        repaint (helpArea);
    }
}

void DialogueContentPane::timerCallback()
{
    updateHelpText (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}

void DialogueContentPane::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold));
    g.drawFittedText (formatPopupHelpText (helpText.upToFirstOccurrenceOf ("$", false, false)),
                      helpArea, juce::Justification::centred, 1);
}
