/*
 * Compares the modulation oscillator with closed-form values in its free-running, host time and
 * tempo modes, and the Gaussian noise with a Python script. The helpers render block by block,
 * with no host position or with one that plays on, since the oscillator tells a locate from normal
 * playback by the host's time. Most comparisons leave out the first milliseconds, where the rate
 * and level ramps are still moving.
 */
#include "support/fervaline_TestSupport.h"

#include <effects/dsp/fervaline_ModulationOscillator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    constexpr double oscillatorPi = juce::MathConstants<double>::pi;
    // Sync mode and shape are packed into one word, in that argument order.
    const auto sineHostTime = ModulationOscillator::makeModeWord (ModulationOscillator::hostTime, ModulationOscillator::sine);

    ModulationOscillator makeOscillator (float rate, juce::uint64 mode, float sampleRate = 48000.0f)
    {
        ModulationOscillator o;
        o.resetOscillator();
        // An oscillator without a sample rate gives only silence, so this has to come before the
        // first render.
        o.setOscillatorSampleRate (sampleRate);
        o.setOscillatorParameters (rate, 0.0f, 0.0f, 0.0f, mode);
        return o;
    }

    /** n values in blocks of blockSize, without a host position. */
    std::vector<float> render (ModulationOscillator& o, int n, int blockSize = 128,
                               const juce::AudioPlayHead::CurrentPositionInfo* position = nullptr)
    {
        std::vector<float> out ((size_t) n);

        // The last block may be short: 48960 values in blocks of 100 end with one of 60.
        for (int i = 0; i < n; i += blockSize)
            o.renderOscillator (position, out.data() + i, std::min (blockSize, n - i));

        return out;
    }

    juce::AudioPlayHead::CurrentPositionInfo playingAt (double seconds, bool isPlaying = true)
    {
        juce::AudioPlayHead::CurrentPositionInfo p;
        // This leaves the beat position at 0, and only the seconds are set below, so in tempo mode
        // the host never seems to advance.
        p.resetToDefault();
        p.bpm = 120.0;
        p.timeInSeconds = seconds;
        p.isPlaying = isPlaying;
        return p;
    }

    /** Renders blocks of a host that plays on from start, its time following the blocks. */
    std::vector<float> renderPlaying (ModulationOscillator& o, double start, int blocks, int blockSize = 256)
    {
        std::vector<float> out ((size_t) (blocks * blockSize));

        for (int b = 0; b < blocks; ++b)
        {
            // Each block starts exactly where the last one ended at 48 kHz, 256 samples or 5.33 ms
            // on. Any other step would look like a locate.
            auto p = playingAt (start + b * blockSize / 48000.0);
            o.renderOscillator (&p, out.data() + b * blockSize, blockSize);
        }

        return out;
    }
}

//==============================================================================
TEST (ModulationOscillator, OneHertzIsTheClosedFormSineOnceTheFirstTenMillisecondsHavePassed)
{
    auto o = makeOscillator (1.0f, sineHostTime);
    // One full second to compare, with 10 ms (480 values) to spare at either end. Without a
    // position, host time mode runs on by itself from phase 0.
    const auto out = render (o, 48000 + 2 * 480, 100);

    // The first block is a jump (there was none before): phase and ramps start where they
    // belong, and the phase steps before each value is read, so value n is at phase (n + 1) / fs.
    double worst = 0.0;

    for (int n = 480; n < 480 + 48000; ++n)
        worst = std::max (worst, std::abs ((double) out[(size_t) n] - std::sin (2.0 * oscillatorPi * (n + 1) / 48000.0)));

    EXPECT_LT (worst, 1e-5);
}

