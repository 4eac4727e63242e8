/*
 * Runs the gate, ducker, limiter and bus compressor as whole audio processors and checks what
 * comes out of them. Most tests set parameters, call prepareToPlay, feed a square wave and compare
 * the level it settles at with a computed gain curve, with SoX compand or with a figure worked out
 * by hand. The rest cover what surrounds the curve: latency, clipping, bus layouts, saved state
 * and presets, and use without a valid sample rate. A few reach into the engine's own members, so
 * renaming or re-timing those breaks tests here as well as in the engine's own tests.
 */
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/framework/fervaline_SuiteIdentifiers.h>
#include <effects/processors/fervaline_BusCompressorAudioProcessor.h>
#include <effects/processors/fervaline_DuckerAudioProcessor.h>
#include <effects/processors/fervaline_GateExpanderAudioProcessor.h>
#include <effects/processors/fervaline_LimiterAudioProcessor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Climbs from the lowest level to 0 dB inclusive: -80 in steps of 10 gives nine levels. The
    // sum is built up in float, so a step that float cannot hold exactly may miss the final 0. The
    // step must be positive or the loop does not end, and a start above 0 gives an empty list.
    std::vector<float> levelsFrom (float lowest, float step)
    {
        std::vector<float> levels;

        for (float l = lowest; l <= 0.0f; l += step)
            levels.push_back (l);

        return levels;
    }

    // Builds the two-input, one-output arrangement that the ducker is asked about. The order
    // counts, because the main bus must be first and the sidechain second. A disabled sidechain
    // still takes its place in the list, with no channels.
    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet main, juce::AudioChannelSet sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (main);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (main);
        return l;
    }
}

struct DynamicsEffects  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (DynamicsEffects, SteadySquareWaveLevelsFollowTheOracle)
{
    struct Row
    {
        const char* effect;
        // A factory instead of an instance, so that each level starts on a new effect with no
        // envelope or gain left over from the level before.
        std::function<std::unique_ptr<FervalineAudioProcessor>()> make;
        std::initializer_list<std::pair<const char*, float>> settings;
        // From here on the fields are the oracle's arguments. They repeat what the settings say in
        // the effect's own terms, so a row's two halves must be changed together.
        const char* mode;
        float threshold, ratio, knee;
        bool limit;
    };

    auto gate = [] { return std::make_unique<GateExpanderAudioProcessor>(); };
    auto limiter = [] { return std::make_unique<LimiterAudioProcessor>(); };
    auto bus = [] { return std::make_unique<BusCompressorAudioProcessor>(); };

    // The limiter has no ratio among its settings, so its rows give the oracle 20 with limit on.
    // Its hard row sets "softknee" to 0 because a new limiter starts at 5. For the expander a
    // ratio r adds 1 - 1/r dB of drop per dB below the threshold: at -40 dB and 2:1, an input of
    // -60 dB loses 10 more and leaves at -70 dB.
    const Row rows[] = {
        { "gate -40 dB 2:1", gate, { { "threshold", -40 }, { "ratio", 2 }, { "knee", 0 } }, "expander", -40, 2, 0, false },
        { "gate -30 dB 4:1 knee 6", gate, { { "threshold", -30 }, { "ratio", 4 }, { "knee", 6 } }, "expander", -30, 4, 6, false },
        { "limiter -6 dB hard", limiter, { { "ceiling", -6 }, { "softknee", 0 } }, "compressor", -6, 20, 0, true },
        { "limiter -12 dB knee 5", limiter, { { "ceiling", -12 }, { "softknee", 5 } }, "compressor", -12, 20, 5, true },
        { "bus -30 dB 2:1", bus, { { "threshold", -30 }, { "ratio", 2 } }, "compressor", -30, 2, 0, false },
        { "bus -20 dB 8:1", bus, { { "threshold", -20 }, { "ratio", 8 } }, "compressor", -20, 8, 0, false },
    };

