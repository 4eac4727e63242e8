/*
 * Shows a short-lived callout with the view's current snap resolution. A show call makes the
 * component visible and starts its timer, and the first tick hides it again. The text is not
 * stored: painting asks for it afresh, so it follows the cursor, the tempo there and the zoom at
 * the time of the repaint.
 */
#include "CurrentQuantiseLevelComp.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

#include <cmath>

namespace
{
    juce::Font getSnapBoxFont()    { return juce::Font (14.0f); }
}

CurrentQuantiseLevelComp::CurrentQuantiseLevelComp (fervaline_engine::EditViewState& v)  : viewState (v)
{
    setInterceptsMouseClicks (false, false);
}

CurrentQuantiseLevelComp::~CurrentQuantiseLevelComp() = default;

void CurrentQuantiseLevelComp::showForAMoment()
{
    showFor (showTimeMs);
}

void CurrentQuantiseLevelComp::showFor (int milliseconds)
{
    setVisible (true);
    // Starting a running timer restarts its countdown, so a second 500 ms call made 300 ms after
    // the first hides the box at 800 ms.
    startTimer (milliseconds);
}

void CurrentQuantiseLevelComp::hide()
{
    // A juce timer repeats until stopped; without this it would keep firing on a hidden box.
    stopTimer();
    setVisible (false);
}

void CurrentQuantiseLevelComp::timerCallback()
{
    hide();
}

juce::String CurrentQuantiseLevelComp::getText() const
{
    auto* tempo = viewState.edit.getTempoSequence().getTempoAt (viewState.cursorPosition.get());

    if (tempo == nullptr)
        return {};

    const auto description = fervaline_engine::SnapGrid::getSnapGridDescription (viewState.getSnapGridForZoom(), *tempo);
    return description.isEmpty() ? juce::String() : TRANS ("Snap resolution") + ": " + description;
}

juce::Path CurrentQuantiseLevelComp::createCalloutPath (float tw) const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    juce::Path p;
    // The arrow scales with the component's width, not the text's: at 200 pixels wide its tip is
    // at x 30 and its base runs from 24 to 36.
    p.startNewSubPath (0.15f * W, 0.0f);
    p.lineTo (0.18f * W, 12.5f);
    p.lineTo (tw, 12.5f);
    p.lineTo (tw, H - 1.5f);
    p.lineTo (0.5f, H - 1.5f);
    p.lineTo (0.5f, 12.5f);
    p.lineTo (0.12f * W, 12.5f);
    p.closeSubPath();
    return p.createPathWithRoundedCorners (2.0f);
}

void CurrentQuantiseLevelComp::paint (juce::Graphics& g)
{
    const auto text = getText();

    if (text.isEmpty())
        return;

    const auto font = getSnapBoxFont();
    // The text starts at x 8, so the extra 16.5 leaves about the same margin on its right: a width
    // of 120.3 gives 137.5.
    const auto tw = std::ceil (font.getStringWidthFloat (text)) + 16.5f;
    const auto callout = createCalloutPath (tw);

    g.setColour (containerBackground.withAlpha (0.9f));
    g.fillPath (callout);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (8, 12, getWidth(), getHeight() - 12), juce::Justification::centredLeft, false);
    g.setColour (textColour.withAlpha (0.5f));
    g.strokePath (callout, juce::PathStrokeType (0.5f));
}
