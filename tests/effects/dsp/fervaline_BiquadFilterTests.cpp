/*
 * Checks the biquad filter and the cookbook coefficient factories against outside references and
 * against sets simple enough to work out by hand. Noise goes through sox, scipy and the filter
 * with the same five numbers, so that test judges the recursion and not the design. The smoothing
 * tests use pure gains, where the output shows the ramp directly, and depend on the order of
 * setting the ramp length, setting coefficients and processing. The factories are compared with
 * tabled values, and sets that cannot filter must leave the previous one in force.
 */
#include "support/fervaline_TestSupport.h"
#include "../support/fervaline_EffectTestFiles.h"

#include <effects/dsp/fervaline_BiquadFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Writes the five values straight into the array in the order b0, b1, b2, a1, a2, with a0
    // taken as already divided out. A set of (0.25, 0, 0, 0, 0) is thus a plain gain of 0.25.
    juce::IIRCoefficients coefficients (float b0, float b1, float b2, float a1, float a2)
    {
        juce::IIRCoefficients c;
        float values[] = { b0, b1, b2, a1, a2 };
        std::copy (values, values + 5, c.coefficients);
        return c;
    }

    // Filters a copy of the input in place and leaves the filter's state advanced, so a comparison
    // from rest needs a fresh filter. The last block may be short: 220500 samples in blocks of 512
    // make 430 full blocks and one of 340.
    std::vector<float> processedInBlocks (BiquadFilter& f, const float* in, int n, int blockSize, bool smoothed)
    {
        std::vector<float> out (in, in + n);

        for (int i = 0; i < n; i += blockSize)
        {
            auto count = std::min (blockSize, n - i);
            smoothed ? f.processSmoothed (out.data() + i, count) : f.process (out.data() + i, count);
        }

        return out;
    }
}

//==============================================================================
TEST (BiquadFilter, WhiteNoiseMatchesSoxAndScipyWithinFloatPrecision)
{
    juce::TemporaryFile noiseFile (".wav"), soxFile (".wav"), scipyFile (".wav");
    // Floating-point files keep the references from being rounded to integer samples, which would
    // add to the differences measured below.
    ASSERT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point",
                           noiseFile.getFile().getFullPathName(), "synth", "5", "whitenoise", "vol", "0.25" }));
    auto noise = readWav (noiseFile.getFile());
    ASSERT_EQ (noise.getNumSamples(), 5 * 44100);

    struct Case { const char* name; juce::IIRCoefficients set; };
    const Case cases[] = {
        { "low-pass 1 kHz", makeLowPassCoefficients (44100.0, 1000.0, 0.7071) },
        { "band-pass 5 kHz q 4", makeBandPassCoefficients (44100.0, 5000.0, 4.0) },
        { "high-pass 60 Hz", makeHighPassCoefficients (44100.0, 60.0, 0.5) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* k = c.set.coefficients;
        juce::StringArray numbers;

        // The references get the filter's own float coefficients as text. Twelve decimals add an
        // error of at most 5e-13, well below float precision for these values.
        for (int i = 0; i < 5; ++i)
            numbers.add (juce::String ((double) k[i], 12));

        // sox takes a0 as a number of its own between the b and a values, hence the literal 1; the
        // scipy script is given just the five.
        ASSERT_TRUE (runSox ({ noiseFile.getFile().getFullPathName(), "-b", "32", "-e", "floating-point",
                               soxFile.getFile().getFullPathName(), "biquad",
                               numbers[0], numbers[1], numbers[2], "1", numbers[3], numbers[4] }));
        // Starts as a failure, so a value left untouched does not pass for success.
        int exitCode = -1;
        auto scipyOutput = runProgram ({ "/usr/bin/python3",
                                         getTestSourceFolder().getChildFile ("effects/oracles/biquad_lfilter.py").getFullPathName(),
                                         noiseFile.getFile().getFullPathName(), scipyFile.getFile().getFullPathName(),
                                         numbers[0], numbers[1], numbers[2], numbers[3], numbers[4] }, exitCode);
        ASSERT_EQ (exitCode, 0) << scipyOutput;   // a python without scipy fails here

        auto sox = readWav (soxFile.getFile());
        auto scipy = readWav (scipyFile.getFile());
        // The comparison walks raw pointers for a given count, so the lengths have to agree first.
        ASSERT_EQ (sox.getNumSamples(), noise.getNumSamples());
        ASSERT_EQ (scipy.getNumSamples(), noise.getNumSamples());

        BiquadFilter filter;
        filter.setCoefficients (c.set);
        auto ours = processedInBlocks (filter, noise.getReadPointer (0), noise.getNumSamples(), 512, false);

        // Rounding differs (sox runs in double, lfilter in its own order); poles near 1 magnify it.
        EXPECT_LT (largestDifference (ours.data(), scipy.getReadPointer (0), (int) ours.size()), 1.0e-4f);
        EXPECT_LT (largestDifference (ours.data(), sox.getReadPointer (0), (int) ours.size()), 1.0e-4f);

        // The control: a slightly different set is told apart.
        BiquadFilter detuned;
        // Scaling the b values alone makes the output one percent louder and leaves the poles
        // where they are. The difference must exceed 0.001, ten times what the real comparison
        // allows.
        detuned.setCoefficients (coefficients (k[0] * 1.01f, k[1] * 1.01f, k[2] * 1.01f, k[3], k[4]));
        auto off = processedInBlocks (detuned, noise.getReadPointer (0), noise.getNumSamples(), 512, false);
        EXPECT_GT (largestDifference (off.data(), scipy.getReadPointer (0), (int) off.size()), 1.0e-3f);
    }
}

