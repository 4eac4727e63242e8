/*
 * Tests the reverb from its delay lines up to the finished processor. The engine tests mostly
 * start from settledEngine, push impulses, noise or silence through processEngine, and then read
 * the engine's inner state or compare the output with expected samples. Two of them leave the
 * judging to outside scripts, which get the signal as a WAV file and answer in text. The processor
 * tests at the end cover parameter texts, programs, the editor's life, bus layouts and recovery
 * from a NaN. Parameter arrays follow the engine's index order throughout, so a change to that
 * order breaks almost every test here.
 */
#include "support/fervaline_TestSupport.h"
#include "../support/fervaline_EffectTestFiles.h"

#include <effects/processors/fervaline_ReverbAudioProcessorEditor.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Stereo noise from -0.5 up to 0.5. The fixed seed gives the same samples on each call, and
    // the right channel carries on the random sequence where the left ended, so the two sides
    // differ.
    juce::AudioBuffer<float> noise (int numSamples, int seed = 11)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> b (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, random.nextFloat() - 0.5f);

        return b;
    }

    /** Sets every normalised parameter of the engine (ReverbEngine's index order). */
    void setAll (ReverbEngine& e, std::array<float, 9> v)
    {
        for (int k = 0; k < 9; ++k)
            e.setParameter (k, v[(size_t) k]);
    }

    // Slot 0 is damping, 1 density, 2 bandwidth, 3 decay, 4 predelay, 5 size, 6 gain, 7 mix and 8
    // early/late. ASizeChangeClearsOnlyTheTank counts on the size being 0.5 here.
    const std::array<float, 9> defaults { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.15f, 0.75f };

    // Runs a stereo buffer through the engine in place, as input and output are the same pointers;
    // callers that need the dry signal must keep a copy. The last block may be short: 20000
    // samples in blocks of 333 make 60 full blocks and one of 20.
    void processEngine (ReverbEngine& e, juce::AudioBuffer<float>& b, int blockSize)
    {
        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            float* channels[] = { b.getWritePointer (0, start), b.getWritePointer (1, start) };
            e.process (channels, channels, n);
        }
    }

    /** A prepared engine at the rate, its ramps settled at the values by a first silent block and
        its filters by a second (they follow the ramps once a millisecond). */
    std::unique_ptr<ReverbEngine> settledEngine (double rate, std::array<float, 9> values)
    {
        auto e = std::make_unique<ReverbEngine>();
        setAll (*e, values);
        e->setSampleRate ((float) rate);
        e->reset();
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        processEngine (*e, silence, 512);
        processEngine (*e, silence, 512);
        return e;
    }

    // Adds up the whole buffer, not just the part within the line's current length, so a sum of
    // exactly 0 means that no old sample is left anywhere in it.
    double sumOfMagnitudes (const ReverbEngine::Line& line)
    {
        double sum = 0.0;

        for (auto v : line.buffer)
            sum += std::abs (v);

        return sum;
    }

    /** Every read position and write index of every line lies inside its buffer and length. */
    bool everyReadStaysInside (const ReverbEngine& e)
    {
        std::vector<const ReverbEngine::Line*> lines { &e.getPredelay(), &e.getEarlyLine (0), &e.getEarlyLine (1) };

        // Adds three lines for each of the four indices to the three above, 15 in all.
        for (int i = 0; i < 4; ++i)
            lines.insert (lines.end(), { &e.getDiffuser (i), &e.getTankAllpass (i), &e.getTankDelay (i) });

        for (auto* line : lines)
        {
            // The write index is held against the full buffer size, while the read positions below
            // are held against the line's own length.
            if (line->writeIndex < 0 || line->writeIndex >= ReverbEngine::maxLineLength)
                return false;

            // A line of length 0 still has to read somewhere, so position 0 is allowed for it.
            for (int k = 0; k < line->numReadPositions; ++k)
                if (line->readPosition[(size_t) k] < 0 || line->readPosition[(size_t) k] >= juce::jmax (1, line->length))
                    return false;
        }

        return true;
    }
}

