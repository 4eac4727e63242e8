/*
 * Renders noise through the equaliser and compares the result with sox's filters, and checks the
 * rest against coefficient formulas, closed-form gains or a second processor. NoiseFixture holds
 * the noise both as a file and as a buffer, and its two level methods measure against that same
 * file, so expectClose can set their results side by side. setBand turns a band on while writing
 * its settings, so a test that wants the band off must write the state afterwards. The filter
 * tests set parameters before rendering, while the ramp test changes one between two blocks.
 */
#include "../support/fervaline_BandEffectTestSupport.h"

#include <effects/processors/fervaline_EqualiserAudioProcessor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // The temporary file lives as long as the fixture, because sox and the level measurement read
    // it by path. The buffer is read back from that file, so the equaliser gets the very samples
    // sox gets.
    struct NoiseFixture
    {
        juce::TemporaryFile noiseFile { ".wav" };
        juce::AudioBuffer<float> noise;

        NoiseFixture()
        {
            // EXPECT rather than ASSERT: a fatal assertion returns from its function, which gtest
            // does not allow in a constructor.
            EXPECT_TRUE (makeNoiseFile (noiseFile.getFile(), 5));
            noise = readWav (noiseFile.getFile());
        }

        /** The noise through sox's effects (the arguments after the output file). */
        BandLevels soxLevels (const juce::StringArray& effects)
        {
            juce::TemporaryFile out (".wav");
            // Output as 32-bit float keeps the reference free of the rounding a 16-bit file would
            // add to the measured difference.
            juce::StringArray args { noiseFile.getFile().getFullPathName(), "-b", "32", "-e", "floating-point", out.getFile().getFullPathName() };
            args.addArray (effects);
            EXPECT_TRUE (runSox (args));
            return measuredLevels (noiseFile.getFile(), out.getFile(), 0);
        }

        BandLevels equaliserLevels (EqualiserAudioProcessor& eq, int channel = 0)
        {
            juce::TemporaryFile out (".wav");
            renderThrough (eq, noise, out.getFile());
            return measuredLevels (noiseFile.getFile(), out.getFile(), channel);
        }
    };

    // Bands count from 0 here but from 1 in the parameter IDs: band 2 writes "band3State",
    // "band3Shape" and so on. Values are plain ones, such as 2000 for 2 kHz or -12 for a cut of 12
    // dB.
    void setBand (EqualiserAudioProcessor& eq, int band, int shape, float frequency, float q, float gain)
    {
        const auto b = juce::String (band + 1);
        auto set = [&] (const juce::String& role, float v) { ParameterBinding (eq.getParameterState(), "band" + b + role).setValue (v); };
        set ("State", 1);
        set ("Shape", (float) shape);
        set ("Frequency", frequency);
        set ("Q", q);
        set ("Gain", gain);
    }

    void expectClose (const BandLevels& ours, const BandLevels& reference, float tolerance, float floorDb = -60.0f)
    {
        int compared = 0, worstAt = 0;
        EXPECT_LT (largestDifference (ours, reference, floorDb, compared, &worstAt), tolerance) << "at " << worstAt << " Hz";
        // A largest difference taken over few or no bands would pass whatever the filters did, so
        // more than 20 must have been compared.
        EXPECT_GT (compared, 20);
    }
}

struct Equaliser  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (Equaliser, EachShapeAloneMatchesSoxOnWhiteNoise)
{
    NoiseFixture fixture;

