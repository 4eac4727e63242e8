/*
 * Checks the Butterworth designs by their magnitude response, by the sound they make and by how
 * they move between settings. A filter is given a design, then a parameter record from which the
 * design works out its sections, and processing runs samples through those in place. Responses are
 * compared with a scipy script that receives the band edges, while the filter receives centre and
 * width. Later tests follow the glide of the smoothed designs, which advances with the samples
 * processed, and feed in settings out of range. Parameters have an effect only once a design is in
 * place.
 */
#include "support/fervaline_TestSupport.h"

#include <effects/dsp/fervaline_DspFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // Fills the first four slots and leaves the other four at zero. Frequency is slot 2, which the
    // glide tests read back. For a band-pass it is the arithmetic centre and width is the distance
    // between the edges in Hz, so 800 to 1250 becomes 1025 and 450.
    design::Parameters record (double rate, double order, double frequency, double width = 0.0)
    {
        return { rate, order, frequency, width, 0, 0, 0, 0 };
    }

    std::vector<float> sine (double frequency, double rate, int n, float amplitude = 1.0f)
    {
        std::vector<float> s ((size_t) n);

        for (int i = 0; i < n; ++i)
            s[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequency * i / rate);

        return s;
    }

    // Filters in place and carries the filter's state from block to block. The last block is cut
    // to what is left: 44100 samples in blocks of 333 end with one of 144.
    void processInBlocks (FilterBase& f, std::vector<float>& samples, int blockSize)
    {
        for (size_t i = 0; i < samples.size(); i += (size_t) blockSize)
            f.process (samples.data() + i, (int) std::min ((size_t) blockSize, samples.size() - i));
    }

    // The range excludes its end, which must not lie beyond the vector; an empty range gives 0.
    float peakOf (const std::vector<float>& s, size_t from, size_t to)
    {
        float peak = 0.0f;

        for (auto i = from; i < to; ++i)
            peak = std::max (peak, std::abs (s[i]));

        return peak;
    }

    // Largest jump between neighbouring samples, which exposes a click that a peak would miss. A
    // full-scale sine of 1000 Hz at 44100 has a largest step of about 2 * sin (pi * 1000 / 44100)
    // = 0.142. The start is raised to 1 because each step looks one sample back.
    float largestStep (const std::vector<float>& s, size_t from, size_t to)
    {
        float step = 0.0f;

        for (auto i = std::max<size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs (s[i] - s[i - 1]));

        return step;
    }

    /** scipy's magnitudes (dB) of the same Butterworth design at the frequencies. */
    std::map<double, double> scipyMagnitudes (const juce::StringArray& design, const std::vector<double>& frequencies)
    {
        juce::StringArray args { "/usr/bin/python3",
                                 getTestSourceFolder().getChildFile ("effects/oracles/butterworth_response.py").getFullPathName() };
        args.addArray (design);

        for (auto f : frequencies)
            args.add (juce::String (f, 9));

        int exitCode = -1;
        auto output = runProgram (args, exitCode);
        std::map<double, double> result;

        if (exitCode != 0)
        {
            // Does not end the test by itself, as the fatal assertions cannot be used in a
            // function that returns a value. The empty map then fails the caller's size check.
            ADD_FAILURE() << "the oracle failed (is python3-scipy installed?): " << output;
            return result;
        }

        // A line holds the frequency, a space and the level in dB. Blank lines are skipped because
        // they would add a false entry at 0 Hz.
        for (auto& line : juce::StringArray::fromLines (output))
            if (line.isNotEmpty())
                result[line.upToFirstOccurrenceOf (" ", false, false).getDoubleValue()]
                    = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();

        return result;
    }
}