//==============================================================================
TEST (Spanhall8Engine, LinesAndOffsetsHaveTheirLengthsAtFortyFourPointOneKilohertz)
{
    // Predelay and size are both at 1 here, which gives the longest predelay and the full size
    // factor.
    auto e = settledEngine (44100.0, { 0.0f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.15f, 0.75f });

    EXPECT_EQ (e->getDiffuser (0).length, 211);
    EXPECT_EQ (e->getDiffuser (1).length, 158);
    EXPECT_EQ (e->getDiffuser (2).length, 560);
    EXPECT_EQ (e->getDiffuser (3).length, 410);
    EXPECT_FLOAT_EQ (e->getDiffuser (0).gain, 0.75f);
    EXPECT_FLOAT_EQ (e->getDiffuser (3).gain, 0.625f);
    EXPECT_FLOAT_EQ (e->getSizeFactor(), 1.0f);
    // At size factor 1 this is 44100 * 0.15 = 6615 samples.
    EXPECT_EQ (e->getTankDelay (0).length, 6615);
    EXPECT_EQ (e->getEarlyLine (0).length, 3924);
    EXPECT_EQ (e->getEarlyLine (1).length, 3042);

    // Predelay 1 targets 200 ms.
    EXPECT_FLOAT_EQ (e->getSmoothedPredelaySamples(), 8820.0f);
    EXPECT_EQ (e->getPredelay().length, 8820);

    // No block is processed after this call: the new size has to reach the line lengths at once.
    // Size 0 still leaves a factor of 0.05, and 6615 * 0.05 = 330.75 is cut to 330 samples.
    e->setParameter (ReverbEngine::size, 0.0f);
    EXPECT_FLOAT_EQ (e->getSizeFactor(), 0.05f);
    EXPECT_EQ (e->getTankDelay (0).length, (int) (44100.0 * 0.15 * (double) 0.05f));
}

TEST (Spanhall8Engine, PredelayShiftsTheTankByItsSamplesAndZeroStillDelaysOne)
{
    // Tank only: the first sound of the late output moves by exactly the predelay's samples.
    auto firstSound = [] (float predelay)
    {
        // Mix and early/late are both at 1, which leaves only the tank in the output. The buffer
        // of 20000 samples has to hold the full predelay of 8820 as well as the tank's own delay
        // before its first sound.
        auto e = settledEngine (44100.0, { 0.0f, 0.5f, 1.0f, 0.5f, predelay, 0.5f, 1.0f, 1.0f, 1.0f });
        juce::AudioBuffer<float> impulse (2, 20000);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        processEngine (*e, impulse, 512);

        for (int i = 0; i < impulse.getNumSamples(); ++i)
            if (std::abs (impulse.getSample (0, i)) > 1.0e-12f || std::abs (impulse.getSample (1, i)) > 1.0e-12f)
                return i;

        // Reached only when the output stays silent; the assertion on atZero then fails.
        return -1;
    };

    const auto atZero = firstSound (0.0f);
    ASSERT_GT (atZero, 0);
    // Predelay 0 already costs one sample, so going to 8820 moves the sound by 8819 and not by
    // 8820.
    EXPECT_EQ (firstSound (1.0f) - atZero, 8820 - 1);

    // The line itself: a length of 0 or 1 delays by one sample.
    for (int length : { 0, 1 })
    {
        SCOPED_TRACE (length);
        ReverbEngine::Line line;
        line.setLength (length);
        line.clear();
        // Each call returns the sample handed in by the call before, so the 1 put in here comes
        // out on the second call and is gone by the third.
        EXPECT_EQ (line.delay (1.0f), 0.0f);
        EXPECT_EQ (line.delay (0.0f), 1.0f);
        EXPECT_EQ (line.delay (0.0f), 0.0f);
    }
}

