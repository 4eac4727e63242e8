/*
 * Drives the compressor through its processor interface and checks delay, bus layouts, sidechain
 * triggering, monitoring, filtering and its response to bad input. A typical test sets parameters,
 * calls prepareToPlay, lets the start-up ramps pass and then feeds known samples. Buffers are
 * processed in place, so a test reads the result from the buffer it filled. Main channels come
 * first and the sidechain channel last, which makes channel 2 the sidechain with a stereo main and
 * channel 1 with a mono main.
 */
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/processors/fervaline_CompressorAudioProcessor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // The output bus repeats the main set, so a layout built here cannot have differing main input
    // and output. A test that needs such a mismatch has to overwrite the output bus afterwards.
    Layout layoutOf (juce::AudioChannelSet main, juce::AudioChannelSet sidechain)
    {
        Layout l;
        l.inputBuses.add (main);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (main);
        return l;
    }

    /** Silence first, so that the first block's ramps from nothing are over. */
    void warmUp (juce::AudioProcessor& p, int numChannels, double rate)
    {
        // 0.05 s is 2400 samples at 48 kHz, five times the 480-sample delay. The channel count has
        // to cover the sidechain as well: 3 for a stereo main with a mono sidechain.
        juce::AudioBuffer<float> silence (numChannels, (int) (rate * 0.05));
        silence.clear();
        processInBlocks (p, silence, 256);
    }
}

struct Compressor  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (Compressor, AnImpulseComesOutTenMillisecondsLateWhateverTheLookahead)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (float lookahead : { 0.0f, 5.0f, 10.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, lookahead " + juce::String (lookahead));
            CompressorAudioProcessor c;
            // A ratio of 1 gives no gain reduction, so the impulse is only delayed and its
            // position can be compared exactly.
            setParameters (c, { { "lookahead", lookahead }, { "ratio", 1.0f } });
            c.prepareToPlay (rate, 256);
            // Gives 441, 480 and 960 samples for the three rates. The lookahead is left out on
            // purpose: the reported latency has to be the same for 0, 5 and 10.
            const auto latency = (int) (0.01 * rate);
            EXPECT_EQ (c.getLatencySamples(), latency);
            warmUp (c, 3, rate);

            // Long enough for the latest case: at 96 kHz the impulse comes out at 100 + 960 =
            // 1060.
            juce::AudioBuffer<float> b (3, 4096);
            b.clear();
            b.setSample (0, 100, 0.5f);
            b.setSample (1, 100, 0.5f);
            processInBlocks (c, b, 256);
            EXPECT_EQ (firstAboveHalf (b, 0), 100 + latency);
            EXPECT_EQ (firstAboveHalf (b, 1), 100 + latency);
        }
    }
}

TEST_F (Compressor, BusLayoutsKeepMainInAndOutAlikeAndTheSidechainMono)
{
    using S = juce::AudioChannelSet;
    struct Case { const char* name; Layout layout; bool supported; };
    const Case cases[] = {
        { "mono, mono sidechain", layoutOf (S::mono(), S::mono()), true },
        { "stereo, mono sidechain (3 in)", layoutOf (S::stereo(), S::mono()), true },
        { "stereo, sidechain disabled", layoutOf (S::stereo(), S::disabled()), true },
        { "mono, sidechain disabled", layoutOf (S::mono(), S::disabled()), true },
        { "5.1", layoutOf (S::create5point1(), S::mono()), false },
        { "stereo, stereo sidechain", layoutOf (S::stereo(), S::stereo()), false },
    };

    CompressorAudioProcessor c;
    // Checks the default layout, before any is set: a stereo main plus a mono sidechain in, stereo
    // out.
    EXPECT_EQ (c.getTotalNumInputChannels(), 3);
    EXPECT_EQ (c.getTotalNumOutputChannels(), 2);

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        EXPECT_EQ (c.checkBusesLayoutSupported (k.layout), k.supported);
    }

    auto mismatched = layoutOf (S::stereo(), S::mono());
    mismatched.outputBuses.getReference (0) = S::mono();
    EXPECT_FALSE (c.checkBusesLayoutSupported (mismatched));
}