TEST (ModulationOscillator, ShapesAtPhaseZeroAndAHalf)
{
    struct Case { int shape; float atZero, atHalf; };
    const Case cases[] = { { 0, 0.0f, 0.0f }, { 1, -1.0f, 1.0f }, { 2, -1.0f, 0.0f }, { 3, -1.0f, 1.0f },
                           { 7, 0.0f, 0.0f } };   // outside 0..3: the sine

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        ModulationOscillator o;
        // Goes through the packed word, so the shape's way in and out is tested along with the
        // waveform.
        o.modeWord = ModulationOscillator::makeModeWord (0, c.shape);
        EXPECT_NEAR (ModulationOscillator::waveform (o.getShape(), 0.0), c.atZero, 1e-6);
        EXPECT_NEAR (ModulationOscillator::waveform (o.getShape(), 0.5), c.atHalf, 1e-6);
    }

    // The sine peaks a quarter of the way round; the control case for the table above.
    EXPECT_NEAR (ModulationOscillator::waveform (0, 0.25), 1.0f, 1e-6);
}

TEST (ModulationOscillator, ARateOfZeroFadesToSilenceAndAFasterRateKeepsTheLevel)
{
    const auto free = ModulationOscillator::makeModeWord (ModulationOscillator::freeRunning, ModulationOscillator::sine);

    {
        auto o = makeOscillator (2.0f, free);
        // 4800 values are 100 ms, enough for the starting ramps to end. At 2 Hz the phase is then
        // 0.2, where the sine is about 0.95, so the fade starts from a high level.
        render (o, 4800);
        o.setOscillatorParameters (0.0f, 0.0f, 0.0f, 0.0f, free);
        const auto out = render (o, 9600);

        float peakDuringFade = 0.0f, peakAfter = 0.0f;

        for (int i = 0; i < 2400; ++i)       peakDuringFade = std::max (peakDuringFade, std::abs (out[(size_t) i]));
        for (int i = 4800; i < 9600; ++i)    peakAfter = std::max (peakAfter, std::abs (out[(size_t) i]));

        EXPECT_GT (peakDuringFade, 0.1f);   // it fades, it does not stop at once
        // Exactly zero, as a finished ramp sits on its target.
        EXPECT_EQ (peakAfter, 0.0f);
    }

    {
        auto o = makeOscillator (2.0f, free);
        render (o, 4800);
        o.setOscillatorParameters (4.0f, 0.0f, 0.0f, 0.0f, free);

        for (int b = 0; b < 100; ++b)
        {
            render (o, 64);
            // Reading moves the ramp on by one sample, but a settled ramp just returns its target.
            // Any dip caused by the new rate would show as less than 1.
            ASSERT_EQ (o.levelRamp.getNextValue(), 1.0f) << "block " << b;
        }

        EXPECT_NEAR (o.rateIncrement, 4.0 / 48000.0, 1e-12);
    }
}

TEST (ModulationOscillator, InHostTimeModeALocateSnapsThePhaseAndAStoppedHostRunsFree)
{
    auto o = makeOscillator (1.5f, sineHostTime);
    // Ends at about 1.107 s, so the 10.3 s that follows cannot be taken for the next block.
    renderPlaying (o, 1.0, 20);

    // A locate to 10.3 s: the phase jumps to fmod (10.3 × 1.5, 1) and the ramps end.
    o.setOscillatorParameters (1.7f, 0.0f, 0.0f, 0.0f, sineHostTime);
    auto located = playingAt (10.3);
    std::vector<float> out (256);
    o.renderOscillator (&located, out.data(), 256);

    EXPECT_TRUE (o.jumped);
    EXPECT_FALSE (o.rateRamp.isMoving());
    // The new rate must count at once: 10.3 × 1.7 = 17.51, so the phase is 0.51. The first value
    // comes one step later.
    const double start = std::fmod (10.3 * 1.7, 1.0);
    EXPECT_NEAR (out[0], std::sin (2.0 * oscillatorPi * (start + 1.7 / 48000.0)), 1e-5);

    // Stopped: the host's time stands still, the phase goes on from where it is.
    auto stopped = playingAt (10.3 + 256 / 48000.0, false);
    const double before = o.phase;
    o.renderOscillator (&stopped, out.data(), 256);
    o.renderOscillator (&stopped, out.data(), 256);
    EXPECT_FALSE (o.jumped);
    // Adding 1 before fmod keeps the difference positive if the phase has wrapped. Two blocks
    // advance it by 512 × 1.7 / 48000 = 0.0181.
    EXPECT_NEAR (std::fmod (o.phase - before + 1.0, 1.0), std::fmod (512 * 1.7 / 48000.0, 1.0), 1e-9);
}