    const auto levels = levelsFrom (-80.0f, 10.0f);

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.effect);
        const auto gains = oracleGains (row.mode, row.threshold, row.ratio, row.knee, row.limit, levels);

        for (size_t i = 0; i < levels.size(); ++i)
        {
            auto effect = row.make();
            setParameters (*effect, row.settings);
            effect->prepareToPlay (48000.0, 256);
            // The oracle returns gains in dB, one per level in the same order, so the expected
            // output is the level plus its gain.
            EXPECT_NEAR (steadyEffectLevel (*effect, levels[i]), levels[i] + gains[i], 0.05f) << levels[i] << " dB";
        }
    }
}

TEST_F (DynamicsEffects, TheRowsSoxCanExpressAgreeWithCompand)
{
    struct Row
    {
        const char* effect;
        std::function<std::unique_ptr<FervalineAudioProcessor>()> make;
        std::initializer_list<std::pair<const char*, float>> settings;
        // The compand arguments: attack and decay in seconds, then the transfer curve as pairs of
        // input and output dB.
        juce::StringArray compand;
        std::vector<float> levels;   // away from the corners, which sox rounds
    };

    // Each curve is the effect's own, written as points. For the gate, -90 dB lies 50 below the
    // threshold and loses another 25, hence -115. The limiter's is flat from -6 dB up. For the bus
    // compressor, 0 dB lies 30 above the threshold and keeps 15 of it, hence -15.
    const Row rows[] = {
        { "gate 2:1 below -40 dB", [] { return std::make_unique<GateExpanderAudioProcessor>(); },
          { { "threshold", -40 }, { "ratio", 2 }, { "knee", 0 } }, { "0.01,0.1", "-90,-115,-40,-40,0,0" }, { -80, -70, -60, -50, -20, 0 } },
        { "limiter at -6 dB", [] { return std::make_unique<LimiterAudioProcessor>(); },
          { { "ceiling", -6 }, { "softknee", 0 } }, { "0.001,0.3", "-90,-90,-6,-6,0,-6" }, { -30, -12, -3, 0 } },
        { "bus compressor 2:1", [] { return std::make_unique<BusCompressorAudioProcessor>(); },
          { { "threshold", -30 }, { "ratio", 2 } }, { "0.05,0.5", "-90,-90,-30,-30,0,-15" }, { -50, -40, -20, -10, 0 } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.effect);

        for (auto level : row.levels)
        {
            auto effect = row.make();
            setParameters (*effect, row.settings);
            effect->prepareToPlay (48000.0, 256);
            EXPECT_NEAR (steadyEffectLevel (*effect, level), soxCompandSteadyLevel (level, row.compand), 0.2f) << level << " dB";
        }
    }
}

//==============================================================================
TEST_F (DynamicsEffects, TheDuckerPullsTheMainDownByTheSidechainsExcess)
{
    for (float ratio : { 2.0f, 4.0f })
    {
        for (float excess : { 6.0f, 20.0f })
        {
            SCOPED_TRACE (juce::String (ratio) + ":1, " + juce::String (excess) + " dB above");
            DuckerAudioProcessor ducker;
            setParameters (ducker, { { "threshold", -30 }, { "ratio", ratio } });
            ducker.prepareToPlay (48000.0, 256);
            // The main stays at -20 dB, itself 10 dB above the threshold, so a ducker that
            // listened to it would give the wrong level. With 4:1 and 20 dB of excess the
            // reduction is 0.75 * 20 = 15 dB, and the main must settle at -35 dB.
            const auto out = steadyEffectLevel (ducker, -20.0f, 2, -30.0f + excess);
            EXPECT_NEAR (out, -20.0f - (1.0f - 1.0f / ratio) * excess, 0.05f);
        }
    }

    // A silent sidechain: no reduction of a main well above the threshold.
    DuckerAudioProcessor silent;
    silent.prepareToPlay (48000.0, 256);
    // -1000 dB is a gain of 1e-50, too small for a float to hold. Had the main been its own
    // detector, its 24 dB above the threshold would have been halved and the output would be -18
    // dB.
    EXPECT_NEAR (steadyEffectLevel (silent, -6.0f, 2, -1000.0f), -6.0f, 0.01f);

    // "Sidechain" off: the main signal detects itself.
    DuckerAudioProcessor own;
    setParameters (own, { { "sidechain", 0 } });
    own.prepareToPlay (48000.0, 256);
    // -10 dB is 20 above the default -30 dB threshold, and 2:1 leaves 10 of those, hence -20.
    EXPECT_NEAR (steadyEffectLevel (own, -10.0f), -20.0f, 0.05f);
}

