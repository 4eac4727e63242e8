/*
 * Draws the caption as a text line with a stroked path on either side. The component's name
 * doubles as the text, so paint reads getName() both to draw and to measure.
 */
#include "BracketedCaption.h"
#include "ColourVariables.h"

#include <cmath>

BracketedCaption::BracketedCaption (const juce::String& text)
{
    setName (text);
    setInterceptsMouseClicks (false, false);
}

void BracketedCaption::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, h * 0.8f));
    g.setFont (font);
    g.setColour (containerBackground.contrasting (0.3f));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, false);

    // The text width plus 20 leaves 10 pixels clear per side: at w = 200 and t = 80, the strokes
    // stop at 60 and 140.
    const auto t = std::ceil (font.getStringWidthFloat (getName())) + 20.0f;
    juce::Path bracket;
    bracket.startNewSubPath (4.0f, h - 4.0f);
    bracket.lineTo (4.0f, h / 2.0f);
    bracket.lineTo ((w - t) / 2.0f, h / 2.0f);
    bracket.startNewSubPath (w - 4.0f, h - 4.0f);
    bracket.lineTo (w - 4.0f, h / 2.0f);
    bracket.lineTo (w - (w - t) / 2.0f, h / 2.0f);
    g.strokePath (bracket, juce::PathStrokeType (1.0f));
}
