#pragma once

#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// What the strip's two round gauges (jobs and processor load) share: the ring opens at the
// bottom, starting at 1.2 pi clockwise from twelve o'clock and spanning 1.6 pi (288 degrees).

namespace StripGauge
{
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float span = juce::MathConstants<float>::pi * 1.6f;

    /** The centred square of a gauge: the bounds less a pixel each side, its side twice the
        smaller half-extent in whole pixels. */
    inline juce::Rectangle<float> getSquare (juce::Rectangle<int> bounds)
    {
        const auto inner = bounds.reduced (1);
        const auto radius = juce::jmin (inner.getWidth() / 2, inner.getHeight() / 2);
        return juce::Rectangle<float> ((float) radius * 2.0f, (float) radius * 2.0f).withCentre (inner.toFloat().getCentre());
    }

    /** The colour of an unlit ring and of the figure inside: the interface text colour at half
        its opacity. */
    inline juce::Colour getDimColour()
    {
        return contrastingTextColour (containerBackground, 0.5f);
    }

    /** How much larger the figure's font is drawn with the built-in typeface. */
    inline float getTypefaceScale()
    {
        return LookAndFeelInstances::getBuiltInTypefaceScale();
    }

    /** A ring segment between the angles (clockwise from twelve o'clock). */
    inline juce::Path makeSegment (juce::Rectangle<float> square, float fromAngle, float toAngle, float innerProportion)
    {
        juce::Path p;
        p.addPieSegment (square, fromAngle, toAngle, innerProportion);
        return p;
    }
}
