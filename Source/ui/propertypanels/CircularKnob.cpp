/*
 * Draws a round knob and turns mouse positions into values. Mouse input goes through pointAt() and
 * getValueForPoint() to setValue(), the one place that limits the value, refreshes its text,
 * repaints and posts the change message. resized() computes the centre, radius and track that
 * painting, hit testing and mouse handling all rely on, so the knob needs a size before it can
 * respond.
 */
#include "CircularKnob.h"
#include "ui/ColourVariables.h"

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
}

CircularKnob::CircularKnob (float minimumValue, float maximumValue, const juce::String& tooltipText)
    : minimum (minimumValue), maximum (maximumValue), value (minimumValue), tooltip (tooltipText)
{
}

CircularKnob::~CircularKnob() = default;

void CircularKnob::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;

    // Taking the smaller and larger end first lets a knob run backwards, with its minimum above
    // its maximum.
    newValue = juce::jlimit (juce::jmin (minimum, maximum), juce::jmax (minimum, maximum), newValue);

    // Stopping here also ends the loop when a listener answers a change by setting the same value
    // again.
    if (newValue == value)
        return;

    value = newValue;
    valueText = getTextForValue (value);
    repaint();

    sendChangeMessage();
}

juce::String CircularKnob::getTextForValue (float v)
{
    return juce::String (v, 2);
}

// Sweeps 1.4 pi from 0.8 pi at the minimum (lower left) to 2.2 pi at the maximum (lower right);
// halfway gives 1.5 pi, straight up.
float CircularKnob::getPointerAngle() const
{
    const auto range = maximum - minimum;
    const auto proportion = range != 0.0f ? (value - minimum) / range : 0.0f;
    return (pi - gapAngle) * 2.0f * proportion + gapAngle + pi / 2.0f;
}

// Inverse of getPointerAngle(), but measured clockwise from 12 o'clock. For a range of 0 to 10, a
// mouse at 3 o'clock gives an angle of pi / 2, a proportion of 1.2 / 1.4 and a value of about
// 8.57. Points in the bottom gap fall outside the range, so setValue() turns the left half into
// the minimum and the right half into the maximum.
float CircularKnob::getValueForPoint (juce::Point<float> p) const
{
    const auto a = std::atan2 (p.x - centreX, centreY - p.y);
    return ((a - gapAngle + pi) / ((pi - gapAngle) * 2.0f)) * (maximum - minimum) + minimum;
}

//==============================================================================
void CircularKnob::resized()
{
    centreX = (float) getWidth() / 2.0f;
    centreY = (float) getHeight() / 2.0f;
    // Is zero or negative when either side is 12 pixels or less; the track then stays empty and
    // hitTest() accepts no point.
    radius = juce::jmin (centreX, centreY) - 6.0f;

    track.clear();

    // Path angles start at 12 o'clock, a quarter turn away from those of getPointerAngle(); 1.3 pi
    // here is the same direction as 0.8 pi there.
    if (radius > 0.0f)
        track.addPieSegment (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius,
                             pi + gapAngle, 3.0f * pi - gapAngle, 0.0f);
}

void CircularKnob::paint (juce::Graphics& g)
{
    const bool active = isMouseOverOrDragging();

    g.setColour (glow.withAlpha (active ? 0.7f : 0.3f));
    g.fillPath (track);

    const auto angle = getPointerAngle();
    g.setColour (contrastingTextColour (containerBackground, active ? 1.0f : 0.5f));
    g.drawLine (centreX, centreY, centreX + std::cos (angle) * radius, centreY + std::sin (angle) * radius, pointerThickness);

    // The lower limit keeps the font height positive when the radius is not.
    g.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, 0.8f * radius)).withHorizontalScale (0.85f));

    // The value sits in the gap at the bottom and the name in the space above the track.
    const auto valueTop = (int) (centreY + 0.6f * radius);
    g.drawText (valueText, 0, valueTop, getWidth(), getHeight() - valueTop, juce::Justification::centredTop, true);
    g.drawText (getName(), 0, 0, getWidth(), (int) (centreY - radius), juce::Justification::centredBottom, true);
}

bool CircularKnob::hitTest (int x, int y)
{
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom (getCentre()) < radius;
}

void CircularKnob::pointAt (const juce::MouseEvent& e)
{
    // Near the centre a tiny movement would swing the angle widely, so the value is left alone.
    if (e.position.getDistanceFrom (getCentre()) <= deadCentre)
        return;

    // Lets the audio and drawing threads in between the drag's many changes.
    juce::Thread::yield();
    setValue (getValueForPoint (e.position));
}

void CircularKnob::mouseDrag (const juce::MouseEvent& e)          { pointAt (e); }
// Handling the release as well makes a plain click without a drag set the value.
void CircularKnob::mouseUp (const juce::MouseEvent& e)            { pointAt (e); }
void CircularKnob::mouseDoubleClick (const juce::MouseEvent&)     { setValue (0.0f); }