TEST_F (Compressor, AStereoMainWithoutSidechainKeepsItsRightChannelInStep)
{
    CompressorAudioProcessor c;
    // Fatal on failure, because the two-channel buffers below only fit if this layout was
    // accepted.
    ASSERT_TRUE (c.setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled())));
    ASSERT_EQ (c.getTotalNumInputChannels(), 2);
    setParameters (c, { { "ratio", 1.0f } });
    c.prepareToPlay (48000.0, 256);
    warmUp (c, 2, 48000.0);

    juce::AudioBuffer<float> b (2, 2048);
    b.clear();
    // The impulses differ in place and height, so swapped, copied or unequally delayed channels
    // would show: the left is due at 580, the right at 780.
    b.setSample (0, 100, 0.5f);
    b.setSample (1, 300, 0.25f);
    processInBlocks (c, b, 256);
    EXPECT_EQ (firstAboveHalf (b, 0), 100 + 480);
    EXPECT_EQ (firstAboveHalf (b, 1), 300 + 480);
    EXPECT_FLOAT_EQ (peakOf (b, 1, 0, 2048), 0.25f);

    // Mono main with a mono sidechain: channel 0 is the main, channel 1 the sidechain.
    CompressorAudioProcessor mono;
    ASSERT_TRUE (mono.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    // The main stays at 0.001, or -60 dB, which is below the -40 dB threshold. Any reduction must
    // therefore come from the sidechain, which jumps to 0 dB at sample 2400.
    setParameters (mono, { { "useSidechain", 1.0f }, { "threshold", -40.0f }, { "ratio", 10.0f }, { "attack", 0.1f } });
    mono.prepareToPlay (48000.0, 256);
    warmUp (mono, 2, 48000.0);
    juce::AudioBuffer<float> m (2, 4800);
    for (int i = 0; i < 4800; ++i)
        m.setSample (0, i, 0.001f), m.setSample (1, i, i < 2400 ? 0.0f : 1.0f);
    processInBlocks (mono, m, 256);
    EXPECT_NEAR (m.getSample (0, 2300), 0.001f, 1.0e-6f);   // sidechain silent (480 late)
    EXPECT_LT (m.getSample (0, 4700), 0.0005f);             // the loud sidechain pulls the main down
}

TEST_F (Compressor, SwitchingMonitorOnCrossfadesOverOneBlock)
{
    CompressorAudioProcessor c;
    setParameters (c, { { "ratio", 1.0f }, { "useSidechain", 1.0f } });
    const int n = 480;   // one block is the latency, so each block comes out one block later
    c.prepareToPlay (48000.0, n);
    juce::MidiBuffer midi;

    // The main is a constant 0.5 and the sidechain a constant 0.25, so an output sample's value
    // shows how much of each source it holds.
    auto block = [&]
    {
        juce::AudioBuffer<float> b (3, n);
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, 0.5f), b.setSample (1, i, 0.5f), b.setSample (2, i, 0.25f);
        c.processBlock (b, midi);
        return b;
    };

    // 20 blocks of 480 are 200 ms, enough to fill the delay and settle the gains before the
    // switch.
    for (int i = 0; i < 20; ++i)
        block();

    setParameters (c, { { "monitorSidechain", 1.0f } });
    // This result is dropped: with a delay of one block, the crossfade is expected in the next
    // one.
    block();
    auto switching = block();
    auto after = block();

    for (int i = 0; i < n; i += 37)
    {
        // The main's share falls linearly from 1 at the first sample. At i = 222 it is 0.5375, so
        // the expected sample is 0.26875 + 0.115625 = 0.384375.
        const auto mainGain = 1.0f - (float) i / (float) n;
        EXPECT_NEAR (switching.getSample (0, i), 0.5f * mainGain + 0.25f * (1.0f - mainGain), 1.0e-5f) << i;
        EXPECT_NEAR (switching.getSample (1, i), 0.5f * mainGain + 0.25f * (1.0f - mainGain), 1.0e-5f) << i;
        EXPECT_NEAR (after.getSample (0, i), 0.25f, 1.0e-6f);
        EXPECT_NEAR (after.getSample (1, i), 0.25f, 1.0e-6f);
    }
}

