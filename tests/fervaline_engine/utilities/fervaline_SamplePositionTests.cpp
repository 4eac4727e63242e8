#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_SamplePosition.h"

#include <limits>

using namespace fervaline_engine;

// The nearest sample, a half rounding up, bad numbers held in range. A time reached by two sums
// (a block's start plus the part before a boundary, or the boundary alone) lands on one sample.
TEST (SamplePosition, TimesLandOnTheNearestSample)
{
    struct Case { double samples; juce::int64 expected; };
    const Case cases[] = {
        { 13230.441, 13230 }, { 13230.5, 13231 }, { 13229.99999, 13230 }, { -0.5, 0 }, { -0.51, -1 },
        { 81601.49996, 81602 },             // a hair under a half: one time summed in two ways
        { 81601.4998, 81601 },              // the control: clearly under a half
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { 1.0e300, (juce::int64) SamplePosition::largestPosition },
    };

    for (auto& c : cases)
        EXPECT_EQ (SamplePosition::nearest (c.samples), c.expected) << c.samples;

    // 1.70003125 s at 48 kHz lies on a half (81601.5): the clip starts on 81602, whether the time
    // is given alone or as a block start (on a sample) and the time from there.
    const double rate = 48000.0, t = 1.70003125, blockStart = 1.7 - 512.0 / rate;
    EXPECT_EQ (SamplePosition::ofTime (t, rate), 81602);
    EXPECT_EQ (SamplePosition::ofTime (blockStart, rate) + SamplePosition::inBlock (t, blockStart, rate), 81602);

    // Inside a block of 64 the index is limited to the block.
    EXPECT_EQ (SamplePosition::inBlock (1.0, 0.5, rate, 64), 64);
    EXPECT_EQ (SamplePosition::inBlock (0.4, 0.5, rate, 64), 0);
}

// A block whose length and samples agree with the prepared rate within a sample steps at that
// rate (a part cut from a block between two samples); one that runs off it steps at its own.
TEST (SamplePosition, SecondsPerSampleFollowTheDeviceUnlessTheBlockRunsOffIt)
{
    const double rate = 48000.0;
    EXPECT_DOUBLE_EQ (SamplePosition::secondsPerSample (100.4 / rate, 100, rate), 1.0 / rate);
    EXPECT_DOUBLE_EQ (SamplePosition::secondsPerSample (512.0 * 1.01 / rate, 512, rate), 1.01 / rate);
    EXPECT_DOUBLE_EQ (SamplePosition::secondsPerSample (0.0, 0, 0.0), 0.0);
}