    struct Row { const char* name; int shape; float f, q, gain; juce::StringArray sox; };
    // The sox arguments differ in order: bass and treble take the gain before the frequency,
    // equalizer takes it last. "-2" asks for the two-pole filter, and the suffix q makes the width
    // a Q. Rows whose sox effect has no gain argument use gain 0.
    const Row rows[] = {
        { "low pass 2 kHz", lowPassShape, 2000, 0.707f, 0, { "lowpass", "-2", "2000", "0.707q" } },
        { "low shelf 200 Hz +9", lowShelfShape, 200, 0.8f, 9, { "bass", "9", "200", "0.8q" } },
        { "peak 1 kHz -12", peakNotchShape, 1000, 2.0f, -12, { "equalizer", "1000", "2q", "-12" } },
        { "band pass 3 kHz", bandPassShape, 3000, 1.5f, 0, { "bandpass", "3000", "1.5q" } },
        { "band stop 500 Hz", bandStopShape, 500, 1.0f, 0, { "bandreject", "500", "1q" } },
        { "high shelf 6 kHz -6", highShelfShape, 6000, 0.7f, -6, { "treble", "-6", "6000", "0.7q" } },
        { "high pass 150 Hz", highPassShape, 150, 0.9f, 0, { "highpass", "-2", "150", "0.9q" } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new processor for each row, so neither filter memory nor a band set by the row before
        // is left in the result. The other bands keep their defaults and must add nothing for the
        // match to hold.
        EqualiserAudioProcessor eq;
        setBand (eq, 2, row.shape, row.f, row.q, row.gain);
        expectClose (fixture.equaliserLevels (eq), fixture.soxLevels (row.sox), 0.1f);
    }
}

TEST_F (Equaliser, SoloOfAPeakIsTheBandBetweenItsEdgesAtTheSoloGain)
{
    NoiseFixture fixture;
    EqualiserAudioProcessor eq;
    setBand (eq, 0, peakNotchShape, 1000, 1, 12);
    setBand (eq, 1, lowShelfShape, 100, 1, -20);   // not heard while a band is soloed
    setParameters (eq, { { "soloBand", 0 }, { "soloGain", -6 } });

    // For 1000 Hz at Q 1 the edges are 1000 / sqrt 2 = 707.1 Hz and 1000 * sqrt 2 = 1414.2 Hz, one
    // octave apart. The -6 dB is the solo gain; the peak's own +12 dB must not be heard.
    expectClose (fixture.equaliserLevels (eq),
                 fixture.soxLevels ({ "highpass", "-2", "707.1", "1q", "lowpass", "-2", "1414.2", "1q", "gain", "-6" }), 0.1f);

    const auto range = eq.getSoloDisplayRange();
    EXPECT_NEAR (range.first, 707.1f, 0.1f);
    EXPECT_NEAR (range.second, 1414.2f, 0.1f);
}

TEST_F (Equaliser, OneEdgeSolosPassTheirSide)
{
    NoiseFixture fixture;

    // Here passes and stops are frequencies in Hz at which the level is looked up, one on either
    // side of the 200 Hz edge.
    struct Row { const char* name; int shape; int passes, stops; };
    const Row rows[] = {
        { "high pass 200 Hz passes below", highPassShape, 50, 3000 },
        { "low shelf 200 Hz passes above", lowShelfShape, 3000, 50 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EqualiserAudioProcessor eq;
        setBand (eq, 3, row.shape, 200, 1, 6);
        setParameters (eq, { { "soloBand", 3 } });
        auto levels = fixture.equaliserLevels (eq);
        // Takes the first measured band at or above f. There has to be one, since the iterator is
        // dereferenced without a test for the end, so keep f below the highest band.
        auto near = [&] (int f) { return levels.lower_bound (f)->second; };
        EXPECT_GT (near (row.passes), -1.0f);
        // 50 Hz is two octaves below 200 Hz, where a two-pole edge is about 24 dB down, so -20 dB
        // leaves a little room.
        EXPECT_LT (near (row.stops), -20.0f);
    }
}

TEST_F (Equaliser, BandsRemovedOrOffLeaveTheInputTimesTheOutputGain)
{
    NoiseFixture fixture;

    for (float state : { 0.0f, 2.0f })
    {
        SCOPED_TRACE (state);
        EqualiserAudioProcessor eq;
        setBand (eq, 0, peakNotchShape, 1000, 1, 12);
        setBand (eq, 4, highPassShape, 5000, 1, 0);
        // Must come after setBand, which writes state 1. States 0 and 2 both have to take the band
        // out of the signal.
        setParameters (eq, { { "band1State", state }, { "band5State", state }, { "outputGain", -6 } });
        auto out = renderThrough (eq, fixture.noise, {});
        const auto g = std::pow (10.0f, -6.0f / 20.0f);
        float worst = 0.0f;

        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (0, i) - fixture.noise.getSample (0, i) * g));

        // The comparison starts at sample 0, so a gain set before rendering must hold from the
        // first sample: a ramp down from 0 dB would miss this limit at once.
        EXPECT_LT (worst, 1.0e-6f);
    }
}

