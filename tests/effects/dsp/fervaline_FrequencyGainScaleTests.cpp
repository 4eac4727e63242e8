/*
 * Checks the mapping between frequency and pixels across the width, and between gain and pixels
 * down the height, on logarithmic and linear axes. The decibel limits are derived from the gain
 * limits, so the second test covers when they are worked out again and what happens when the gains
 * are zero or the wrong way round.
 */
#include <effects/dsp/fervaline_FrequencyGainScale.h>

#include <gtest/gtest.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Sets the size alone; frequency, gain and axis settings stay at their defaults, which the
    // first test relies on.
    FrequencyGainScale editorScale (float width, float height)
    {
        FrequencyGainScale s;
        s.width = width;
        s.height = height;
        return s;
    }
}

TEST (FrequencyGainScale, MapsFrequencyAndGainToPixelsAndBack)
{
    // Expected values worked out by hand: 20 log10 0.00125 = -58.0618 dB, 20 log10 1.5 = 3.5218 dB,
    // the geometric middle of 20 Hz and 20 kHz 632.456 Hz.
    auto s = editorScale (1000.0f, 500.0f);
    EXPECT_NEAR (s.minDecibels, -58.0618f, 1.0e-3f);
    EXPECT_NEAR (s.maxDecibels, 3.5218f, 1.0e-3f);

    struct Case { const char* name; float got, expected; };
    // A copy, so s keeps its logarithmic axes for the cases that use it.
    auto linear = s;
    linear.logFrequencyAxis = false;
    linear.decibelAxis = false;
    linear.setGainRange ({ 0.0f, 2.0f });
    auto zeroSized = editorScale (0.0f, 0.0f);

    // The results are computed while the table is built, so the scales must be complete by now. 1
    // kHz lies at log (50) / log (1000) = 0.5663 of the width. Gain 0 counts as -100 dB: 103.5218
    // / 61.5836 × 500 = 840.498, below the bottom edge and not clamped. On the linear axis gain
    // 0.5 of 2 gives 500 × (1 - 0.25) = 375.
    const Case cases[] = {
        { "left edge",               s.frequencyToX (20.0f),       0.0f },
        { "right edge",              s.frequencyToX (20000.0f),    1000.0f },
        { "1 kHz",                   s.frequencyToX (1000.0f),     566.3233f },
        { "middle pixel",            s.xToFrequency (500.0f),      632.4555f },
        { "unity gain",              s.gainToY (1.0f),             28.5938f },
        { "top gain",                s.gainToY (1.5f),             0.0f },
        { "bottom gain",             s.gainToY (0.00125f),         500.0f },
        { "gain 0 at -100 dB",       s.gainToY (0.0f),             840.4980f },
        { "negative gain",           s.gainToY (-1.0f),            840.4980f },
        { "tiny gain floored",       s.gainToY (1.0e-9f),          840.4980f },
        { "top pixel in dB",         s.yToDecibels (0.0f),         3.5218f },
        { "unity back in dB",        s.yToDecibels (28.5938f),     0.0f },
        { "linear 1 kHz",            linear.frequencyToX (10010.0f), 500.0f },
        { "linear pixel",            linear.xToFrequency (250.0f), 5015.0f },
        { "linear gain",             linear.gainToY (0.5f),        375.0f },
        { "linear bottom to dB",     linear.yToDecibels (500.0f),  -100.0f },
        { "linear middle to dB",     linear.yToDecibels (250.0f),  0.0f },
        { "width 0",                 zeroSized.xToFrequency (10.0f), 0.0f },
        { "height 0",                zeroSized.yToDecibels (10.0f), 0.0f },
    };

    for (auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, 2.0e-3f) << c.name;

    EXPECT_EQ (s.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1000.0f, 500.0f));
}

TEST (FrequencyGainScale, TheDecibelRangeFollowsTheGainsAndNeverTurnsOver)
{
    auto s = editorScale (100.0f, 100.0f);
    s.setGainRange ({ 0.1f, 10.0f });
    EXPECT_NEAR (s.minDecibels, -20.0f, 1.0e-4f);
    EXPECT_NEAR (s.maxDecibels, 20.0f, 1.0e-4f);

    // The same range again is left alone, even if someone moved the limits meanwhile.
    s.minDecibels = -1.0f;
    s.setGainRange ({ 0.1f, 10.0f });
    EXPECT_EQ (s.minDecibels, -1.0f);

    // Both limits land on the -100 dB floor, which leaves a range of no height.
    s.setGainRange ({ 0.0f, 0.0f });
    EXPECT_EQ (s.minDecibels, -100.0f);
    EXPECT_EQ (s.maxDecibels, -100.0f);

    // Written straight to the fields, so the decibel limits have to be updated by hand. The gains
    // stand for 0 dB and about -6 dB, an upside-down range that must collapse to a single value.
    s.minGain = 1.0f;
    s.maxGain = 0.5f;
    s.updateDecibelRange();
    EXPECT_EQ (s.maxDecibels, s.minDecibels);
}

} // namespace fervaline_test