TEST (Spanhall8Engine, EarlyReflectionsPeakAtTheirTapsInTheirRatios)
{
    // Early only, wet only: an impulse on the left comes back at E0's taps (length - offset) on the
    // left, scaled 0.6 : 0.4 : 0.3 : 0.3 : 0.1, and its last tap (offset 0) joins the line's own
    // output at the full length (1 + 0.1).
    auto e = settledEngine (44100.0, { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f });
    juce::AudioBuffer<float> impulse (2, 5000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    processEngine (*e, impulse, 512);

    juce::TemporaryFile file (".wav");
    ASSERT_TRUE (writeFloatWav (file.getFile(), impulse, 44100.0));

    struct Expected { int samples; double weight; };

    // Channel 1 expects the same left-hand impulse back, but at the other early line's length and
    // offsets.
    struct Case { int channel; int length; std::vector<double> offsetSeconds; };
    const Case cases[] = {
        { 0, 3924, { 0.0219, 0.0354, 0.0389, 0.0414, 0.0692 } },
        { 1, 3042, { 0.011, 0.0182, 0.0189, 0.0213, 0.0431 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        const double weights[] = { 0.6, 0.4, 0.3, 0.3, 0.1 };
        std::vector<Expected> expected;

        // For channel 0 the first tap lies at 3924 - (int) (44100 * 0.0219) = 3924 - 965 = 2959.
        // The product is cut to whole samples before it is subtracted.
        for (size_t k = 0; k < c.offsetSeconds.size(); ++k)
            expected.push_back ({ c.length - (int) (44100.0 * c.offsetSeconds[k]), weights[k] });

        expected.push_back ({ c.length, 1.1 });
        // The peaks are compared index by index further down, so the expected ones must be in
        // order of time. For channel 0 that gives 873, 2099, 2209, 2363, 2959 and 3924.
        std::sort (expected.begin(), expected.end(), [] (auto& a, auto& b) { return a.samples < b.samples; });

        // The six peaks of the taps (the direct part, at the very start, is no peak to scipy).
        int exitCode = -1;
        auto text = runOracle ("largest_peaks.py", { file.getFile().getFullPathName(), juce::String (c.channel), "6", "20" }, exitCode);
        ASSERT_EQ (exitCode, 0) << text;
        juce::Array<std::pair<int, double>> peaks;

        for (auto& line : juce::StringArray::fromLines (text.trim()))
        {
            auto parts = juce::StringArray::fromTokens (line, " ", "");

            // Leaves out anything the script reports within the first samples, where the direct
            // part of the signal sits.
            if (parts[0].getIntValue() > 10)
                peaks.add ({ parts[0].getIntValue(), parts[1].getDoubleValue() });
        }

        ASSERT_EQ (peaks.size(), 6) << text << " " << expected[0].samples;
        // Finds the tap with weight 0.6, the fifth in time on channel 0. Dividing by its height
        // cancels the overall level, so only the ratios between the taps are tested. The exact
        // comparison works because the weight comes from the same literal.
        const auto reference = std::find_if (expected.begin(), expected.end(), [] (auto& x) { return x.weight == 0.6; }) - expected.begin();
        const auto referenceHeight = peaks[(int) reference].second;

        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (juce::String (peaks[i].first) + " " + juce::String (peaks[i].second));
            const auto ratio = expected[(size_t) i].weight / 0.6;
            // Two samples of slack leave room for small fixed delays, such as the one sample that
            // a predelay of 0 still adds.
            EXPECT_NEAR (peaks[i].first, expected[(size_t) i].samples, 2);
            EXPECT_NEAR (peaks[i].second / referenceHeight, ratio, 0.05 * ratio);
        }
    }
}

TEST (Spanhall8Engine, MixZeroPassesTheInputExactlyOnceSettled)
{
    // Mix is 0 and gain is 1, while the other values are deliberately not at rest. Settling
    // matters: during the ramp some of the wet signal could still be mixed in, and the comparison
    // below allows no difference at all.
    auto e = settledEngine (48000.0, { 0.3f, 0.5f, 0.7f, 0.9f, 0.2f, 0.6f, 1.0f, 0.0f, 0.5f });
    auto input = noise (4096);
    juce::AudioBuffer<float> out;
    out.makeCopyOf (input);
    processEngine (*e, out, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << c << " " << i;

    // The control: a little mix is heard.
    e->setParameter (ReverbEngine::mix, 0.15f);
    out.makeCopyOf (input);
    processEngine (*e, out, 256);
    // Sample 4000 lies in the last of the 16 blocks, long after the mix ramp has finished in the
    // first.
    EXPECT_NE (out.getSample (0, 4000), input.getSample (0, 4000));
}

TEST (Spanhall8Engine, TheEndsOfDecayDampingAndBandwidthLandWhereTheyShould)
{
    // The frequencies run from 100 to 18500 Hz. Damping works backwards, so 1 gives 100 Hz, while
    // bandwidth 1 gives 18500 Hz. Decay runs from 0.005 to 0.005 + 0.7995 = 0.8045.
    struct Case { const char* name; std::array<float, 9> values; float decay, diffusion, bandwidthHz, dampingHz; };
    const Case cases[] = {
        { "decay 1, damping 1, bandwidth 0", { 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.5f }, 0.8045f, 0.5f, 100.0f, 100.0f },
        { "decay 0, damping 0, bandwidth 1", { 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.5f }, 0.005f, 0.25f, 18500.0f, 18500.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto e = settledEngine (44100.0, c.values);
        EXPECT_FLOAT_EQ (e->getSmoothedDecay(), c.decay);
        EXPECT_FLOAT_EQ (e->getDecayDiffusion(), c.diffusion);
        // Filters 0 and 1 follow the bandwidth, filters 2 and 3 the damping.
        EXPECT_FLOAT_EQ (e->getFilter (0).cutoff, c.bandwidthHz);
        EXPECT_FLOAT_EQ (e->getFilter (1).cutoff, c.bandwidthHz);
        EXPECT_FLOAT_EQ (e->getFilter (2).cutoff, c.dampingHz);
        EXPECT_FLOAT_EQ (e->getFilter (3).cutoff, c.dampingHz);
    }
}

TEST (Spanhall8Engine, ItsLowPassHasItsCornerWhereItsCutoffSays)
{
    // The filter as the engine runs it (four times per sample, damping 2: two equal poles, so the
    // corner is 6 dB down), on sox's white noise, judged by numpy's spectra.
    juce::TemporaryFile inFile (".wav"), outFile (".wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point",
                           inFile.getFile().getFullPathName(), "synth", "4", "whitenoise", "vol", "0.5" }));
    auto input = readWav (inFile.getFile());
    ASSERT_EQ (input.getNumSamples(), 4 * 44100);

    // At the top end four passes over a held input roll off on their own (3 dB down near 10 kHz
    // at 44.1 kHz, whatever lies above): there the band only has to stay open.
    struct Case { float cutoff; const char* drop; double low, high; };

    // The drop is the fall in dB that counts as the corner: 6.02 dB is half the amplitude, about
    // 3.01 dB from each of the two equal poles. It stays text because it goes to the script as an
    // argument.
    for (auto c : { Case { 100.0f, "6.02", 90.0, 110.0 }, Case { 1000.0f, "6.02", 900.0, 1100.0 }, Case { 18500.0f, "3", 8000.0, 22050.0 } })
    {
        SCOPED_TRACE (c.cutoff);
        // A new filter for each cutoff, so nothing stored from the previous case reaches this one.
        ReverbEngine::StateVariableFilter f;
        // Each call to process makes four passes, so the filter must be told four times the sample
        // rate for its cutoff to come out in true hertz.
        f.setRate (4.0f * 44100.0f);
        f.setCutoff (c.cutoff);
        juce::AudioBuffer<float> out (1, input.getNumSamples());

        for (int i = 0; i < input.getNumSamples(); ++i)
            out.setSample (0, i, f.process (input.getSample (0, i)));

        ASSERT_TRUE (writeFloatWav (outFile.getFile(), out, 44100.0));
        int exitCode = -1;
        auto text = runOracle ("corner_frequency.py", { inFile.getFile().getFullPathName(), outFile.getFile().getFullPathName(), c.drop },
                               exitCode);
        ASSERT_EQ (exitCode, 0) << text;
        const auto corner = text.trim().getDoubleValue();
        EXPECT_GE (corner, c.low) << text;
        EXPECT_LE (corner, c.high) << text;
        EXPECT_GT (corner, 0.0) << text;
    }
}

TEST (Spanhall8Engine, ABlockOfAnyLengthReachesItsRampTargetsOnItsLastSample)
{
    // A block of 1 has to jump straight to its targets, and 4097 is one more than a power of two,
    // so neither a very short nor an uneven length may stop short of them.
    for (int n : { 1, 7, 128, 4097 })
    {
        SCOPED_TRACE (n);
        ReverbEngine e;
        setAll (e, defaults);
        e.setSampleRate (44100.0f);
        e.reset();
        // Set after the reset, so the values are still targets when the block begins.
        // settledEngine would not do here, since it has already run the ramps out.
        setAll (e, { 0.25f, 0.75f, 0.4f, 0.9f, 0.6f, 0.5f, 1.0f, 0.8f, 0.3f });
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        processEngine (e, b, n);

        // The comparisons are exact: a ramp that only added up small steps could end a rounding
        // error away from its target.
        EXPECT_EQ (e.getSmoothedMix(), 0.8f);
        EXPECT_EQ (e.getSmoothedEarlyLate(), 0.3f);
        EXPECT_EQ (e.getSmoothedBandwidthHz(), 100.0f + 18400.0f * 0.4f);
        // Damping 0.25 is turned round to 0.75, which gives 13900 Hz. Density, on the line for it
        // below, is 0.75 as it stands.
        EXPECT_EQ (e.getSmoothedDampingHz(), 100.0f + 18400.0f * 0.75f);
        // 0.6 of 200 ms is 120 ms, or 5292 samples at 44.1 per millisecond.
        EXPECT_EQ (e.getSmoothedPredelaySamples(), 0.6f * 200.0f * 44.1f);
        EXPECT_EQ (e.getSmoothedDensity(), 0.005f + 0.7995f * 0.75f);
        EXPECT_EQ (e.getSmoothedDecay(), 0.005f + 0.7995f * 0.9f);

        // A second block of unchanged values stays there.
        processEngine (e, b, n);
        EXPECT_EQ (e.getSmoothedDecay(), 0.005f + 0.7995f * 0.9f);
    }
}

TEST (Spanhall8Engine, ASizeChangeClearsOnlyTheTank)
{
    auto e = settledEngine (44100.0, defaults);
    auto input = noise (8000);
    processEngine (*e, input, 512);
    // Both lines must hold sound first, or finding the tank empty later would prove nothing.
    ASSERT_GT (sumOfMagnitudes (e->getTankDelay (0)), 0.0);
    ASSERT_GT (sumOfMagnitudes (e->getEarlyLine (0)), 0.0);

    e->setParameter (ReverbEngine::size, 0.5f);   // the same size: nothing changes
    EXPECT_GT (sumOfMagnitudes (e->getTankDelay (0)), 0.0);

    // The tank has to be empty as soon as this returns, because no block is processed before the
    // sums are taken. The sound in the early lines, the last diffuser and the predelay must
    // survive it.
    e->setParameter (ReverbEngine::size, 0.6f);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sumOfMagnitudes (e->getTankDelay (i)), 0.0) << i;
        EXPECT_EQ (sumOfMagnitudes (e->getTankAllpass (i)), 0.0) << i;
    }

    EXPECT_GT (sumOfMagnitudes (e->getEarlyLine (0)), 0.0);
    EXPECT_GT (sumOfMagnitudes (e->getEarlyLine (1)), 0.0);
    EXPECT_GT (sumOfMagnitudes (e->getDiffuser (3)), 0.0);
    EXPECT_GT (sumOfMagnitudes (e->getPredelay()), 0.0);
}

