/*
 * Turns a sideways drag into a value and draws that value as a filled track with a marker and a
 * line of text. startDrag takes the value once and dragBy works from that snapshot. getMarkerX
 * places both the drawn marker and the anchor the pointer is put on, so the drag, the marker and
 * the track have to agree on the same 68 pixels left out of the width.
 */
#include "FloatingHorizontalPopupDragger.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

FloatingHorizontalPopupDragger::FloatingHorizontalPopupDragger()
{
    setSize (defaultWidth, defaultHeight);
}

FloatingHorizontalPopupDragger::~FloatingHorizontalPopupDragger() = default;

int FloatingHorizontalPopupDragger::getMarkerX (double value) const
{
    // At the default width of 408, 0 lands on 34, 0.5 on 204 and 1 on 374. Values outside 0..1 are
    // not limited here.
    return (int) std::floor ((getWidth() - 68) * value + 34.0);
}

void FloatingHorizontalPopupDragger::startDrag()
{
    startValue = getValue();
}

void FloatingHorizontalPopupDragger::dragBy (float dx, float)
{
    // dx is the whole offset of the drag and not a step, so it is added to startValue; added to
    // the current value it would count again on each call. With 340 pixels of travel, 85 to the
    // right add 0.25. jmax keeps the divisor above zero in a very narrow control.
    setValue (startValue + dx / (double) juce::jmax (1, getWidth() - 68));
    repaint();
}

juce::Point<float> FloatingHorizontalPopupDragger::getAnchorPoint()
{
    return { (float) getMarkerX (getValue()), getHeight() * 0.5f };
}

void FloatingHorizontalPopupDragger::paint (juce::Graphics& g)
{
    if (hideIfNoButtonIsHeld())
        return;

    const auto w = getWidth(), h = getHeight();
    auto* lookAndFeel = FervalineLookAndFeel::getFor (this);

    if (lookAndFeel != nullptr)
        lookAndFeel->drawPanelBox (g, getLocalBounds());
    else
        g.fillAll (containerBackground);

    const juce::Rectangle<int> track (32, (int) (0.2f * h), w - 64, (int) (0.4f * h));

    if (lookAndFeel != nullptr)
        lookAndFeel->drawInsetBox (g, track, true, false);

    const auto inner = track.reduced (2).toFloat();
    const auto m = (float) getMarkerX (juce::jlimit (0.0, 1.0, getValue()));

    juce::Rectangle<float> filled;
    float from = inner.getX(), to = inner.getRight();

    if (! centredMode)
    {
        filled = inner.withRight (juce::jmax (inner.getX(), m));
    }
    else
    {
        // At the default width the inner track runs from 34 to 374 like getMarkerX, so 0.5 sits on
        // the middle at 204 and leaves nothing to fill.
        const auto middle = inner.getCentreX();
        filled = m >= middle ? inner.withLeft (middle).withRight (m) : inner.withLeft (m).withRight (middle);
        // The gradient starts at the middle and runs towards the filled side, so the glow grows
        // with the distance from the centre.
        from = middle;
        to = m >= middle ? inner.getRight() : inner.getX();
    }

    if (! filled.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.05f), from, 0.0f, glow.withAlpha (0.2f), to, 0.0f, false));
        juce::Path p;
        p.addRoundedRectangle (filled, 2.0f);
        g.fillPath (p);
    }

    g.setColour (glow.withAlpha (0.8f));
    g.fillRect (juce::Rectangle<float> (m - 1.0f, inner.getY(), 2.0f, inner.getHeight()));

    g.setColour (textColour);
    g.setFont (13.0f);
    g.drawText (getText(), juce::Rectangle<int> (34, h - 23, w - 68, 20), juce::Justification::centredLeft, true);
}
