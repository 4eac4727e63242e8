/*
 * Lays out and decorates a horizontal meter: resized() gives the meter the lower half of the row,
 * and paint() reads its bounds back to place the channel labels to its left and the scale above
 * it. A null meter is accepted and leaves the row empty.
 */
#include "BigHorizontalLevelMeterHolder.h"
#include "ui/ColourVariables.h"

#include <cmath>

BigHorizontalLevelMeterHolder::BigHorizontalLevelMeterHolder (HorizontalLevelMeterComp* m, bool shouldShowScale)
    : PropertyComp ("Input Level", {}, {}),
      meter (m),
      showScale (shouldShowScale)
{
    if (meter != nullptr)
        addAndMakeVisible (*meter);
}

BigHorizontalLevelMeterHolder::~BigHorizontalLevelMeterHolder() = default;

juce::StringArray BigHorizontalLevelMeterHolder::getChannelLabels (int mode)
{
    switch (mode)
    {
        case 1:     return { "L RMS", "R RMS" };
        case 2:     return { "Sum", "Diff" };
        default:    return { "L", "R" };
    }
}

void BigHorizontalLevelMeterHolder::resized()
{
    const int h = getHeight();

    // A row of 300 by 60 puts the meter at x 50, y 30, 250 wide and 30 high; the 50 pixels on the
    // left are kept for the channel labels.
    if (meter != nullptr)
        meter->setBounds (50, h / 2, juce::jmax (0, getWidth() - 50), h - h / 2);
}

void BigHorizontalLevelMeterHolder::paint (juce::Graphics& g)
{
    if (meter == nullptr)
        return;

    const int h = getHeight();
    const auto meterBounds = meter->getBounds();

    g.setColour (textColourSoft);

    if (meter->isStereo())
    {
        g.setFont (g.getCurrentFont().withHeight ((float) meterBounds.getHeight() / 2.0f));
        const auto labels = getChannelLabels (meter->getMode());
        const int labelWidth = meterBounds.getX() - 6;
        g.drawText (labels[0], 0, h / 2, labelWidth, h / 4, juce::Justification::centredRight, false);
        g.drawText (labels[1], 0, h / 2 + h / 4, labelWidth, h / 4, juce::Justification::centredRight, false);
    }

    if (showScale)
    {
        g.setFont (g.getCurrentFont().withHeight (11.0f));
        const int meterY = meterBounds.getY();

        for (auto db : { -50, -40, -30, -25, -20, -15, -10, -5, 0, 5 })
        {
            // The mark goes through the meter's own conversion, so it follows the meter's scale:
            // -20 dB becomes a gain of 0.1 and then a pixel offset from the meter's left edge.
            const int x = meterBounds.getX() + meter->gainToMeterPosition (std::pow (10.0f, (float) db / 20.0f));
            g.drawRect (x, meterY / 2, 1, meterY / 2, 1);
            g.drawText ((db > 0 ? "+" : "") + juce::String (db) + " dB", 0, 0, x - 4, meterY,
                        juce::Justification::centredRight, false);
        }
    }

    juce::Thread::yield();
}