//==============================================================================
TEST (ButterworthDesigns, ResponsesMatchScipyAndTheFilterSoundsThem)
{
    struct Case
    {
        const char* name;
        design::Shape shape;
        int maxOrder, order;
        double rate, low, high;   // the cutoff in low for low- and high-pass
        double probeFrequency;    // a pass-band sine, played through the filter
    };

    // The band-pass probes lie at or close to the geometric centre of their edges, as in sqrt (200
    // * 2000) = 632.46, well inside the pass band.
    const Case cases[] = {
        { "LP2 1 kHz at 44.1",          design::Shape::lowPass,  4,  2, 44100, 1000, 0, 300 },
        { "LP2 1 kHz at 96",            design::Shape::lowPass,  4,  2, 96000, 1000, 0, 300 },
        { "LP3 5 kHz at 44.1",          design::Shape::lowPass,  4,  3, 44100, 5000, 0, 1000 },
        { "HP4 80 Hz at 44.1",          design::Shape::highPass, 4,  4, 44100, 80, 0, 1000 },
        { "HP4 80 Hz at 96",            design::Shape::highPass, 4,  4, 96000, 80, 0, 1000 },
        { "BP4 800-1250 at 44.1",       design::Shape::bandPass, 10, 4, 44100, 800, 1250, 1000 },
        { "BP4 800-1250 at 96",         design::Shape::bandPass, 10, 4, 96000, 800, 1250, 1000 },
        { "BP3 200-2000 at 44.1",       design::Shape::bandPass, 10, 3, 44100, 200, 2000, 632.45553 },
        { "BP10 20-30 at 44.1",         design::Shape::bandPass, 10, 10, 44100, 20, 30, 24.494897 },
        { "BP10 20-30 at 96",           design::Shape::bandPass, 10, 10, 96000, 20, 30, 24.494897 },
        { "BP10 18-21.5 kHz at 44.1",   design::Shape::bandPass, 10, 10, 44100, 18000, 21500, 19672.5 },
        { "BP10 40-47 kHz at 96",       design::Shape::bandPass, 10, 10, 96000, 40000, 47000, 43358.9 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bandPass = c.shape == design::Shape::bandPass;
        // The edges are turned into centre and width here but go to the oracle unchanged, so an
        // error in how the design turns them back would show.
        auto params = bandPass ? record (c.rate, c.order, 0.5 * (c.low + c.high), c.high - c.low)
                               : record (c.rate, c.order, c.low);

        DspFilter filter;
        filter.setDesign (std::make_unique<design::FilterDesign> (c.shape, c.maxOrder));
        filter.setDesignParameters (params);
        // A band-pass needs one second-order section per order, since the transform doubles the
        // poles. The others need half as many, rounded up: order 3 takes 2.
        EXPECT_EQ (filter.getDesign()->getNumSections(), bandPass ? c.order : (c.order + 1) / 2);

        std::vector<double> grid;
        // Evenly spaced on a logarithmic scale from 5 Hz up to just below half the rate, 21829.5
        // Hz at 44100.
        for (int i = 0; i < 160; ++i)
            grid.push_back (5.0 * std::pow (0.495 * c.rate / 5.0, i / 159.0));

        // and closely around the edges, where a design goes wrong first
        auto top = std::min (0.495 * c.rate, 2.0 * std::max (c.low, c.high));
        // For 800 to 1250 Hz this runs from 400 to 2500 in steps of 26.25, with both ends left
        // out.
        for (int i = 1; i < 80; ++i)
            grid.push_back (0.5 * c.low + (top - 0.5 * c.low) * i / 80.0);

        juce::StringArray oracleDesign { bandPass ? "bandpass" : (c.shape == design::Shape::lowPass ? "lowpass" : "highpass"),
                                         juce::String (c.order), juce::String (c.rate), juce::String (c.low, 9) };
        if (bandPass)
            oracleDesign.add (juce::String (c.high, 9));

        auto expected = scipyMagnitudes (oracleDesign, grid);
        // The map is keyed by frequency, so this also requires that no two grid points coincide
        // once printed.
        ASSERT_EQ (expected.size(), grid.size());
        int compared = 0;

        for (auto [frequency, expectedDb] : expected)
        {
            // The floor keeps a response of exactly zero from turning into minus infinity.
            auto ourDb = 20.0 * std::log10 (std::max (1.0e-300, getMagnitude (filter, frequency / c.rate)));

            // Tight in the pass band and loose on the slope. Below -60 dB nothing is compared,
            // since tiny absolute differences become large ones in dB.
            if (expectedDb >= -3.0)
                EXPECT_NEAR (ourDb, expectedDb, 0.01) << frequency << " Hz";
            else if (expectedDb >= -60.0)
                EXPECT_NEAR (ourDb, expectedDb, 0.5) << frequency << " Hz";
            else
                continue;

            ++compared;
        }

        // Guards against a case that passes because nearly all its points were skipped.
        EXPECT_GT (compared, 5);

        // The sections run what the response says.
        auto n = (int) c.rate * 5;
        auto played = sine (c.probeFrequency, c.rate, n);
        processInBlocks (filter, played, 128);
        auto expectedPeak = getMagnitude (filter, c.probeFrequency / c.rate);
        // Measured over the last half second of five, when the start-up ringing of narrow bands
        // such as 20 to 30 Hz has had time to fade. 0.1 dB is about one percent of amplitude.
        EXPECT_NEAR (20.0 * std::log10 (peakOf (played, (size_t) n - (size_t) c.rate / 2, (size_t) n) / expectedPeak), 0.0, 0.1);
    }
}

TEST (ButterworthDesigns, TheOracleCatchesAWrongDesign)
{
    // A band-pass with its edges one percent off is told apart from scipy's.
    DspFilter filter;
    filter.setDesign (std::make_unique<design::FilterDesign> (design::Shape::bandPass, 10));
    // 808 to 1262.5 Hz, that is a centre of 1035.25 and a width of 454.5, while the oracle is
    // asked for 800 to 1250.
    filter.setDesignParameters (record (44100, 4, 0.5 * (808 + 1262.5), 1262.5 - 808));

    auto expected = scipyMagnitudes ({ "bandpass", "4", "44100", "800", "1250" }, { 800.0, 1250.0, 1600.0 });
    ASSERT_EQ (expected.size(), 3u);
    auto worst = 0.0;

    for (auto [frequency, expectedDb] : expected)
        worst = std::max (worst, std::abs (20.0 * std::log10 (getMagnitude (filter, frequency / 44100.0)) - expectedDb));

    // Ten times the 0.01 dB that the comparison above allows in the pass band.
    EXPECT_GT (worst, 0.1);
}

//==============================================================================
TEST (ButterworthDesigns, ASmoothedDesignTakesItsFirstSettingAtOnceAndGlidesLaterOnesLinearly)
{
    auto filter = createButterworthLowPass();
    // Points into the design the filter owns, so it is valid only while the filter keeps that
    // design.
    auto* smoothed = dynamic_cast<design::SmoothedFilterDesign*> (filter->getDesign());
    ASSERT_NE (smoothed, nullptr);

    filter->setDesignParameters (record (48000, 2, 500));
    // There is nothing to glide from yet, so the first setting applies in full.
    EXPECT_EQ (smoothed->getTransitionSamplesLeft(), 0);
    EXPECT_NEAR (getMagnitude (*filter, 500.0 / 48000.0), 1.0 / std::sqrt (2.0), 1.0e-9);

    filter->setDesignParameters (record (48000, 2, 1500));
    EXPECT_EQ (smoothed->getTransitionSamplesLeft(), 1024);

    std::vector<float> block (512, 0.0f);
    // The samples are silent because just their number matters: 512 of 1024 take 500 Hz half way
    // to 1500, which is 1000.
    filter->process (block.data(), 512);
    EXPECT_EQ (smoothed->getTransitionSamplesLeft(), 512);
    EXPECT_NEAR (smoothed->getCurrentParams()[2], 1000.0, 1.0e-9);   // half way, linearly

    // Retargeted mid-glide: from 1000 Hz, not from either end, over a whole transition again.
    filter->setDesignParameters (record (48000, 2, 3000));
    EXPECT_EQ (smoothed->getTransitionSamplesLeft(), 1024);
    // A quarter of the new glide: 1000 + 2000 * 256 / 1024 = 1500.
    filter->process (block.data(), 256);
    EXPECT_NEAR (smoothed->getCurrentParams()[2], 1500.0, 1.0e-9);

    filter->process (block.data(), 512);
    // 256 samples of the glide are left here, so it ends inside this block of 300. The count must
    // stop at 0 and the frequency exactly at 3000.
    filter->process (block.data(), 300);
    EXPECT_EQ (smoothed->getTransitionSamplesLeft(), 0);
    EXPECT_EQ (smoothed->getCurrentParams()[2], 3000.0);
    EXPECT_NEAR (getMagnitude (*filter, 3000.0 / 48000.0), 1.0 / std::sqrt (2.0), 1.0e-9);

    // The crossover's band-pass glides over 1000 samples.
    DspFilter band;
    band.setDesign (createSmoothedButterworthBandPass());
    band.setDesignParameters (record (44100, 4, 1000, 200));
    band.setDesignParameters (record (44100, 4, 2000, 200));
    EXPECT_EQ (dynamic_cast<design::SmoothedFilterDesign*> (band.getDesign())->getTransitionSamplesLeft(), 1000);
}

TEST (ButterworthDesigns, ASettingChangeMidSineGlidesWithoutAKick)
{
    constexpr double rate = 44100;
    // Has to be a multiple of 64, as the playing loop looks for the change at block starts only;
    // otherwise the setting would never change.
    constexpr size_t changeAt = 689 * 64;   // about a second in, at a block's start

    struct Case
    {
        const char* name;
        design::Shape shape;
        int maxOrder, transition;
        design::Parameters from, to;
        double sineFrequency;
        bool jumpKicks;   // the control: applied at once, the change kicks the sections
    };

    // The 1000 Hz sine is some 42 dB down behind the 300 Hz low-pass and passes the 6 kHz one
    // almost untouched, so the change is large. The band moves from 800-1250 to 1200-1875 Hz,
    // whose geometric centre is the 1500 Hz of its sine.
    const Case cases[] = {
        { "low-pass 300 Hz to 6 kHz",    design::Shape::lowPass, 4, 1024, record (rate, 4, 300), record (rate, 4, 6000), 1000, true },
        { "band-pass 1 to 1.5 kHz",      design::Shape::bandPass, 10, 1000, record (rate, 4, 1025, 450), record (rate, 4, 1537.5, 675), 1500, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Plays two seconds of sine through a filter of its own, so no state passes between runs.
        // With a change it starts at the old setting and switches at changeAt; without one it has
        // the new setting from the start and serves as the reference.
        auto run = [&] (std::unique_ptr<design::Filter> d, bool change)
        {
            DspFilter filter;
            filter.setDesign (std::move (d));
            filter.setDesignParameters (change ? c.from : c.to);
            auto played = sine (c.sineFrequency, rate, (int) rate * 2);

            for (size_t i = 0; i < played.size(); i += 64)
            {
                if (change && i == changeAt)
                    filter.setDesignParameters (c.to);

                filter.process (played.data() + i, (int) std::min<size_t> (64, played.size() - i));
            }

            return played;
        };

        // The steady largest step at the new setting.
        auto steady = run (std::make_unique<design::FilterDesign> (c.shape, c.maxOrder), false);
        // Skips the first second, so the filter's own start-up does not count as the steady step.
        auto steadyStep = largestStep (steady, changeAt, steady.size());
        ASSERT_GT (steadyStep, 0.1f);

        // A Butterworth's own overshoot and the direct-form states leave the glide a little
        // above the steady step (a design per sample gets no closer); a jump kicks far harder.
        auto glided = run (std::make_unique<design::SmoothedFilterDesign> (c.shape, c.maxOrder, c.transition), true);
        // Begins ten samples early so that the moment of change itself is inside the range.
        EXPECT_LE (largestStep (glided, changeAt - 10, glided.size()), steadyStep * 1.2f);
        // 4096 samples are about four times the longer transition. A glide that got stuck would
        // leave the sine weaker than in the steady run.
        EXPECT_GT (largestStep (glided, changeAt + 4096, glided.size()), steadyStep * 0.99f);   // it got there

        if (c.jumpKicks)
        {
            // The same change through a design without smoothing must exceed 1.8 times the steady
            // step. This shows that the 1.2 limit above can tell a kick from a glide.
            auto jumped = run (std::make_unique<design::FilterDesign> (c.shape, c.maxOrder), true);
            EXPECT_GT (largestStep (jumped, changeAt - 10, jumped.size()), steadyStep * 1.8f);
        }
    }
}

TEST (ButterworthDesigns, EqualParametersTwiceDesignOnce)
{
    ButterworthFilter filter;
    filter.setDesign (std::make_unique<design::FilterDesign> (design::Shape::highPass, 4));
    auto* plain = dynamic_cast<design::FilterDesign*> (filter.getDesign());

    filter.setDesignParameters (record (44100, 2, 100));
    filter.setDesignParameters (record (44100, 2, 100));
    // The second, equal record must not reach the design; changing the frequency by 1 Hz must.
    EXPECT_EQ (plain->getNumDesigns(), 1);
    filter.setDesignParameters (record (44100, 2, 101));
    EXPECT_EQ (plain->getNumDesigns(), 2);

    // So a repeated setting does not restart a glide; without the check it would.
    auto lowPass = createButterworthLowPass();
    DspFilter unchecked;
    unchecked.setDesign (std::make_unique<design::SmoothedFilterDesign> (design::Shape::lowPass, 4, 1024));
    std::vector<float> block (512, 0.0f);

    // Both filters go through the same steps: 500 Hz at once, a glide towards 900, half of it
    // played, then 900 again. The comparing filter ignores the repeat and has 512 samples left,
    // while the plain one starts over with 1024.
    for (DspFilter* f : { (DspFilter*) lowPass.get(), &unchecked })
    {
        f->setDesignParameters (record (44100, 2, 500));
        f->setDesignParameters (record (44100, 2, 900));
        f->process (block.data(), 512);
        f->setDesignParameters (record (44100, 2, 900));
    }

    EXPECT_EQ (dynamic_cast<design::SmoothedFilterDesign*> (lowPass->getDesign())->getTransitionSamplesLeft(), 512);
    EXPECT_EQ (dynamic_cast<design::SmoothedFilterDesign*> (unchecked.getDesign())->getTransitionSamplesLeft(), 1024);
}

TEST (ButterworthDesigns, KitFilterGainAndEmptyFilter)
{
    DspFilter empty;
    std::vector<float> block { 0.5f, -0.25f };
    empty.process (block.data(), 2);
    // Without a design the samples come through unchanged, although the response reported is 0.
    EXPECT_EQ (block, (std::vector<float> { 0.5f, -0.25f }));
    EXPECT_EQ (empty.getResponse (0.1), std::complex<double> (0.0, 0.0));
    empty.setDesignParameters (record (44100, 2, 1000));   // nothing to hand it to

    DspFilter halved;
    halved.setDesign (std::make_unique<design::FilterDesign> (design::Shape::lowPass, 4));
    halved.setDesignParameters (record (44100, 2, 1000));
    halved.gain = 0.5f;
    // The low-pass passes DC at 1, so what remains is the gain, which the response includes.
    EXPECT_NEAR (getMagnitude (halved, 0.0), 0.5, 1.0e-12);
}

//==============================================================================
TEST (ButterworthDesigns, BadSettingsGiveFiniteStableOutput)
{
    struct Case
    {
        const char* name;
        design::Shape shape;
        design::Parameters params;
        int sections;   // after the setting; 0: the design was refused (never designed, passes through)
    };

    // A band of n octaves about f is f * (2^(n/2) - 2^(-n/2)) wide. Here that is about 2.1e10 Hz,
    // far beyond the sample rate.
    const double hugeWidth = 20000.0 * (std::pow (2.0, 20.0) - std::pow (2.0, -20.0));   // 40 octaves about 20 kHz
    // Orders outside the design's range are limited, not refused: 9 with a maximum of 4 leaves 2
    // sections, band order 11 leaves 10, and order 0 still gives 1.
    const Case cases[] = {
        { "sample rate 0",         design::Shape::lowPass,  record (0, 2, 1000), 0 },
        { "negative sample rate",  design::Shape::bandPass, record (-44100, 4, 1000, 100), 0 },
        { "order 0",               design::Shape::lowPass,  record (44100, 0, 1000), 1 },
        { "order above maximum",   design::Shape::highPass, record (44100, 9, 1000), 2 },
        { "band order 11",         design::Shape::bandPass, record (44100, 11, 1000, 100), 10 },
        { "frequency NaN",         design::Shape::lowPass,  record (44100, 2, std::nan ("")), 0 },
        { "above half the rate",   design::Shape::lowPass,  record (44100, 4, 30000), 2 },
        { "high-pass above half",  design::Shape::highPass, record (44100, 4, 30000), 2 },
        { "centre 20 kHz, 40 oct", design::Shape::bandPass, record (44100, 10, 20000, hugeWidth), 10 },
        { "band above Nyquist",    design::Shape::bandPass, record (48000, 6, 30000, 2000), 6 },
        { "width 0",               design::Shape::bandPass, record (44100, 4, 1000, 0), 4 },
        { "negative width",        design::Shape::bandPass, record (44100, 4, 1000, -500), 4 },
        { "frequency 0",           design::Shape::highPass, record (44100, 2, 0), 1 },
    };

    std::vector<float> noise ((size_t) 44100);
    juce::Random random (3);
    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (auto smoothed : { false, true })
        {
            DspFilter filter;
            auto maxOrder = c.shape == design::Shape::bandPass ? 10 : 4;
            // The two designs are of different types, so one branch is converted to the common
            // base pointer for the conditional to have a type.
            filter.setDesign (smoothed ? std::unique_ptr<design::Filter> (std::make_unique<design::SmoothedFilterDesign> (c.shape, maxOrder, 1024))
                                       : std::make_unique<design::FilterDesign> (c.shape, maxOrder));
            filter.setDesignParameters (c.params);

            if (c.sections == 0)
                EXPECT_EQ (filter.getResponse (0.1), std::complex<double> (1.0, 0.0));
            else
                EXPECT_EQ (filter.getDesign()->getNumSections(), c.sections);

            auto out = noise;
            // 333 does not divide the length, so the run ends on a short block; a block of length
            // zero follows.
            processInBlocks (filter, out, 333);
            filter.process (out.data(), 0);

            for (auto v : out)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 20.0f);

            // Covers DC up to half the sample rate.
            for (int i = 0; i <= 50; ++i)
                ASSERT_TRUE (std::isfinite (getMagnitude (filter, i / 100.0)));

            // Silence after the noise dies away: the sections are stable.
            std::vector<float> silence ((size_t) 44100 * 4, 0.0f);
            // Goes through the same filter, so it starts with the state the noise left behind.
            // Four seconds later the last 512 samples must be below 0.001.
            processInBlocks (filter, silence, 512);
            EXPECT_LT (peakOf (silence, silence.size() - 512, silence.size()), 1.0e-3f);
        }
    }
}

} // namespace fervaline_test