TEST_F (Equaliser, FrequenciesAreDesignedInsideTenHertzAndHalfTheRate)
{
    struct Row { const char* name; double rate; float frequency; double designed; };
    // Frequencies below 10 Hz are raised to 10, and high ones are held to 0.999 of half the rate:
    // 5 kHz at a rate of 8 kHz becomes 4000 * 0.999 = 3996 Hz.
    const Row rows[] = {
        { "5 Hz at 48 kHz", 48000, 5, 10 },
        { "5 kHz at 8 kHz", 8000, 5000, 4000 * 0.999 },
        { "30 kHz at 44.1 kHz", 44100, 30000, 22050 * 0.999 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EqualiserAudioProcessor eq;
        setBand (eq, 0, lowPassShape, row.frequency, 1, 0);
        juce::AudioBuffer<float> b (2, 4000);
        b.clear();
        // One impulse on the left channel makes the output the filter's impulse response, so
        // silence there would mean that no filter ran.
        b.setSample (0, 0, 1.0f);
        eq.prepareToPlay (row.rate, 4000);
        juce::MidiBuffer midi;
        eq.processBlock (b, midi);

        const auto expected = makeLowPassCoefficients (row.rate, row.designed, 1.0);
        const auto used = eq.getBand (0).filters[0].getCoefficients();

        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ (used.coefficients[i], expected.coefficients[i]) << i;

        EXPECT_TRUE (allFinite (b));
        EXPECT_GT (b.getMagnitude (0, 0, 4000), 0.0f);   // designed, not refused
    }
}

TEST_F (Equaliser, ExtremeQNearNyquistStaysFinite)
{
    NoiseFixture fixture;

    for (auto shape : { lowPassShape, lowShelfShape, peakNotchShape, bandPassShape, bandStopShape, highShelfShape, highPassShape })
    {
        for (float q : { 0.025f, 40.0f })
        {
            SCOPED_TRACE (juce::String (shape) + " q " + juce::String (q));
            EqualiserAudioProcessor eq;
            setBand (eq, 0, shape, 23900, q, 30);
            auto out = renderThrough (eq, fixture.noise, {});
            EXPECT_TRUE (allFinite (out));
            // 30 dB is a factor of about 32 and a low pass of Q 40 peaks at about 40, so 100
            // leaves room for real boosts but catches an unstable filter. Finiteness is checked
            // apart because a maximum can pass over a NaN.
            EXPECT_LT (out.getMagnitude (0, 0, out.getNumSamples()), 100.0f);
        }
    }
}

TEST_F (Equaliser, OutputGainRampsOverTenMilliseconds)
{
    EqualiserAudioProcessor eq;
    // The gain has to change after a block has run: one set before rendering applies from the
    // first sample and would show no ramp.
    eq.prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> b (2, 1024);
    juce::MidiBuffer midi;
    b.clear();
    eq.processBlock (b, midi);   // settled at 0 dB

    setParameters (eq, { { "outputGain", 6 } });

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 1024);

    eq.processBlock (b, midi);
    const auto target = 0.5f * std::pow (10.0f, 0.3f);

    // Ten milliseconds at 48 kHz are 480 equal steps from 0.5 to about 0.9976. The first sample
    // has already taken one step, sample 239 is half way with 240 steps, and sample 479 arrives.
    EXPECT_NEAR (b.getSample (0, 0), 0.5f + (target - 0.5f) / 480.0f, 1.0e-5f);
    EXPECT_NEAR (b.getSample (0, 239), 0.5f + (target - 0.5f) * 240.0f / 480.0f, 1.0e-4f);
    EXPECT_LT (b.getSample (0, 478), target);
    EXPECT_NEAR (b.getSample (0, 479), target, 5.0e-5f);   // 480 float steps
    // Exact equality past the ramp: the gain must sit on the target itself, not on the sum of 480
    // rounded steps.
    EXPECT_EQ (b.getSample (1, 1000), target);
}

TEST_F (Equaliser, AMonoBlockIsEqualisedOnItsOneChannel)
{
    NoiseFixture fixture;
    EqualiserAudioProcessor stereo, mono;

    for (auto* eq : { &stereo, &mono })
        setBand (*eq, 0, peakNotchShape, 1000, 1, 12);

    auto layout = mono.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));

    auto a = renderThrough (stereo, fixture.noise, {});
    auto m = renderThrough (mono, fixture.noise, {});
    ASSERT_EQ (m.getNumChannels(), 1);

    // Compared bit for bit, at every 97th sample, so the mono path has to do the same arithmetic
    // as the left channel of the stereo path.
    for (int i = 0; i < m.getNumSamples(); i += 97)
        ASSERT_EQ (m.getSample (0, i), a.getSample (0, i)) << i;

    EXPECT_GT (mono.outputMeters[0].getLevel(), -60.0f);
}

TEST_F (Equaliser, AStateBlobWithAShapeOutOfRangeIsClamped)
{
    EqualiserAudioProcessor eq;
    auto tree = eq.getParameterState().copyState();
    // Writing into the copied tree goes round the parameter's own range, so the 9 really reaches
    // the blob. A second processor loads it, and there it must become 6.
    tree.getChildWithProperty ("id", "band1Shape").setProperty ("value", 9, nullptr);
    juce::MemoryOutputStream blob;
    tree.writeToStream (blob);

    EqualiserAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getDataSize());
    EXPECT_EQ (plainValueOf (restored, "band1Shape"), 6.0f);
}

TEST_F (Equaliser, TheCollectionDrawsWhatTheProcessorPlays)
{
    EqualiserAudioProcessor eq;
    setBand (eq, 1, highShelfShape, 4000, 0.7f, 8);
    EqualiserFilterCollection collection (eq);
    // The collection designs its own filters and needs the rate from here, as nothing is rendered
    // in this test.
    collection.setSampleRate (48000.0);
    auto filters = collection.getFilters (0, true);
    ASSERT_EQ (filters.size(), 1);

    const auto expected = makeEqualiserCoefficients (48000.0, 4000.0, 0.7f, 8.0f, highShelfShape);
    auto* biquad = dynamic_cast<BiquadFilter*> (filters[0]);
    ASSERT_NE (biquad, nullptr);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (biquad->getCoefficients().coefficients[i], expected.coefficients[i]);

    EXPECT_EQ (eq.getBandParameterIDs (1), juce::StringArray ({ "band2State", "band2Frequency", "band2Gain", "band2Q", "band2Shape" }));
    // Five IDs a band make 30 for six bands. Below, index 33 is the last parameter, and 34 gives
    // an empty string instead of failing.
    EXPECT_EQ (eq.getFilterParameterIDs().size(), 30);
    EXPECT_EQ (eq.getParameterIDText (33), juce::String ("analyserMode"));
    EXPECT_EQ (eq.getParameterIDText (34), juce::String());
}

} // namespace fervaline_test
