/*
 * Checks a three-band crossover by sending a signal through it and measuring what comes out on
 * each band's output. The filter tests write noise to a file, render the same noise through the
 * processor and compare levels per frequency with scipy's filter run on that file. Other tests
 * compare samples directly, or drive processBlock by hand where block borders and bad samples
 * matter. In the stereo layout band b, counted from zero, occupies channels 2b and 2b + 1, and the
 * tests pick their channels by that rule.
 */
#include "../support/fervaline_BandEffectTestSupport.h"

#include <effects/processors/fervaline_CrossoverAudioProcessor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Owns the noise both as a file and as samples. The buffer is read back from the file, so the
    // processor and scipy start from the same data. Keep the fixture alive while levels are
    // measured, because its temporary file is deleted with it.
    struct NoiseFixture
    {
        juce::TemporaryFile noiseFile { ".wav" };
        juce::AudioBuffer<float> noise;

        explicit NoiseFixture (int seconds = 10)
        {
            // ASSERT_TRUE would not compile in a constructor, so a failure here is recorded and
            // the test carries on.
            EXPECT_TRUE (makeNoiseFile (noiseFile.getFile(), seconds));
            noise = readWav (noiseFile.getFile());
        }

        /** scipy's band-pass of the order with the band's edges f / sqrt (w), f * sqrt (w), w = 2^(1/q). */
        BandLevels scipyLevels (int order, double f, double q)
        {
            // For f = 1000 and q = 1, w is 2 and the edges are about 707.1 and 1414.2 Hz, one
            // octave apart. A smaller q widens the band: 0.7 gives about 609.5 to 1640.7 Hz.
            const auto w = std::pow (2.0, 1.0 / q);
            return bandLevels ({ "butter", noiseFile.getFile().getFullPathName(), juce::String (order),
                                 juce::String (f / std::sqrt (w), 9), juce::String (f * std::sqrt (w), 9) });
        }
    };

    struct Rendered
    {
        // Must be declared before outputs: members are initialised in declaration order, and
        // rendering into outputs already needs this file's path.
        juce::TemporaryFile file { ".wav" };
        juce::AudioBuffer<float> outputs;

        Rendered (CrossoverAudioProcessor& x, NoiseFixture& noise) : outputs (renderThrough (x, noise.noise, file.getFile())) {}
    };

    void expectClose (const BandLevels& ours, const BandLevels& reference)
    {
        // The failure message is built only after the call has filled worstAt, so it names the
        // frequency that differed most.
        int compared = 0, worstAt = 0;
        EXPECT_LT (largestDifference (ours, reference, -40.0f, compared, &worstAt), 0.1f) << "at " << worstAt << " Hz, "
            << reference.at (worstAt) << " dB";
        // A small largest difference proves little if hardly any frequencies were compared, so
        // more than 10 are required.
        EXPECT_GT (compared, 10);
    }

    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);

        for (int b = 0; b < 3; ++b)
            l.outputBuses.add (out);

        return l;
    }
}

struct Crossover  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (Crossover, TheDefaultProgramSplitsIntoScipysBandPasses)
{
    NoiseFixture noise;
    CrossoverAudioProcessor x;
    ASSERT_EQ (x.getTotalNumOutputChannels(), 6);
    Rendered r (x, noise);

    const double centres[] = { 200, 1000, 5000 };

    for (int b = 0; b < 3; ++b)
    {
        SCOPED_TRACE ("band " + juce::String (b + 1));
        auto reference = noise.scipyLevels (4, centres[b], 1.0);

        // Both channels of the pair are held to one reference; band 2 (b = 1) is read from
        // channels 2 and 3.
        for (int c : { 2 * b, 2 * b + 1 })
            expectClose (measuredLevels (noise.noiseFile.getFile(), r.file.getFile(), c), reference);
    }
}

TEST_F (Crossover, EveryOrderIsScipysOrder)
{
    NoiseFixture noise;

    for (int order : { 2, 3, 6, 10 })
    {
        SCOPED_TRACE (order);
        // A new processor for each order, so no filter state or setting carries over from the one
        // before.
        CrossoverAudioProcessor x;
        setParameters (x, { { "band2Slope", (float) order }, { "band2Q", 0.7f } });
        Rendered r (x, noise);
        expectClose (measuredLevels (noise.noiseFile.getFile(), r.file.getFile(), 2), noise.scipyLevels (order, 1000, 0.7));
    }
}

TEST_F (Crossover, ABandThatIsNotOnPassesItsCopyOfTheInput)
{
    NoiseFixture noise (1);

    struct Row { const char* name; std::initializer_list<std::pair<const char*, float>> settings; int channel; };
    // Each row reads one channel of the band it changes. The -30 dB row would come out at about
    // 0.03 of the input if the gain still applied, far outside the tolerance.
    const Row rows[] = {
        { "band 1 off", { { "band1State", 2 } }, 0 },
        { "band 3 removed", { { "band3State", 0 } }, 5 },
        { "band 2 off keeps no gain", { { "band2Gain", -30 }, { "band2State", 2 } }, 2 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CrossoverAudioProcessor x;
        setParameters (x, row.settings);
        auto out = renderThrough (x, noise.noise, {});
        float worst = 0.0f;

        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (row.channel, i) - noise.noise.getSample (0, i)));

        EXPECT_LT (worst, 1.0e-6f);   // an output gain of 0 dB is held as about 1 + 1e-7
    }

    // The control: a band that is on does filter.
    CrossoverAudioProcessor x;
    auto out = renderThrough (x, noise.noise, {});
    EXPECT_LT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.5f * noise.noise.getRMSLevel (0, 0, out.getNumSamples()));
}

