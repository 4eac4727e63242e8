/*
 * Checks peak meters that hold a level for 50 ms and then fall by 0.048 dB per millisecond, and
 * the block functions that supply their levels. The timed tests move a fake clock by hand, so
 * every reading can be worked out exactly. Further tests share a meter between two threads and
 * feed blocks holding silence, NaN and infinity through to the meters.
 */
#include <gtest/gtest.h>

#include "../support/fervaline_FakeSuiteServices.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>

#include <cmath>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** One step of a measurer's story: at a time after the start, give a level (or not), then
        expect a reading. */
    struct Step
    {
        juce::uint32 at;
        // When false, level is not used and the step only reads.
        bool gives;
        float level;
        float expected;
    };

    void play (LevelMeasurer& m, FakeSuiteServices& clock, juce::uint32 start, std::initializer_list<Step> steps, const char* story)
    {
        for (auto& s : steps)
        {
            // The clock moves before the level is given, because hold and fall are counted from
            // the time of setLevel().
            clock.now = start + s.at;

            if (s.gives)
                m.setLevel (s.level);

            // Read in the same millisecond, so a refused level shows up as the old reading.
            EXPECT_NEAR (m.getLevel(), s.expected, 1.0e-3f) << story << " at " << s.at << " ms";
        }
    }
}

TEST (LevelMeasurer, HoldsFiftyMillisecondsThenFallsAndTakesWhatTheFallHasPassed)
{
    ScopedFakeSuiteServices clock;
    clock.now = 1000;

    {
        LevelMeasurer m;
        // At 100 ms the fall has lasted 50 ms: 50 × 0.048 = 2.4 dB, hence -8.4.
        play (m, clock, 1000, {
            { 0,    true,  -6.0f,  -6.0f },
            { 50,   false, 0.0f,   -6.0f },
            { 100,  false, 0.0f,   -8.4f },
            { 2150, false, 0.0f,   -6.0f - 2100.0f * 0.048f },   // past -100, it keeps falling
        }, "a peak");
    }

    {
        LevelMeasurer m;
        // The fall is counted from the moment a level is given, though the reading hides it during
        // the hold. At 40 ms that is 40 × 0.048 = 1.92 dB, so -7 lies above -7.92 and is taken.
        // Its own hold ends at 90 ms.
        play (m, clock, 1000, {
            { 0,   true, -6.0f, -6.0f },
            { 40,  true, -7.0f, -7.0f },     // 1.92 dB of fall passed it: taken, held anew
            { 89,  false, 0.0f, -7.0f },
            { 100, false, 0.0f, -7.0f - 10.0f * 0.048f },
            { 101, true, -30.0f, -7.0f - 11.0f * 0.048f },   // below the fall: ignored
        }, "a lower level within the hold");
    }

    {
        LevelMeasurer m;
        play (m, clock, 1000, {
            { 0,  true, -6.0f, -6.0f },
            { 10, true, -6.6f, -6.0f },       // below the 0.48 dB fallen so far: refused
            { 20, true, -3.0f, -3.0f },       // higher: taken
        }, "within the fall");
    }
}

TEST (LevelMeasurer, BipolarFallsBackToZeroAndStaysThere)
{
    ScopedFakeSuiteServices clock;
    clock.now = 5000;

    {
        BipolarLevelMeasurer m;
        // The fall needs 3 / 0.048 = 62.5 ms after the hold, so zero is reached just before 113 ms
        // and not passed.
        play (m, clock, 5000, {
            { 0,     true,  3.0f, 3.0f },
            { 50,    false, 0.0f, 3.0f },
            { 81,    false, 0.0f, 3.0f - 31.0f * 0.048f },
            { 113,   false, 0.0f, 0.0f },
            { 10000, false, 0.0f, 0.0f },
        }, "a boost");
    }

    {
        BipolarLevelMeasurer m;
        // A cut rises towards zero. At 10 ms it has come back to -5.52, so -5 is too shallow to
        // replace it. The -9 taken at 20 ms is back at zero after 257.5 ms.
        play (m, clock, 5000, {
            { 0,   true,  -6.0f, -6.0f },
            { 10,  true,  -5.0f, -6.0f },     // nearer the centre: not taken yet
            { 20,  true,  -9.0f, -9.0f },     // deeper: taken
            { 300, false, 0.0f,   0.0f },
        }, "a cut");
    }
}

