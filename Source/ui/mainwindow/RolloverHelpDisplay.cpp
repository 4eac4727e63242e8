/*
 * Polls the mouse by timer and turns the tooltip found there into a line of text and a pop-up help
 * request. update() walks up from the component under the mouse, remembers what it found in
 * lastComponent and helpText, and acts only when either changed; paint() draws from helpText
 * alone.
 */
#include "RolloverHelpDisplay.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../PopupHelp.h"
#include "../PopupHelpText.h"

RolloverHelpDisplay::RolloverHelpDisplay()
{
    setInterceptsMouseClicks (false, false);
    updateFont();
    startTimer (pollIntervalMs);
}

RolloverHelpDisplay::~RolloverHelpDisplay()
{
    stopTimer();
}

void RolloverHelpDisplay::updateFont()
{
    auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();
    auto builtIn = instances != nullptr && instances->isUsingBuiltInTypeface();
    font = juce::Font (juce::Font::getDefaultSansSerifFontName(), builtIn ? 14.4f : 12.0f, juce::Font::italic);
}

void RolloverHelpDisplay::lookAndFeelChanged()
{
    updateFont();
    repaint();
}

void RolloverHelpDisplay::timerCallback()
{
    // While hidden, the strip neither repaints nor drives the pop-up help, though the timer runs
    // on.
    if (isShowing())
        update();
}

void RolloverHelpDisplay::update()
{
    auto* previous = lastComponent.getComponent();
    auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    juce::String text;

    // The control and up to three of its parents; after four without a tooltip, the next one up.
    for (int level = 0; level < 4 && component != nullptr; ++level)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
            text = client->getTooltip();

        if (text.isNotEmpty())
            break;

        component = component->getParentComponent();
    }

    lastComponent = component;

    // Two controls with equal tooltips still differ here, so the pop-up help learns of the new
    // component, while the repaint below is skipped.
    if (component == previous && text == helpText)
        return;

    if (auto* popupHelp = PopupHelp::getInstance())
    {
        if (popupHelp->isPopupHelpEnabled() && text.containsChar ('$'))
            popupHelp->showHelpFor (PopupHelp::getHelpIdFromTooltip (text), component, false);
        else
            popupHelp->showHelpFor ({}, component, false);
    }

    if (text != helpText)
    {
        helpText = text;
        repaint();
    }
}

juce::String RolloverHelpDisplay::getDisplayText (const juce::String& tooltip)
{
    // Before formatting, "Play$transport" is cut to "Play"; a tooltip without a "$" is kept whole.
    return formatPopupHelpText (tooltip.upToFirstOccurrenceOf ("$", false, false));
}

void RolloverHelpDisplay::paint (juce::Graphics& g)
{
    auto text = getDisplayText (helpText);

    if (text.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, 4.0f, 0.0f, (float) getWidth() - 8.0f, (float) getHeight(),
                          juce::Justification::centredRight, 2, 0.9f);

    g.setColour (tabBarBackground);
    // Fills only behind the glyphs (-1 takes all of them), so whatever the strip overlaps stays
    // visible elsewhere.
    g.fillRect (glyphs.getBoundingBox (0, -1, true).expanded (4.0f, 2.0f));
    g.setColour (contrastingTextColour (tabBarBackground, 0.8f));
    glyphs.draw (g);
}