TEST (BiquadFilter, NeverGivenCoefficientsItIsSilentAndTheFirstSetTakesEffectAtOnce)
{
    BiquadFilter filter;
    // Set before any coefficients, so a first set that was wrongly ramped would show in the first
    // 50 of the 64 samples.
    filter.smoothingLength = 50;
    std::vector<float> block (64, 0.5f);

    filter.processSmoothed (block.data(), (int) block.size());
    for (auto v : block)
        ASSERT_EQ (v, 0.0f);

    EXPECT_EQ (filter.getResponse (0.1), std::complex<double> (0.0, 0.0));

    filter.setCoefficients (coefficients (0.25f, 0.0f, 0.0f, 0.0f, 0.0f));
    // The silent pass has overwritten the block with zeros, so it needs new input. From the first
    // sample on, 2.0 * 0.25 must give 0.5.
    std::fill (block.begin(), block.end(), 2.0f);
    filter.processSmoothed (block.data(), (int) block.size());

    for (auto v : block)
        ASSERT_EQ (v, 0.5f);
}

TEST (BiquadFilter, ARampOf100OverBlocksOf64ReachesTheTargetAtSample100)
{
    BiquadFilter filter;
    filter.setCoefficients (coefficients (1.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    filter.smoothingLength = 100;
    // The first set was taken at once, so this second one is what starts the ramp from gain 1 to
    // gain 2.
    filter.setCoefficients (coefficients (2.0f, 0.0f, 0.0f, 0.0f, 0.0f));

    // With a pure gain as both sets, each output sample shows the gain in use.
    std::vector<float> ones (192, 1.0f);
    auto out = processedInBlocks (filter, ones.data(), (int) ones.size(), 64, true);

    // Sample 0 still has the old gain, sample 50 has 1.5 and sample 99 has 1.99. Sample 64 opens
    // the second block and must read 1.64, so the ramp's position has to carry over between calls.
    for (int n = 0; n < 100; ++n)
        ASSERT_NEAR (out[(size_t) n], 1.0f + (float) n / 100.0f, 1.0e-5f) << "sample " << n;

    // Exact equality: the ramp must end on the target itself, not on a sum of steps that lands
    // near it.
    for (int n = 100; n < (int) out.size(); ++n)
        ASSERT_EQ (out[(size_t) n], 2.0f) << "sample " << n;

    EXPECT_EQ (filter.smoothingSamplesLeft, 0);

    // A new set mid-ramp starts from where the ramp stands.
    filter.setCoefficients (coefficients (4.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    // 50 of 100 samples from gain 2 towards 4 bring the ramp to 3.
    std::vector<float> more (50, 1.0f);
    filter.processSmoothed (more.data(), 50);
    filter.setCoefficients (coefficients (0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    // The block holds output by now. With an input of 1 again, the next sample shows the gain the
    // new ramp starts from: 3, not the abandoned target 4 or the new target 0.
    more[0] = 1.0f;
    filter.processSmoothed (more.data(), 1);
    EXPECT_NEAR (more[0], 3.0f, 1.0e-5f);
}

TEST (BiquadFilter, ResponseIsTheRealMagnitudeOfTheTargetSet)
{
    BiquadFilter filter;
    auto set = makeLowPassCoefficients (48000.0, 1000.0, 0.7071067811865476);
    filter.setCoefficients (set);

    // A second-order Butterworth low-pass through the bilinear transform: |H| at the cutoff is
    // 1/sqrt(2) and at DC 1.
    auto atCutoff = filter.getResponse (1000.0 / 48000.0);
    // The response carries no phase, just the magnitude as a real number. Its argument is the
    // frequency as a fraction of the sample rate, so 0.5 below is half the rate, where the
    // bilinear transform puts the low-pass's zero.
    EXPECT_EQ (atCutoff.imag(), 0.0);
    EXPECT_NEAR (atCutoff.real(), 1.0 / std::sqrt (2.0), 1.0e-5);
    EXPECT_NEAR (getMagnitude (filter, 0.0), 1.0, 1.0e-5);
    EXPECT_NEAR (getMagnitude (filter, 0.5), 0.0, 1.0e-6);

    // A filter that does not override the response reports 1, as if it passed everything through.
    struct Plain : FilterBase { void process (float*, int) override {} } plain;
    EXPECT_EQ (plain.getResponse (0.2), std::complex<double> (1.0, 0.0));
}

//==============================================================================
TEST (CookbookCoefficients, FactoriesMatchTheCookbookAndClampQOnlyForBandPassAndStop)
{
    using Factory = juce::IIRCoefficients (*) (double, double, double);
    struct Case { const char* name; Factory make; double rate, frequency, q; double expected[5]; };

    // From the cookbook's formulas in double precision (a0 divided out).
    const Case cases[] = {
        { "low-pass",  makeLowPassCoefficients,  44100, 1000, 0.7071, { 0.00460399445, 0.00920798889, 0.00460399445, -1.79909484, 0.817510813 } },
        { "high-pass", makeHighPassCoefficients, 48000, 80, 0.5,      { 0.989609607, -1.97921921, 0.989609607, -1.97916495, 0.979273475 } },
        { "band-pass", makeBandPassCoefficients, 96000, 2000, 2,      { 0.0316003788, 0, -0.0316003788, -1.92022966, 0.936799242 } },
        { "band-stop", makeBandStopCoefficients, 44100, 10000, 0.3,   { 0.377511531, -0.109870363, 0.377511531, -0.109870363, -0.244976938 } },
        { "band-pass q 0", makeBandPassCoefficients, 44100, 1000, 0,  { 0.999859169, 0, -0.999859169, -0.000278807795, -0.999718338 } },
        { "band-stop q 5000", makeBandStopCoefficients, 44100, 1000, 5000, { 0.999929008, -1.9795944, 0.999929008, -1.9795944, 0.999858016 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto set = c.make (c.rate, c.frequency, c.q);

        // The relative part scales with the value and the absolute part covers expected zeros. For
        // 1.979 about 0.0002 is allowed, for the band-pass's b1 of 0 just 0.000002.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (set.coefficients[i], c.expected[i], 2.0e-6 + 1.0e-4 * std::abs (c.expected[i])) << "coefficient " << i;
    }

    auto same = [] (const juce::IIRCoefficients& a, const juce::IIRCoefficients& b)
    {
        return std::equal (a.coefficients, a.coefficients + 5, b.coefficients);
    };

    // The band filters hold q between 0.00001 and 1000, negative values included. At the lower
    // limit alpha is 0.142 / 0.00002, about 7100, which gives the table's b0 of 7100 / 7101 =
    // 0.99986. Low-pass and high-pass use q as given, so their sets differ.
    EXPECT_TRUE (same (makeBandPassCoefficients (44100, 1000, 0), makeBandPassCoefficients (44100, 1000, 0.00001)));
    EXPECT_TRUE (same (makeBandPassCoefficients (44100, 1000, -3), makeBandPassCoefficients (44100, 1000, 0.00001)));
    EXPECT_TRUE (same (makeBandStopCoefficients (44100, 1000, 5000), makeBandStopCoefficients (44100, 1000, 1000)));
    EXPECT_FALSE (same (makeLowPassCoefficients (44100, 1000, 5000), makeLowPassCoefficients (44100, 1000, 1000)));
    EXPECT_FALSE (same (makeHighPassCoefficients (44100, 1000, 0.00001), makeHighPassCoefficients (44100, 1000, 0.0001)));
}

TEST (CookbookCoefficients, SetsThatCannotFilterAreRefusedAndTheFilterKeepsItsOwn)
{
    struct Case { const char* name; juce::IIRCoefficients set; bool taken; };
    // For 30 kHz at 44.1 kHz the angle passes pi, its sine turns negative and alpha is about
    // -0.65. That makes a2 = 1.65 / 0.35, about 4.7, and a2 is the product of the poles. The last
    // row is extreme but stable and must be taken, so a filter that refused everything would fail.
    const Case cases[] = {
        { "sample rate 0",        makeLowPassCoefficients (0.0, 1000.0, 0.7), false },
        { "negative sample rate", makeLowPassCoefficients (-44100.0, 1000.0, 0.7), false },
        { "low-pass q 0",         makeLowPassCoefficients (44100.0, 1000.0, 0.0), false },
        { "low-pass q negative",  makeLowPassCoefficients (44100.0, 1000.0, -1.0), false },
        { "frequency NaN",        makeHighPassCoefficients (44100.0, std::nan (""), 0.7), false },
        { "above half the rate",  makeLowPassCoefficients (44100.0, 30000.0, 0.7), false },   // its poles leave the unit circle
        { "band-pass q 0",        makeBandPassCoefficients (44100.0, 1000.0, 0.0), true },
    };

    std::vector<float> noise (4096);
    // A fixed seed gives the same noise in each run.
    juce::Random random (7);
    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto good = makeLowPassCoefficients (44100.0, 2000.0, 0.7);
        BiquadFilter filter;
        filter.setCoefficients (good);
        filter.setCoefficients (c.set);

        auto kept = std::equal (good.coefficients, good.coefficients + 5, filter.getCoefficients().coefficients);
        // A refused set must leave the five numbers exactly as they were, while an accepted one
        // must replace them.
        EXPECT_EQ (kept, ! c.taken);

        auto out = processedInBlocks (filter, noise.data(), (int) noise.size(), 256, false);
        for (auto v : out)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 100.0f);

        // An empty vector may hand out a null pointer, so a block of length zero must not touch
        // its data.
        std::vector<float> empty;
        filter.process (empty.data(), 0);
        filter.processSmoothed (empty.data(), 0);
    }
}

} // namespace fervaline_test