TEST (LevelMeasurer, ReadsRightAcrossTheClocksWrap)
{
    ScopedFakeSuiteServices clock;
    clock.now = 0xffffffffu - 10;
    LevelMeasurer m;
    m.setLevel (-6.0f);
    // From 11 ticks before the wrap to 89 after it; unsigned subtraction gives 100.
    clock.now = 89;   // 100 ms later
    EXPECT_NEAR (m.getLevel(), -8.4f, 1.0e-3f);
}

} // namespace fervaline_test

namespace fervaline_test
{

// One audio thread writing, one message thread reading, as the effects and their meters do
// (the sanitizer build checks that they share nothing unguarded).
TEST (LevelMeasurer, AWriterAndAReaderThreadShareItWithoutALock)
{
    fervaline::LevelMeasurer m;
    std::atomic<bool> done { false };
    // The reader only counts bad values; the verdict waits until both threads have ended.
    std::atomic<int> outOfRange { 0 };

    std::thread writer ([&]
    {
        // The levels run from -60 to -1, so a reading above 0 was never given.
        for (int i = 0; i < 200000; ++i)
            m.setLevel (-60.0f + (float) (i % 60));

        done = true;
    });

    std::thread reader ([&]
    {
        while (! done)
        {
            const auto v = m.getLevel();

            // The reader may get here before the first setLevel(), so a new meter must also read
            // finite and no higher than 0.
            if (! std::isfinite (v) || v > 0.0f)
                ++outOfRange;
        }
    });

    writer.join();
    reader.join();
    EXPECT_EQ (outOfRange.load(), 0);
}

//==============================================================================
TEST (BlockLevel, EveryEffectsMetersGetAFiniteLevelOfTheBlocksPeak)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; std::vector<float> samples; float expected; };
    // The peak is taken by magnitude, so -0.5 gives about -6.02 dB. Results are limited to -100 at
    // the bottom and 200 at the top.
    const Case cases[] = {
        { "silence", { 0.0f, 0.0f, 0.0f, 0.0f }, -100.0f },
        { "half scale, negative peak", { 0.1f, -0.5f, 0.25f, 0.0f }, 20.0f * std::log10 (0.5f) },
        { "full scale", { 1.0f, 0.0f, 0.0f, 0.0f }, 0.0f },
        { "below the floor", { 1.0e-7f, 0.0f, 0.0f, 0.0f }, -100.0f },
        { "a NaN counts as nothing", { nan, 0.5f, 0.0f, 0.0f }, 20.0f * std::log10 (0.5f) },
        { "only NaN", { nan, nan, nan, nan }, -100.0f },
        { "an infinity is held at the top", { 0.0f, -inf, 0.0f, 0.0f }, 200.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> b (1, (int) c.samples.size());

        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, c.samples[(size_t) i]);

        EXPECT_FLOAT_EQ (getBlockLevelDecibels (b, 0, b.getNumSamples()), c.expected);
        EXPECT_FLOAT_EQ (getLoudestChannelLevelDecibels (b, b.getNumSamples()), c.expected);
    }

    // Only the block's samples count; a missing channel and a buffer marked clear are silence.
    juce::AudioBuffer<float> b (2, 8);
    // New buffers hold undefined samples. The full-scale sample set next lies outside the first
    // four of its channel, while the 0.5 on the other channel lies inside.
    b.clear();
    b.setSample (0, 6, 1.0f);
    b.setSample (1, 1, 0.5f);
    EXPECT_FLOAT_EQ (getBlockLevelDecibels (b, 0, 4), -100.0f);
    EXPECT_FLOAT_EQ (getBlockLevelDecibels (b, 0, 8), 0.0f);
    EXPECT_FLOAT_EQ (getBlockLevelDecibels (b, 2, 8), -100.0f);
    EXPECT_FLOAT_EQ (getLoudestChannelLevelDecibels (b, 4), 20.0f * std::log10 (0.5f));

    // The fake clock stands still here, so the meters are read before any fall.
    ScopedFakeSuiteServices services;
    LevelMeasurer meters[3];
    // Three meters for two channels: the last one has to be given silence.
    measureBlockLevels (b, meters, 3);
    EXPECT_FLOAT_EQ (meters[0].getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (meters[1].getLevel(), 20.0f * std::log10 (0.5f));
    EXPECT_FLOAT_EQ (meters[2].getLevel(), -100.0f);

    b.clear();
    EXPECT_FLOAT_EQ (getBlockLevelDecibels (b, 0, 8), -100.0f);
}

} // namespace fervaline_test
