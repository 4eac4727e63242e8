/*
 * Draws a row's value as read-only text, which refresh() pulls from the row and paint() lays out
 * on one or several lines.
 */
#include "TextComp.h"
#include "PropertyComp.h"
#include "PropertyFonts.h"

// Any negative height is stored as -1 and 0 becomes 0.1, so getFont() can tell the two cases by
// sign.
TextComp::TextComp (PropertyComp& r, juce::Colour textColour, float height)
    : row (r), colour (textColour), fontHeight (height < 0.0f ? -1.0f : juce::jlimit (0.1f, 10000.0f, height))
{
    setInterceptsMouseClicks (false, false);
}

juce::Font TextComp::getFont() const
{
    if (fontHeight > 0.0f)
        return juce::Font (fontHeight);

    return getFontForTextComp (*this);
}

void TextComp::refresh()
{
    const auto newText = row.getValue().toString();

    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void TextComp::paint (juce::Graphics& g)
{
    const auto font = getFont();
    g.setColour (colour);

    // With a font 14 high, a box of 28 stays on one line and 29 wraps.
    if ((float) getHeight() > font.getHeight() * 2.0f)
    {
        juce::AttributedString attributed;
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.setJustification (juce::Justification::topLeft);
        attributed.append (text, font, colour);
        attributed.draw (g, juce::Rectangle<int> (4, 2, getWidth() - 6, getHeight() - 2).toFloat());
    }
    else
    {
        g.setFont (font);
        g.drawText (text, getLocalBounds().withTrimmedLeft (4), juce::Justification::centredLeft, true);
    }
}