TEST (Spanhall8Engine, EveryReadStaysInsideItsLineAtAnyRate)
{
    // The highest rate asks for the longest lines: 200 ms of predelay is 400000 samples at 2 MHz.
    // The lowest rate with size 0 asks for the shortest ones.
    for (double rate : { 8000.0, 44100.0, 768000.0, 2000000.0 })
    {
        SCOPED_TRACE (rate);

        for (float size : { 0.0f, 1.0f })
        {
            auto e = settledEngine (rate, { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, size, 1.0f, 1.0f, 0.5f });
            EXPECT_TRUE (everyReadStaysInside (*e));
            auto input = noise (20000);
            // Blocks of 333 samples don't divide the 20000 evenly, so the run ends on a short
            // block before the positions are checked again.
            processEngine (*e, input, 333);
            EXPECT_TRUE (everyReadStaysInside (*e));

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (input.getSample (0, i)) && std::isfinite (input.getSample (1, i)));
        }
    }
}

//==============================================================================
struct Spanhall8  : public ScratchAppDataTest {};

TEST_F (Spanhall8, HasItsParametersTextsAndPrograms)
{
    ReverbAudioProcessor reverb;
    EXPECT_EQ (reverb.getName(), "#FSpanhall8");
    ASSERT_EQ (reverb.getParameters().size(), 9);
    EXPECT_EQ (reverb.getParameterID (8), "earlylate");
    // An index past the last of the nine parameters gives an empty ID.
    EXPECT_EQ (reverb.getParameterID (9), "");

    auto* size = reverb.getParameters()[5];
    auto* gain = reverb.getParameters()[6];
    auto* mix = reverb.getParameters()[7];
    EXPECT_EQ (size->getText (size->getValue(), 100), "50%");
    EXPECT_EQ (mix->getText (mix->getValue(), 100), "15 %");

    struct Case { const char* text; float gain; };

    // Text is read as decibels, so "6" means 10^(6 / 20) = 1.9953 before the limit. "-120" would
    // be a gain of 0.000001, which the tolerance can't tell from 0.
    for (auto c : { Case { "-INF", 0.0f }, Case { "-INF dB", 0.0f }, Case { "-120", 0.0f }, Case { "6", 1.9953f }, Case { "0", 1.0f } })
    {
        SCOPED_TRACE (c.text);
        // The gain's range is 0 .. 1: "6" asks for more and the parameter holds it at 1.
        EXPECT_NEAR (gain->getValueForText (c.text), juce::jmin (1.0f, c.gain), 1.0e-4f);
    }

    // The names are compared exactly, including the space at the end of the first one.
    const char* names[] = { "Default Prog ", "Subtle", "Stadium", "Cupboard", "Dark", "Halves" };
    ASSERT_EQ (reverb.getNumPrograms(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (reverb.getProgramName (i), names[i]);

    reverb.setCurrentProgram (5);
    EXPECT_FLOAT_EQ (reverb.getParameterState().getRawParameterValue ("size")->load(), 1.0f) << "Halves' size 75 ends at the top";
    reverb.setCurrentProgram (4);
    EXPECT_FLOAT_EQ (reverb.getParameterState().getRawParameterValue ("damping")->load(), 0.9f);
}

TEST_F (Spanhall8, CreatesItsOwnEditorAndClosesIt)
{
    ReverbAudioProcessor reverb;
    // Declared after the processor, so the editor is destroyed first even when the assertion below
    // ends the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (reverb.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<ReverbAudioProcessorEditor*> (editor.get()), nullptr);
    editor.reset();
    // The processor must have forgotten the editor by now, not go on pointing at a deleted one.
    EXPECT_EQ (reverb.getActiveEditor(), nullptr);
}

TEST_F (Spanhall8, RefusesAnythingButStereoAndRecoversFromNaNOnPrepare)
{
    ReverbAudioProcessor reverb;
    EXPECT_FALSE (reverb.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    EXPECT_FALSE (reverb.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::mono() } }));
    EXPECT_TRUE (reverb.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } }));

    reverb.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    auto input = noise (256);
    block.makeCopyOf (input);
    // A single NaN is enough: once in a feedback path it would go round for good, unless preparing
    // again clears the engine's memory.
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    reverb.processBlock (block, midi);

    reverb.prepareToPlay (44100.0, 256);

    // 40 blocks of 256 are 10240 samples, well past the 3924 of the longer early line, so a NaN
    // left in there would have time to come out.
    for (int round = 0; round < 40; ++round)
    {
        // The block is refilled each round because processBlock overwrites it with its output.
        block.makeCopyOf (input);
        reverb.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << round << " " << c << " " << i;
    }

    // The meters heard the block.
    EXPECT_GT (reverb.getInputMeasurer (0).getLevel(), -20.0f);
    EXPECT_GT (reverb.getOutputMeasurer (1).getLevel(), -40.0f);
}

} // namespace fervaline_test