TEST_F (Compressor, TheFilterGainScalesTheSidechainExceptForThePeakShape)
{
    struct Case { const char* name; float shape, frequency, expectedDecibels; };
    const Case cases[] = {
        { "low-pass at 20 kHz, -12 dB first", 0.0f, 20000.0f, -12.0f },
        { "peak at 10 kHz, gain only inside", 2.0f, 10000.0f, 0.0f },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        CompressorAudioProcessor c;
        setParameters (c, { { "useSidechain", 1.0f }, { "filterState", 1.0f }, { "filterShape", k.shape },
                            { "filterFrequency", k.frequency }, { "filterQ", 1.0f }, { "filterGain", -12.0f } });
        c.prepareToPlay (48000.0, 256);

        // Only the sidechain carries a signal, a 1 kHz tone of 0.5. That lies well below the 20
        // kHz low-pass corner and far from the 10 kHz peak, so the filter's own curve hardly
        // alters it.
        juce::AudioBuffer<float> b (3, 9600);
        b.clear();
        for (int i = 0; i < 9600; ++i)
            b.setSample (2, i, 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));

        processInBlocks (c, b, 256);
        // The first 4800 samples are skipped to leave out the delay and the filter's settling.
        // Dividing by 0.5 gives the gain against the input: -12 dB is a peak of about 0.126.
        EXPECT_NEAR (decibels (peakOf (b, 2, 4800, 9600) / 0.5f), k.expectedDecibels, 0.5f);
    }

    // With the trigger off the sidechain channel is cleared.
    CompressorAudioProcessor off;
    off.prepareToPlay (48000.0, 256);
    auto b = makeSquareWave (0.5f, 48000.0, 512, 3);
    processInBlocks (off, b, 256);
    EXPECT_EQ (peakOf (b, 2, 0, 512), 0.0f);
    EXPECT_EQ (CompressorAudioProcessor::makeSidechainFilterCoefficients (48000.0, 1000.0, 1.0, 0.0f, 7).coefficients[0], 0.0f);
}

TEST_F (Compressor, BadInputLeavesSilenceOrFiniteMeters)
{
    // Never prepared: silence, no crash.
    {
        CompressorAudioProcessor c;
        // The input is loud, so a block passed through untouched would fail the silence check.
        auto b = makeSquareWave (0.5f, 48000.0, 256, 3);
        juce::MidiBuffer midi;
        c.processBlock (b, midi);
        EXPECT_EQ (peakOf (b, 0, 0, 256), 0.0f);
    }

    // A rate of 0: silence too, latency 0.
    {
        CompressorAudioProcessor c;
        c.prepareToPlay (0.0, 256);
        EXPECT_EQ (c.getLatencySamples(), 0);
        auto b = makeSquareWave (0.5f, 48000.0, 256, 3);
        juce::MidiBuffer midi;
        c.processBlock (b, midi);
        EXPECT_EQ (peakOf (b, 1, 0, 256), 0.0f);
    }

    // NaN and infinity, with the filtered sidechain: finite meters, later clean blocks finite.
    {
        CompressorAudioProcessor c;
        setParameters (c, { { "useSidechain", 1.0f }, { "filterState", 1.0f } });
        c.prepareToPlay (48000.0, 256);
        auto dirty = makeSquareWave (0.5f, 48000.0, 256, 3);
        dirty.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        // Infinity goes into the sidechain, the filtered path, where a recursive filter could keep
        // a bad value in its state long after this block.
        dirty.setSample (2, 5, std::numeric_limits<float>::infinity());
        juce::MidiBuffer midi;
        c.processBlock (dirty, midi);

        // The meters are read before any clean block, since later levels could hide a bad one.
        for (auto* m : { &c.inputMeters[0], &c.outputMeters[0], &c.sidechainMeter })
            EXPECT_TRUE (std::isfinite (m->getLevel()));

        auto clean = makeSquareWave (0.5f, 48000.0, 48000, 3);
        processInBlocks (c, clean, 256);

        // The first 24000 samples, half a second, are left for recovery. The fatal assertion stops
        // at the first bad sample and prints its index instead of reporting thousands.
        for (int i = 24000; i < 48000; ++i)
            ASSERT_TRUE (std::isfinite (clean.getSample (0, i)) && std::isfinite (clean.getSample (1, i))) << i;
    }
}

} // namespace fervaline_test