TEST_F (DynamicsEffects, TheDuckerKeepsTheSidechainOutOfTheOutputAndListensToItsMainWithoutOne)
{
    DuckerAudioProcessor ducker;
    ducker.prepareToPlay (48000.0, 256);
    // Three channels: the stereo main in 0 and 1, the sidechain in 2. JUCE passes inputs and
    // outputs in one buffer, so the sidechain would leave in channel 2 unless the ducker clears
    // it.
    auto b = makeSquareWave (0.5f, 48000.0, 1024, 3);
    processInBlocks (ducker, b, 256);
    EXPECT_EQ (peakOf (b, 2, 0, 1024), 0.0f);

    DuckerAudioProcessor noBus;
    // The layout has to change before prepareToPlay. The assertion stops the test on a refusal,
    // since the level below would otherwise be measured with the sidechain bus still there.
    ASSERT_TRUE (noBus.setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled())));
    noBus.prepareToPlay (48000.0, 256);
    EXPECT_NEAR (steadyEffectLevel (noBus, -10.0f), -20.0f, 0.05f);   // -30 dB 2:1 on its own input

    // A sidechain has to be mono, whatever the main is. These calls only ask and change no layout,
    // so the ducker still counts 2 + 1 input channels afterwards.
    EXPECT_FALSE (ducker.checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (ducker.checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_EQ (ducker.getTotalNumInputChannels(), 3);
}

//==============================================================================
TEST_F (DynamicsEffects, LookaheadAndCompensationKeepTenMilliseconds)
{
    struct Case { const char* name; std::function<std::unique_ptr<FervalineAudioProcessor>()> make; const char* id; float lookahead; };
    // The limiter's parameter id really is "lookagead", while the gate's is "lookahead". The id is
    // stored in states and presets, so the spelling has to be kept.
    const Case cases[] = {
        { "gate 5 ms", [] { return std::make_unique<GateExpanderAudioProcessor>(); }, "lookahead", 5.0f },
        { "gate 0 ms", [] { return std::make_unique<GateExpanderAudioProcessor>(); }, "lookahead", 0.0f },
        { "limiter 4 ms", [] { return std::make_unique<LimiterAudioProcessor>(); }, "lookagead", 4.0f },
        { "limiter 10 ms", [] { return std::make_unique<LimiterAudioProcessor>(); }, "lookagead", 10.0f },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        auto effect = k.make();
        // Unity: the gate's threshold at its bottom, the limiter's ceiling at the top.
        setParameters (*effect, { { k.id, k.lookahead } });

        // At ratio 1 the extra drop, 1 - 1/ratio, is 0, so the silence around the click cannot
        // turn the gate down.
        if (dynamic_cast<GateExpanderAudioProcessor*> (effect.get()) != nullptr)
            setParameters (*effect, { { "threshold", -60.0f }, { "ratio", 1.0f } });

        effect->prepareToPlay (48000.0, 256);
        // 480 samples are 10 ms at 48 kHz. The figure is the same for each lookahead, so moving
        // that control does not shift the track against others in the host.
        EXPECT_EQ (effect->getLatencySamples(), 480);

        juce::AudioBuffer<float> b (2, 4096);
        b.clear();
        b.setSample (0, 2000, 0.5f);
        b.setSample (1, 2000, 0.5f);
        processInBlocks (*effect, b, 256);
        // The click goes in at 2000, in the eighth block of 256, and comes out at 2480, in the
        // tenth, so the delay must carry over block boundaries.
        EXPECT_EQ (firstAboveHalf (b, 0), 2480);
        EXPECT_EQ (firstAboveHalf (b, 1), 2480);

        if (auto* limiter = dynamic_cast<LimiterAudioProcessor*> (effect.get()))
        {
            // The lookahead delay and the compensation delay share the 480 samples: 4 ms takes 192
            // and leaves 288, 10 ms takes 480 and leaves 0.
            EXPECT_EQ (limiter->limiter.dynamics.delays[0].delay, k.lookahead * 48.0f);
            EXPECT_EQ (limiter->limiter.compensationDelays[0].delay, 480.0f - k.lookahead * 48.0f);
            EXPECT_EQ (limiter->limiter.compensationDelays[1].delay, 480.0f - k.lookahead * 48.0f);
        }
    }
}

TEST_F (DynamicsEffects, TheKeptResultsOfGateAndLimiter)
{
    // The gate clips at +-1, well above its threshold.
    {
        GateExpanderAudioProcessor gate;
        gate.prepareToPlay (48000.0, 256);
        auto b = makeSquareWave (1.2f, 48000.0, 9600);
        processInBlocks (gate, b, 256);
        // The first 4800 samples, 100 ms, are left out so that the gate has time to open.
        EXPECT_FLOAT_EQ (peakOf (b, 0, 4800, 9600), 1.0f);
    }

    // Ratio 100 expands by about 2:1 (0.99 dB per dB below the threshold).
    {
        GateExpanderAudioProcessor gate;
        setParameters (gate, { { "threshold", -20 }, { "ratio", 100 } });
        gate.prepareToPlay (48000.0, 256);
        // -40 dB is 20 below the threshold, so 19.8 dB more come off and -59.8 dB is left.
        EXPECT_NEAR (steadyEffectLevel (gate, -40.0f), -40.0f - 0.99f * 20.0f, 0.05f);
    }

    // A 1 ms 0 dBFS click passes a -6 dB ceiling, but not the clip at 0 dB.
    {
        LimiterAudioProcessor limiter;
        setParameters (limiter, { { "ceiling", -6 } });
        limiter.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> b (2, 4800);
        b.clear();
        for (int i = 2400; i < 2448; ++i)
            b.setSample (0, i, 1.0f), b.setSample (1, i, 1.0f);
        processInBlocks (limiter, b, 256);
        const auto peak = peakOf (b, 0, 0, 4800);
        EXPECT_GT (decibels (peak), -6.0f);
        EXPECT_LE (peak, 1.0f);
    }

    // The output gain acts after the clip: +1 dB takes a clipped signal past 1.
    {
        LimiterAudioProcessor limiter;
        setParameters (limiter, { { "outputLevel", 1 }, { "gain", 20 } });
        limiter.prepareToPlay (48000.0, 256);
        auto b = makeSquareWave (1.0f, 48000.0, 9600);
        processInBlocks (limiter, b, 256);
        // 20 dB of gain drives the wave far into the clip, which holds it at 1. The 1 dB of output
        // level then makes that about 1.122.
        EXPECT_NEAR (peakOf (b, 0, 4800, 9600), fromDecibels (1.0f), 1.0e-3f);
    }
}

TEST_F (DynamicsEffects, TheBusCompressorGainsBothChannelsByTheLouderAndHolds)
{
    BusCompressorAudioProcessor bus;
    setParameters (bus, { { "threshold", -30 }, { "ratio", 2 } });
    bus.prepareToPlay (48000.0, 256);
    auto b = makeSquareWave (fromDecibels (-10.0f), 48000.0, 24000);
    // The right channel is now at -40 dB, 10 below the threshold, and would pass unchanged if it
    // were detected alone. The left, 20 dB over, asks for 10 dB of reduction, and both channels
    // get it: -20 and -50.
    b.applyGain (1, 0, 24000, fromDecibels (-30.0f));   // right 30 dB quieter
    processInBlocks (bus, b, 256);
    EXPECT_NEAR (decibels (peakOf (b, 0, 23000, 24000)), -20.0f, 0.05f);
    EXPECT_NEAR (decibels (peakOf (b, 1, 23000, 24000)), -50.0f, 0.05f);

    BusCompressorAudioProcessor held;
    held.prepareToPlay (44100.0, 256);
    auto silence = makeSquareWave (0.0f, 44100.0, 256);
    processInBlocks (held, silence, 256);
    // 0.2 ms is 8.82 samples at this rate, so rounding would have given 9.
    EXPECT_EQ (held.dynamics.envelope.holdSamples, 8);   // 0.2 ms at 44.1 kHz, truncated
}

//==============================================================================
TEST_F (DynamicsEffects, TheLimitersLookageadIdSurvivesStateAndPresets)
{
    LimiterAudioProcessor limiter;
    EXPECT_EQ (juce::String (limiter.getParameterIDText (4)), "lookagead");
    EXPECT_EQ (plainValueOf (limiter, "softknee"), 5.0f);   // the program's, over the default 1
    setParameters (limiter, { { "lookagead", 4.0f } });

    juce::MemoryBlock state;
    limiter.getStateInformation (state);
    LimiterAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (plainValueOf (restored, "lookagead"), 4.0f);

    ASSERT_TRUE (limiter.saveProgramAs ("look"));
    EXPECT_TRUE (limiter.getPresetFile (limiter.getCurrentProgram()).loadFileAsString().contains ("\"lookagead\""));
    // Moves the value away from the saved 4. Without this the last check would pass even if
    // loading the preset did nothing.
    setParameters (limiter, { { "lookagead", 1.0f } });
    limiter.refreshUserPresets();
    limiter.setCurrentProgram (1);
    EXPECT_EQ (plainValueOf (limiter, "lookagead"), 4.0f);

    // A state that spells it "lookahead" leaves the default.
    auto tree = limiter.getParameterState().copyState();
    // A ValueTree is a handle to shared data, so setting the property on the loop's copy changes
    // the tree itself. The limiter keeps its own state, because the tree came from copyState.
    for (auto param : tree)
        if (param.getProperty (SuiteIDs::id).toString() == "lookagead")
            param.setProperty (SuiteIDs::id, "lookahead", nullptr);
    juce::MemoryOutputStream misspelt;
    tree.writeToStream (misspelt);
    LimiterAudioProcessor fresh;
    fresh.setStateInformation (misspelt.getData(), (int) misspelt.getDataSize());
    // The stored value was 4, so 0 shows that the unknown id was passed over and not matched to
    // the nearest name.
    EXPECT_EQ (plainValueOf (fresh, "lookagead"), 0.0f);
}

TEST_F (DynamicsEffects, BadInputGivesSilenceOrFiniteOutput)
{
    // Each lambda has a type of its own. Wrapping them in the same std::function type lets auto
    // deduce one initializer list.
    auto makers = { std::function<std::unique_ptr<FervalineAudioProcessor>()> ([] { return std::make_unique<GateExpanderAudioProcessor>(); }),
                    std::function<std::unique_ptr<FervalineAudioProcessor>()> ([] { return std::make_unique<DuckerAudioProcessor>(); }),
                    std::function<std::unique_ptr<FervalineAudioProcessor>()> ([] { return std::make_unique<LimiterAudioProcessor>(); }),
                    std::function<std::unique_ptr<FervalineAudioProcessor>()> ([] { return std::make_unique<BusCompressorAudioProcessor>(); }) };

    for (auto& make : makers)
    {
        // Never prepared, and prepared at a rate of 0: silence.
        for (bool prepareAtZero : { false, true })
        {
            auto effect = make();
            SCOPED_TRACE (effect->getName() + (prepareAtZero ? " at 0 Hz" : " unprepared"));

            if (prepareAtZero)
                effect->prepareToPlay (0.0, 256);

            // The buffer is as wide as the effect's inputs, which gives the ducker its third
            // channel. The input is not silent, so a peak of 0 means the block was cleared and not
            // just left alone.
            auto b = makeSquareWave (0.5f, 48000.0, 256, effect->getTotalNumInputChannels());
            juce::MidiBuffer midi;
            effect->processBlock (b, midi);
            EXPECT_EQ (peakOf (b, 0, 0, 256), 0.0f);
        }
    }

    LimiterAudioProcessor limiter;
    setParameters (limiter, { { "release", 0.0f } });   // the range holds it at 1 ms
    // The parameter cannot go below 1 ms, so the zero is written straight into the engine's
    // settings.
    limiter.limiter.settings.release = 0.0f;
    limiter.prepareToPlay (48000.0, 256);
    auto b = makeSquareWave (0.9f, 48000.0, 4800);
    processInBlocks (limiter, b, 256);

    for (int i = 0; i < 4800; ++i)
        ASSERT_TRUE (std::isfinite (b.getSample (0, i))) << i;
}

} // namespace fervaline_test
