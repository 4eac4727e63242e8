/*
 * Draws a row's value as a horizontal bar and turns mouse drags into new values for that row. The
 * row, found as the parent component, holds the real value; the bar keeps only a proportion and a
 * caption, which refresh() derives from it. A drag works out a proportion, writes the matching
 * value to the row and then refreshes from what the row reports.
 */
#include "SliderComp.h"
#include "NumberComp.h"
#include "PropertyComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

// The skew must not be zero, since mouseDrag() divides by it; 1 makes the bar linear.
SliderComp::SliderComp (double min, double max, fervaline_engine::Edit* e, double skewFactor)
    : edit (e), minimum ((float) min), maximum ((float) max), skew ((float) skewFactor)
{
    // The bar has no parent yet, so this finds no row; the row's name and value appear with a
    // refresh() made once the bar is inside it.
    refresh();
}

SliderComp::~SliderComp() = default;

void SliderComp::refresh()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    const auto value = row != nullptr ? row->getValue().toString() : juce::String();

    juce::String text;
    // A value can carry display text beside its number: the number sets the fill and the text, if
    // there is one, goes into the caption.
    const auto number = NumberComp::splitValue (value, text);
    const auto range = maximum - minimum;
    // With a range of -10 to 10, a value of 5 gives 15 / 20 = 0.75. An empty range gives 0 instead
    // of a division by zero, and values outside the range fill the bar to its nearer end.
    const auto newProportion = range != 0.0f ? juce::jlimit (0.0f, 1.0f, ((float) number - minimum) / range) : 0.0f;
    const auto newCaption = (row != nullptr ? row->getName() : juce::String()) + ": " + (text.isNotEmpty() ? text : value);

    // Repaints only on a visible change, as refresh() also runs after each drag step.
    if (newProportion != proportion || newCaption != caption)
    {
        proportion = newProportion;
        caption = newCaption;
        repaint();
    }
}

juce::String SliderComp::getTooltip()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    auto tip = row != nullptr ? row->getTooltip() : juce::String();

    if (tip.length() <= 39)
    {
        const auto hint = " (" + TRANS ("Press CTRL whist dragging to move more accurately") + ")";
        // Text from the first '$' on is kept behind the hint: "Level$x" becomes "Level (hint)$x",
        // before the suffix below is added.
        const auto dollar = tip.indexOfChar ('$');
        tip = dollar < 0 ? tip + hint : tip.substring (0, dollar) + hint + tip.substring (dollar);
    }

    return tip + "$slidercontrol";
}

void SliderComp::paint (juce::Graphics& g)
{
    // The stored proportion is linear in the value, and the skew applies only to the picture. With
    // a skew of 0.5, a proportion of 0.25 is drawn as 0.5; mouseDrag() applies the inverse power,
    // so the bar's end follows the pointer.
    const auto shown = skew != 1.0f ? std::pow (proportion, skew) : proportion;
    const auto barWidth = (float) juce::roundToInt ((float) (getWidth() - 5) * shown) + 2.0f;

    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.2f), 2.0f, 0.0f,
                                             glow.withAlpha (0.05f), (float) getWidth() - 2.0f, 0.0f, false));
    g.fillRoundedRectangle (2.0f, 2.0f, barWidth, (float) getHeight() - 4.0f, 2.0f);

    g.setColour (textColour);
    g.setFont (juce::jmin (0.8f * (float) getHeight(), 16.0f));
    g.drawText (caption, getLocalBounds().withTrimmedLeft (6), juce::Justification::centredLeft, true);
}

void SliderComp::mouseDown (const juce::MouseEvent& e)
{
    if (edit != nullptr)
    {
        rebuildHold = nullptr;      // one hold per bar at most
        // Assigning alone would construct the new hold before destroying the old one, hence the
        // reset first.
        rebuildHold = std::make_unique<fervaline_engine::TransportControl::ScopedRebuildHold> (edit->getTransport());
    }

    proportionAtMouseDown = proportion;
    lastMouseX = e.x;
    PropertyComp::startUndoTimerForUserChange (*this);
}

void SliderComp::mouseDrag (const juce::MouseEvent& e)
{
    if (e.x == lastMouseX)
        return;

    float p;

    if (e.mods.isCtrlDown() || e.mods.isShiftDown())
    {
        const auto d = (float) juce::jlimit (-80, 80, e.x - lastMouseX);
        // The step grows with the square of the pointer's speed: 1 pixel moves the proportion by
        // about 0.00008, 10 pixels by about 0.008 and 80 pixels by about 0.5. The inner maximum
        // keeps a single pixel from giving a step of zero.
        const auto step = juce::jmax (d * d - 1.0f, 1.0f) * 0.5f / 6400.0f;
        p = juce::jlimit (0.0f, 1.0f, d > 0 ? proportion + step : proportion - step);
    }
    else if (std::abs (e.getDistanceFromDragStartY()) > 80)
    {
        p = proportionAtMouseDown;      // far off the bar: the change is taken back
    }
    else
    {
        p = juce::jlimit (0.0f, 1.0f, (float) e.x / (float) juce::jmax (1, getWidth()));

        if (skew != 1.0f)
            p = std::pow (p, 1.0f / skew);
    }

    lastMouseX = e.x;

    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
    {
        juce::Component::SafePointer<SliderComp> self (this);
        // The new proportion is not stored here: refresh() reads it back, so the bar shows the
        // value the row really took.
        row->setValue (juce::String (minimum + (maximum - minimum) * p));

        // The change may have rebuilt the panel and deleted this bar.
        if (self != nullptr)
            refresh();
    }
}

void SliderComp::mouseUp (const juce::MouseEvent&)
{
    rebuildHold = nullptr;
    PropertyComp::startUndoTimerForUserChange (*this);
}

void SliderComp::mouseExit (const juce::MouseEvent&)
{
    // Resetting an empty hold does nothing, so this may follow mouseUp().
    rebuildHold = nullptr;
}