TEST (ModulationOscillator, ThePassagePlayedTwiceGivesTheSameModulation)
{
    auto o = makeOscillator (0.9f, sineHostTime);
    const auto first = renderPlaying (o, 2.0, 40);
    renderPlaying (o, 7.0, 13);                    // elsewhere in between
    // The first pass starts from a new oscillator and this one from a running one, so they agree
    // only if all state is taken from the host's time.
    const auto second = renderPlaying (o, 2.0, 40);

    float worst = 0.0f;

    for (size_t i = 0; i < first.size(); ++i)
        worst = std::max (worst, std::abs (first[i] - second[i]));

    EXPECT_LT (worst, 1e-6f);

    // Free running, the same passage does not come back the same: the control case.
    const auto free = ModulationOscillator::makeModeWord (ModulationOscillator::freeRunning, ModulationOscillator::sine);
    auto f = makeOscillator (0.9f, free);
    const auto freeFirst = renderPlaying (f, 2.0, 40);
    renderPlaying (f, 7.0, 13);
    const auto freeSecond = renderPlaying (f, 2.0, 40);
    // The two passes start 53 blocks apart: 13568 × 0.9 / 48000 is about a quarter of a cycle.
    // Value 5000 lies well past the starting ramps.
    EXPECT_GT (std::abs (freeFirst[5000] - freeSecond[5000]), 1e-3f);
}

TEST (ModulationOscillator, BadSettingsGiveFiniteValues)
{
    // Never prepared (sample rate 0), a negative rate, a mode past 2, tempo sync without beats.
    ModulationOscillator unprepared;
    unprepared.setOscillatorParameters (1.0f, 0.0f, 0.0f, 0.0f, sineHostTime);
    const auto silent = render (unprepared, 256);
    EXPECT_EQ (*std::max_element (silent.begin(), silent.end()), 0.0f);

    // The rate of -3 below is used with each of these.
    const juce::uint64 modes[] = { ModulationOscillator::makeModeWord (ModulationOscillator::hostTime, 0),
                                   ModulationOscillator::makeModeWord (9, 1),
                                   ModulationOscillator::makeModeWord (ModulationOscillator::hostTempo, 2) };

    for (auto mode : modes)
    {
        auto o = makeOscillator (-3.0f, mode);
        for (auto v : renderPlaying (o, 0.5, 20))
            ASSERT_TRUE (std::isfinite (v));
    }
}

//==============================================================================
TEST (GaussianNoise, DrawsAsThePolarMethodOnTheGeneratorAndIsStandardNormal)
{
    constexpr int count = 1000000;
    std::vector<float> values ((size_t) count);
    juce::Random random (12345);
    // The polar method makes values in pairs, so an odd count leaves one over. The second call
    // must start with a new pair for the script to agree.
    fillWithGaussianNoise (random, values.data(), 999);           // an odd block: its last pair half used
    fillWithGaussianNoise (random, values.data() + 999, count - 999);

    // Deleted when it goes out of scope, so it has to outlive the script's run.
    juce::TemporaryFile file (".raw");
    ASSERT_TRUE (file.getFile().replaceWithData (values.data(), values.size() * sizeof (float)));

    // Starts as a failure, so a run that never sets it does not pass.
    int exitCode = -1;
    // The script gets the same seed as the generator above, or its values could not match.
    const auto output = runProgram ({ "/usr/bin/python3",
                                      getTestSourceFolder().getChildFile ("effects/oracles/gaussian_noise.py").getFullPathName(),
                                      "12345", file.getFile().getFullPathName(), "998" }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    const auto numbers = juce::StringArray::fromTokens (output.trim(), " ", "");
    ASSERT_EQ (numbers.size(), 3) << output;
    EXPECT_LT (numbers[0].getDoubleValue(), 1e-6) << "the first values differ from the port";
    // The mean of a million standard normal values strays by about 0.001, so 0.005 leaves five
    // times that.
    EXPECT_NEAR (numbers[1].getDoubleValue(), 0.0, 0.005);
    EXPECT_NEAR (numbers[2].getDoubleValue(), 1.0, 0.005);
}

} // namespace fervaline_test
