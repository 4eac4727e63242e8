/*
 * Turns a vertical drag into a fader position and draws it as a track filled from the bottom,
 * beside a decibel scale. The scale's glyphs are laid out in resized and only drawn in paint. Rows
 * for the marker, the anchor and the scale come from the same mapping, so a change to its 68 and
 * 34 pixels has to be made in each of them.
 */
#include "FloatingVolumeControl.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

FloatingVolumeControl::FloatingVolumeControl()
{
    // The size change calls resized, which lays out the scale before the first paint.
    setSize (defaultWidth, defaultHeight);
}

FloatingVolumeControl::~FloatingVolumeControl() = default;

float FloatingVolumeControl::getRowForPosition (float position) const
{
    // At the default height of 300, position 1 gives row 34, 0.5 gives 150 and 0 gives 266.
    return (1.0f - position) * (float) (getHeight() - 68) + 34.0f;
}

void FloatingVolumeControl::startDrag()
{
    startValue = getFaderPosition();
}

void FloatingVolumeControl::dragBy (float, float dy)
{
    // Screen rows grow downwards, so dy is subtracted: 58 pixels up at the default height (dy =
    // -58 over 232) add 0.25.
    setFaderPosition (startValue - dy / (float) juce::jmax (1, getHeight() - 68));
    repaint();
}

juce::Point<float> FloatingVolumeControl::getAnchorPoint()
{
    return { getWidth() * 0.5f, getRowForPosition (juce::jlimit (0.0f, 1.0f, getFaderPosition())) };
}

void FloatingVolumeControl::resized()
{
    // The arrangement keeps its lines between calls, so without this each new size would add a
    // second scale over the old one.
    scaleLabels.clear();

    const juce::Font font (juce::jlimit (0.1f, 10000.0f, 0.04f * (float) getHeight()));
    const float levels[] = { 6.0f, 3.0f, 0.0f, -3.0f, -6.0f, -12.0f, -20.0f, -30.0f, -50.0f, -100.0f };

    for (auto db : levels)
    {
        const auto position = fervaline_engine::decibelsToFaderPosition (db);
        // The mapping of getRowForPosition, floored to a whole pixel.
        const auto y = std::floor ((float) (getHeight() - 68) * (1.0f - position) + 34.0f);
        // Negative numbers bring their own sign, so only levels above zero get one added: "+6",
        // "0", "-12".
        const auto text = db <= -100.0f ? juce::String ("-INF")
                                        : (db > 0.0f ? "+" : "") + juce::String ((int) db);

        // The y given is the text's baseline; half the ascent below the row brings the letters
        // roughly level with it.
        scaleLabels.addLineOfText (font, text, (float) getWidth() * 0.6f + 4.0f, y + font.getAscent() * 0.5f);
    }
}

void FloatingVolumeControl::paint (juce::Graphics& g)
{
    if (hideIfNoButtonIsHeld())
        return;

    auto* lookAndFeel = FervalineLookAndFeel::getFor (this);

    if (lookAndFeel != nullptr)
        lookAndFeel->drawPanelBox (g, getLocalBounds());
    else
        g.fillAll (containerBackground);

    g.setColour (textColour);
    scaleLabels.draw (g);

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto track = juce::Rectangle<float> (0.2f * w, 32.0f, 0.35f * w, h - 64.0f).toNearestInt();

    if (lookAndFeel != nullptr)
        lookAndFeel->drawInsetBox (g, track, true, false);

    const auto inner = track.reduced (2).toFloat();
    const auto y = getRowForPosition (juce::jlimit (0.0f, 1.0f, getFaderPosition()));
    // At position 0 the top meets the bottom edge, the rectangle is empty and only the marker line
    // is drawn.
    const auto filled = inner.withTop (juce::jlimit (inner.getY(), inner.getBottom(), y));

    if (! filled.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.05f), 0.0f, filled.getY(),
                                                 glow.withAlpha (0.2f), 0.0f, inner.getBottom(), false));
        juce::Path p;
        p.addRoundedRectangle (filled, 2.0f);
        g.fillPath (p);
    }

    g.setColour (glow.withAlpha (0.8f));
    g.fillRect (juce::Rectangle<float> (inner.getX(), y - 1.0f, inner.getWidth(), 2.0f));
}
