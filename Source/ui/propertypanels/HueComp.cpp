/*
 * Draws a strip of hue swatches for a property row and sends the colour under the mouse as hex
 * ARGB text. refresh() goes the other way, turning the row's value into a swatch index for paint()
 * to highlight. The mouse handlers leave that index alone, so the highlight moves when refresh()
 * runs.
 */
#include "HueComp.h"
#include "PropertyComp.h"

HueComp::HueComp (PropertyComp& r, bool withNoneSwatch)
    : row (r), numSwatches (withNoneSwatch ? 10 : 9), hasNoneSwatch (withNoneSwatch)
{
}

juce::Colour HueComp::getSwatchColour (int index) const
{
    if (hasNoneSwatch && index <= 0)
        return juce::Colour (0x00000000);

    // Without the empty swatch, index 3 of 9 gives a hue of 0.33. With it, indices 1 to 9 share
    // the same hues, from 0/9 to 8/9.
    const auto hue = hasNoneSwatch ? (float) (index - 1) / (float) (numSwatches - 1)
                                   : (float) index / (float) numSwatches;

    return juce::Colour (0xffff0000).withHue (juce::jlimit (0.0f, 0.99f, hue)).withSaturation (0.7f);
}

void HueComp::refresh()
{
    const auto argb = (juce::uint32) row.getValue().toString().getHexValue64();
    const auto colour = juce::Colour (argb);
    int index;

    if (hasNoneSwatch && colour.getAlpha() == 0)
        index = 0;
    else if (hasNoneSwatch)
        index = juce::roundToInt ((float) (numSwatches - 1) * colour.getHue()) + 1;
    else
        index = juce::roundToInt ((float) numSwatches * colour.getHue());

    // Hues near 1 round past the end: 0.97 of 9 swatches is 8.73, which rounds to 9 and is brought
    // back to 8.
    index = juce::jlimit (0, numSwatches - 1, index);

    if (index != selectedIndex)
    {
        selectedIndex = index;
        repaint();
    }
}

void HueComp::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (1);
    const auto swatchWidth = (float) (getWidth() - 2) / (float) numSwatches;

    for (int i = 0; i < numSwatches; ++i)
    {
        // Both edges come from the same formula, so neighbouring cells meet without gaps. At width
        // 100 with 9 swatches they start at 1, 12 and 23.
        const auto left = area.getX() + juce::roundToInt ((float) i * swatchWidth);
        const auto right = area.getX() + juce::roundToInt ((float) (i + 1) * swatchWidth);
        const auto cell = juce::Rectangle<int> (left, area.getY(), right - left, area.getHeight()).reduced (1).toFloat();
        const bool selected = i == selectedIndex;

        if (hasNoneSwatch && i == 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.drawLine ({ cell.getTopLeft(), cell.getBottomRight() }, 1.0f);
            g.drawLine ({ cell.getBottomLeft(), cell.getTopRight() }, 1.0f);
        }
        else
        {
            g.setColour (getSwatchColour (i).withMultipliedAlpha (selected ? 1.0f : 0.35f));
            g.fillRoundedRectangle (cell, 2.0f);
        }

        if (selected)
        {
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (cell, 2.0f, 2.0f);
        }
    }
}

void HueComp::sendSwatchAt (int x)
{
    if (getWidth() <= 0)
        return;

    // At width 90 with 9 swatches, x = 25 gives index 2. The limits matter in a drag, where x can
    // lie outside the component.
    const auto index = juce::jlimit (0, numSwatches - 1, numSwatches * x / getWidth());
    row.setValue (juce::String::toHexString ((int) getSwatchColour (index).getARGB()));
}

void HueComp::mouseDown (const juce::MouseEvent& e)
{
    PropertyComp::startUndoTimerForUserChange (*this);
    sendSwatchAt (e.x);
}

void HueComp::mouseDrag (const juce::MouseEvent& e)
{
    sendSwatchAt (e.x);
}

void HueComp::mouseUp (const juce::MouseEvent& e)
{
    // Sending the value may delete this component, so the pointer is checked before it is used
    // again.
    juce::Component::SafePointer<HueComp> self (this);
    sendSwatchAt (e.x);

    if (self != nullptr)
        PropertyComp::startUndoTimerForUserChange (*this);
}