TEST_F (Crossover, BandGainsScaleTheBandsOutput)
{
    NoiseFixture noise (1);
    CrossoverAudioProcessor plain, boosted;
    setParameters (boosted, { { "band2Gain", 12 }, { "outputGain", -6 } });
    auto a = renderThrough (plain, noise.noise, {});
    auto b = renderThrough (boosted, noise.noise, {});
    // Band 2 gets 12 - 6 = +6 dB, a factor of about 1.995. Band 1 gets only the output gain of -6
    // dB, which is why it is divided by the same g below.
    const auto g = std::pow (10.0f, 6.0f / 20.0f);

    for (int i = 0; i < a.getNumSamples(); i += 37)
    {
        // ASSERT stops at the first wrong sample instead of reporting hundreds.
        ASSERT_NEAR (b.getSample (2, i), a.getSample (2, i) * g, 1.0e-5f) << i;
        ASSERT_NEAR (b.getSample (0, i), a.getSample (0, i) / g, 1.0e-5f) << i;
    }
}

TEST_F (Crossover, ExtremeBandsStayFiniteAndBounded)
{
    NoiseFixture noise (1);
    const auto inputPeak = noise.noise.getMagnitude (0, 0, noise.noise.getNumSamples());

    struct Row { const char* name; double rate; std::initializer_list<std::pair<const char*, float>> settings; };
    // By the edge formula the first row spans about 0.02 Hz to 2e10 Hz, the second reaches 112 kHz
    // against a Nyquist of 4 kHz, and the third is only about 0.17 Hz wide.
    const Row rows[] = {
        { "q 0.025 at 20 kHz", 48000, { { "band3Frequency", 20000 }, { "band3Q", 0.025f }, { "band3Slope", 10 } } },
        { "width past Nyquist at 8 kHz", 8000, { { "band2Frequency", 3500 }, { "band2Q", 0.1f }, { "band3Frequency", 30000 } } },
        { "q 40 at 10 Hz", 48000, { { "band1Frequency", 10 }, { "band1Q", 40 }, { "band1Slope", 10 } } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CrossoverAudioProcessor x;
        setParameters (x, row.settings);
        juce::AudioBuffer<float> b (6, noise.noise.getNumSamples());
        // A new AudioBuffer's samples are not initialised, so channels 2 to 5 would otherwise hold
        // garbage.
        b.clear();
        b.copyFrom (0, 0, noise.noise, 0, 0, b.getNumSamples());
        b.copyFrom (1, 0, noise.noise, 0, 0, b.getNumSamples());
        x.prepareToPlay (row.rate, 128);
        processInBlocks (x, b, 128);
        // Checked apart from the peak, since a NaN can slip through comparisons.
        EXPECT_TRUE (allFinite (b));
        EXPECT_LE (b.getMagnitude (0, b.getNumSamples()), 4.0f * inputPeak);
    }
}

TEST_F (Crossover, AMonoInputGivesOneChannelPerBand)
{
    NoiseFixture noise (1);
    CrossoverAudioProcessor stereo, mono;
    ASSERT_TRUE (mono.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    ASSERT_EQ (mono.getTotalNumOutputChannels(), 3);

    auto s = renderThrough (stereo, noise.noise, {});
    auto m = renderThrough (mono, noise.noise, {});

    // Mono has one channel per band, so band 3 is channel 2 here and channel 4 in stereo. Equality
    // is exact: the layout may not change even the last bit.
    for (int band = 0; band < 3; ++band)
        for (int i = 0; i < m.getNumSamples(); i += 101)
            ASSERT_EQ (m.getSample (band, i), s.getSample (2 * band, i)) << band << " " << i;
}

TEST_F (Crossover, LayoutsFollowTheInputsWidth)
{
    CrossoverAudioProcessor x;
    using Set = juce::AudioChannelSet;

    EXPECT_TRUE (x.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (x.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (x.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (x.checkBusesLayoutSupported (layoutOf (Set::createLCR(), Set::createLCR())));

    juce::AudioProcessor::BusesLayout twoToFour;
    twoToFour.inputBuses.add (Set::stereo());
    twoToFour.outputBuses.add (Set::stereo());
    twoToFour.outputBuses.add (Set::stereo());
    // The widths match here; what is refused is two output buses instead of three.
    EXPECT_FALSE (x.checkBusesLayoutSupported (twoToFour));

    EXPECT_EQ (x.getBus (false, 2)->getName(), juce::String ("Band 3"));
}

TEST_F (Crossover, ThePostSpectrumFollowsTheAnalysedBandFromTheNextBlock)
{
    struct Spy  : public BufferGenerator::Listener
    {
        float total = 0.0f;
        int frames = 0;
        void spectrumReady (const float* m, int n, double) override
        {
            // Starts again with each frame, so total describes the latest spectrum alone.
            total = 0.0f;

            for (int i = 0; i < n; ++i)
                total += m[i];

            ++frames;
        }
    } spy;

    // A 200 Hz sine: band 1 passes it, band 3 (about 5 kHz, order 4) leaves almost nothing.
    CrossoverAudioProcessor x;
    x.postAnalyser.addListener (&spy);
    x.prepareToPlay (48000.0, 2048);

    juce::AudioBuffer<float> b (6, 2048);
    juce::MidiBuffer midi;
    // Runs on across blocks. A 200 Hz period is 240 samples and 2048 is no multiple of it, so
    // restarting at zero would put a jump at each border, whose wide spectrum would leak into band
    // 3.
    int phase = 0;

    auto run = [&]
    {
        // The block is processed in place, so the previous run's band outputs are still in it.
        b.clear();

        for (int i = 0; i < 2048; ++i, ++phase)
        {
            const auto v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * phase / 48000.0);
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }

        x.processBlock (b, midi);
    };

    // The second frame replaces the first, which contains the filter's response to the sine's
    // sudden start.
    run();
    run();
    EXPECT_EQ (spy.frames, 2);
    const auto band1 = spy.total;

    x.analysedBand = 2;
    run();
    EXPECT_EQ (spy.frames, 3);
    EXPECT_LT (spy.total, band1 * 0.01f);

    // With -1 no band is analysed, so the frame count must stay at 3.
    x.analysedBand = -1;
    run();
    EXPECT_EQ (spy.frames, 3);
    x.postAnalyser.removeListener (&spy);
}

TEST_F (Crossover, BadInput)
{
    CrossoverAudioProcessor x;
    juce::MidiBuffer midi;

    // Slopes outside 2..10 in a state blob are held to the range.
    for (auto [stored, held] : { std::pair { 0.0f, 2.0f }, std::pair { 11.0f, 10.0f } })
    {
        // Edits a deep copy, so the live parameters change only when setStateInformation loads the
        // blob.
        auto tree = x.getParameterState().copyState();
        tree.getChildWithProperty ("id", "band1Slope").setProperty ("value", stored, nullptr);
        juce::MemoryOutputStream blob;
        tree.writeToStream (blob);
        x.setStateInformation (blob.getData(), (int) blob.getDataSize());
        EXPECT_EQ (plainValueOf (x, "band1Slope"), held);
    }

    // A NaN block leaves no NaN behind; a block of no samples does nothing.
    x.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (6, 256);
    b.clear();

    for (int i = 0; i < 256; ++i)
        b.setSample (0, i, std::numeric_limits<float>::quiet_NaN());

    // This block's own output is not examined. The concern is the filters' feedback, where one NaN
    // would otherwise persist into the later blocks.
    x.processBlock (b, midi);

    juce::AudioBuffer<float> empty (6, 0);
    x.processBlock (empty, midi);

    for (int block = 0; block < 4; ++block)
    {
        // Removes the last block's output, so a NaN found below can come only from the processor's
        // state.
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        x.processBlock (b, midi);
        EXPECT_TRUE (allFinite (b)) << block;
    }
}

TEST_F (Crossover, DesignsFollowTheBandsFrequencyAndQ)
{
    const auto r = makeCrossoverDesign (48000.0, 1000.0, 1.0, 4);
    // Element 2 is the midpoint of the edges, about 1060.7 Hz and not the 1000 Hz asked for;
    // element 3 is their distance, about 707.1 Hz.
    EXPECT_NEAR (r[2], (1000.0 / std::sqrt (2.0) + 1000.0 * std::sqrt (2.0)) / 2.0, 1.0e-9);
    EXPECT_NEAR (r[3], 1000.0 * std::sqrt (2.0) - 1000.0 / std::sqrt (2.0), 1.0e-9);
    // Unbounded, the midpoint would be about 1e10 Hz; it is held to half the sample rate.
    EXPECT_EQ (makeCrossoverDesign (48000.0, 20000.0, 0.025, 4)[2], 24000.0);   // a 40-octave span
    // The lower bound: a band at 3 Hz is held to 10 Hz.
    EXPECT_EQ (makeCrossoverDesign (48000.0, 3.0, 40.0, 4)[2], 10.0);

    EXPECT_EQ (getCrossoverSlopeNames(), juce::StringArray ({ "12dB/Octave", "24dB/Octave", "36dB/Octave", "48dB/Octave", "60dB/Octave" }));

    CrossoverAudioProcessor x;
    EXPECT_EQ (plainValueOf (x, "band2Slope"), 4.0f);   // the programs' order, not the parameter's default 3
    EXPECT_EQ (x.getBandParameterIDs (2).size(), 6);
    // Pins the parameter's index, so inserting another before it fails here.
    EXPECT_EQ (x.getParameterIDText (19), juce::String ("analyserMode"));
}

} // namespace fervaline_test
