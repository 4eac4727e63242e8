/*
 * Draws the level meter on its side. The base class keeps the readings and calls the virtual
 * dbToMeterPosition() from updateLevels(), so the positions that paint() uses are already measured
 * along the width. They depend on usableLength, which resized() must set before they are right.
 */
#include "HorizontalLevelMeterComp.h"
#include "LevelMeterComponentManager.h"
#include "ui/ColourVariables.h"

#include <cmath>

HorizontalLevelMeterComp::HorizontalLevelMeterComp (fervaline_engine::LevelMeasurer& m, const juce::String& name,
                                                    bool isStereo, bool shouldShowValues)
    : LevelMeterComponent (m, name, isStereo)
{
    horizontal = true;
    showValues = shouldShowValues;
    background = meterBackground;
}

int HorizontalLevelMeterComp::dbToMeterPosition (float db)
{
    // With a width of 208 and the extended scale, usableLength is 200, and -20 dB, the fifth of
    // ten points, gives 4/9 of it: 89 pixels.
    return juce::jlimit (0, usableLength, juce::roundToInt (getMeterProportionForDb (db, extendedScale) * (float) usableLength));
}

int HorizontalLevelMeterComp::gainToMeterPosition (float gain)
{
    // The logarithm has no finite value for zero or negative gain, so these become the silent
    // level, which maps to position 0.
    return dbToMeterPosition (gain > 0.0f ? 20.0f * std::log10 (gain) : fervaline_engine::LevelMeasurer::minusInfinityDb);
}

void HorizontalLevelMeterComp::resized()
{
    // The base goes first because it chooses overloadSize, which the next line subtracts. Its own
    // refresh still used the old usableLength, so the levels are worked out again afterwards.
    LevelMeterComponent::resized();
    usableLength = juce::jmax (0, getWidth() - overloadSize - 4);
    updateLevels();
}

void HorizontalLevelMeterComp::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (background);
    g.fillRect (getLocalBounds());

    juce::RectangleList<int> bars, overloads;
    const auto& c1 = channels[0];

    if (stereo)
    {
        const auto& c2 = channels[1];
        // Leaves a pixel at the top, at the bottom and between the rows: a height of 21 gives rows
        // of 9 pixels at y 1 and y 11.
        const int t = (h - 3) / 2;
        const int rowY[] = { 1, h - t - 1 };
        const ChannelState* states[] = { &c1, &c2 };

        for (int i = 0; i < 2; ++i)
        {
            const auto& c = *states[i];
            bars.addWithoutMerging ({ 2, rowY[i], c.levelPos, t });

            if (c.levelPos + 2 < c.peakPos)
                bars.addWithoutMerging ({ c.peakPos, rowY[i], 2, t });

            if (c.overload)
                overloads.addWithoutMerging ({ w - overloadSize, rowY[i], overloadSize - 1, t });
        }
    }
    else
    {
        bars.addWithoutMerging ({ 2, 1, c1.levelPos, h - 2 });
        bars.addWithoutMerging ({ c1.peakPos + 2, 1, 2, h - 2 });

        if (c1.overload)
            overloads.addWithoutMerging ({ w - overloadSize, 1, overloadSize - 1, h - 2 });
    }

    g.setColour (juce::Colour (barGreen));
    g.fillRectList (bars);
    g.setColour (red);
    g.fillRectList (overloads);

    if (showValues)
    {
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 0.45f * (float) h, juce::Font::bold));
        g.setColour (red);
        const auto now = LevelMeterComponentManager::now();

        auto drawPeak = [&] (const ChannelState& c, juce::Rectangle<int> area)
        {
            const auto peak = getHeldPeak (c, now);

            // An expired peak comes back as -100 dB, so its text disappears.
            if (peak > -96.0f)
                g.drawText (juce::Decibels::toString (peak, 2), area, juce::Justification::centred, false);
        };

        if (stereo)
        {
            drawPeak (channels[0], { 0, 0, w, h / 2 });
            drawPeak (channels[1], { 0, h / 2, w, h / 2 });
        }
        else
        {
            drawPeak (c1, getLocalBounds());
        }
    }

    juce::Thread::yield();
}
