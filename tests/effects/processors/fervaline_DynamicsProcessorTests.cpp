/*
 * Tests the dynamics engine directly, without an audio processor around it. The first tests
 * compare its static curve, and the level a square wave settles at, with a computed oracle and
 * with SoX compand. Later ones look at behaviour in time: lookahead, hold, parameter ramps and the
 * crossfade between two delays, partly by reading the engine's public members. Most go through
 * prepareAt, which leaves an engine with its ramps finished, so that a later change of gain or
 * ramp state comes from the test itself. The last test feeds missing preparation, zero times, a
 * short detector and non-finite samples.
 */
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/processors/fervaline_DynamicsProcessor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // One point of the comparison, used twice: its numbers go to the oracle and, through
    // curveParameters, to the engine. The mode reaches the engine as a constructor argument, 1 for
    // "expander" and 0 for anything else.
    struct CurveRow
    {
        const char* mode;
        float threshold, ratio, knee;
        bool limit;
    };

    // Covers hard and soft knees in both directions, limit on and off, and the ends of the ratio
    // range: 1, which must change nothing, and 100. As an example, 4:1 above -30 dB turns 0 dB
    // into -30 + 30 / 4 = -22.5 dB.
    const CurveRow curveRows[] = {
        { "compressor", -30, 2, 0, false },   { "compressor", -30, 4, 0, false },
        { "compressor", -20, 3, 6, false },   { "compressor", -40, 2, 10, true },
        { "compressor", -12, 1, 0, false },   { "expander", -30, 2, 0, false },
        { "expander", -40, 4, 6, false },     { "expander", -20, 100, 0, false },
        { "expander", -24, 2, 0, true },
    };

    /** An engine at 48 kHz with the record taken and every ramp settled. */
    void prepareAt (DynamicsProcessor& d, const DynamicsParameters& p, double rate = 48000.0)
    {
        // The order matters: times in milliseconds become sample counts at this rate, so it has to
        // be set before prepare() and before the parameters are taken.
        d.sampleRate = (float) rate;
        d.prepare();
        d.setParameters (p);
        // 20 ms of silence, 960 samples at 48 kHz, lets the ramps run out. Tests that check for a
        // ramp starting depend on none being left over from here.
        juce::AudioBuffer<float> silence (2, (int) (rate * 0.02));
        silence.clear();
        d.process (silence);
    }

    // Sets what shapes the static curve and leaves attack, release, detection and the rest at
    // their defaults. A changed default can therefore move the square-wave results without any row
    // changing.
    DynamicsParameters curveParameters (const CurveRow& row)
    {
        DynamicsParameters p;
        p.threshold = row.threshold;
        p.ratio = row.ratio;
        p.softKnee = row.knee;
        p.limit = row.limit;
        return p;
    }

    /** The steady output level in dB of a square wave of that level. */
    float steadyOutputLevel (DynamicsProcessor& d, float inputDecibels, double rate = 48000.0)
    {
        // The engine is not reset between calls, so the envelope starts from the previous level.
        // The wave lasts 0.4 s to let it settle, and only the last 480 samples, 10 ms at 48 kHz,
        // are measured.
        auto square = makeSquareWave (fromDecibels (inputDecibels), rate, (int) (rate * 0.4));
        d.process (square);
        return decibels (peakOf (square, 0, square.getNumSamples() - 480, square.getNumSamples()));
    }
}

//==============================================================================
TEST (DynamicsProcessor, TransferCurveAndSquareWaveLevelsFollowTheOracle)
{
    std::vector<float> levels;

    // Counts in whole numbers, so the 61 levels are exact and index i matches the proportion i /
    // 60 used below.
    for (int i = 0; i <= 60; ++i)
        levels.push_back (-60.0f + (float) i);

    for (auto& row : curveRows)
    {
        SCOPED_TRACE (juce::String (row.mode) + " " + juce::String (row.threshold) + " dB " + juce::String (row.ratio)
                      + ":1 knee " + juce::String (row.knee) + (row.limit ? " limit" : ""));
        const auto gains = oracleGains (row.mode, row.threshold, row.ratio, row.knee, row.limit, levels);

        DynamicsProcessor d (juce::String (row.mode) == "expander" ? 1 : 0);
        prepareAt (d, curveParameters (row));

        for (size_t i = 0; i < levels.size(); ++i)
        {
            // Proportions map -60..0 dB onto 0..1. With the compressor at -30 dB and 2:1, an input
            // of 0 dB gets a gain of -15, so (-15 + 60) / 60 = 0.75. An expander output below -60
            // dB gives a negative proportion, so the engine must not clamp its result at 0.
            const auto expected = (levels[i] + gains[i] + 60.0f) / 60.0f;
            // Both sides are multiplied by 60 to bring them back to dB, which makes the tolerance
            // 0.05 dB.
            EXPECT_NEAR (d.getOutputProportion ((float) i / 60.0f) * 60.0f, expected * 60.0f, 0.05f) << levels[i] << " dB";
        }

        // Every sixth level, from -60 to 0 dB, goes through as audio. This checks that detector,
        // envelope and gain together reach the level the curve promises.
        for (size_t i = 0; i < levels.size(); i += 6)
        {
            const auto expected = levels[i] + gains[i];
            EXPECT_NEAR (steadyOutputLevel (d, levels[i]), expected, 0.05f) << "square at " << levels[i] << " dB";
        }
    }
}

TEST (DynamicsProcessor, HardKneeCompressionAgreesWithSoxCompand)
{
    struct Row { float ratio; const char* transfer; };
    // The curves end at 0 dB, 30 above the corner: 30 / 2 leaves -15 and 30 / 4 leaves -22.5. No
    // threshold is set below, so the default in DynamicsParameters has to stay at -30 dB for these
    // points to fit.
    const Row rows[] = { { 2, "-90,-90,-30,-30,0,-15" }, { 4, "-90,-90,-30,-30,0,-22.5" } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.ratio) + ":1");
        DynamicsProcessor d;
        DynamicsParameters p;
        p.ratio = row.ratio;
        prepareAt (d, p);

        // Away from the corner, which sox rounds with its own small knee.
        for (float level : { -50.0f, -40.0f, -20.0f, -10.0f, 0.0f })
        {
            const auto sox = soxCompandSteadyLevel (level, { "0.05,0.5", row.transfer });
            EXPECT_NEAR (steadyOutputLevel (d, level), sox, 0.2f) << level << " dB";
        }
    }
}

//==============================================================================
TEST (DynamicsProcessor, RatioOnePassesAndAutoMakeUpFollowsThresholdAndSlope)
{
    DynamicsProcessor plain;
    DynamicsParameters p;
    p.ratio = 1.0f;
    prepareAt (plain, p);
    auto square = makeSquareWave (0.9f, 48000.0, 4800);
    plain.process (square);
    EXPECT_FLOAT_EQ (square.getSample (0, 4000), 0.9f);
    EXPECT_FLOAT_EQ (square.getSample (1, 4000), 0.9f);

    // -30 dB, 2:1: (10^-1.5 - 1) * -0.5 + 1 = 1.484; a quiet signal below the threshold shows it.
    DynamicsProcessor automatic;
    p.ratio = 2.0f;
    p.autoMakeUpGain = true;
    prepareAt (automatic, p);
    EXPECT_NEAR (automatic.makeUpGainRamp.target, 1.48419f, 1.0e-4f);
    auto quiet = makeSquareWave (0.001f, 48000.0, 4800);
    automatic.process (quiet);
    EXPECT_NEAR (quiet.getSample (0, 4000) / 0.001f, 1.48419f, 1.0e-3f);

    p.limit = true;
    automatic.setParameters (p);
    // With limit on the slope is -1 instead of -0.5: (0.0316 - 1) * -1 + 1 = 1.968. The target is
    // there as soon as setParameters returns, without a block being processed.
    EXPECT_NEAR (automatic.makeUpGainRamp.target, 2.0f - fromDecibels (-30.0f), 1.0e-4f);
}

TEST (DynamicsProcessor, LookaheadDelaysTheMainSignalButNotTheDetector)
{
    const int k = 1000;

    // A quiet main that jumps to full level at k: the gain falls from k on, the jump arrives 96
    // samples later (2 ms at 48 kHz).
    for (float lookahead : { 2.0f, 0.0f })
    {
        SCOPED_TRACE (lookahead);
        DynamicsProcessor d;
        DynamicsParameters p;
        p.threshold = -20.0f;
        p.ratio = 10.0f;
        // 0.1 ms is about 5 samples, so the gain has long finished falling when the delayed jump
        // arrives 96 samples after k.
        p.attack = 0.1f;
        p.peakDetection = true;
        p.lookahead = lookahead;
        prepareAt (d, p);

        juce::AudioBuffer<float> b (2, 2048);

        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, i < k ? 0.01f : 1.0f);

        d.process (b);

        if (lookahead > 0.0f)
        {
            // 0.01 is -40 dB, below the threshold, so the gain is still 1 here. The jump to 0 dB
            // lies 20 dB over, and 10:1 takes off 18 dB, a gain of about 0.126. The quiet part
            // then drops to about 0.00126 and the jump comes out near 0.126, which is what the
            // limits below tell apart.
            EXPECT_FLOAT_EQ (b.getSample (0, k - 1), 0.01f);
            EXPECT_LT (b.getSample (0, k + 95), 0.005f);        // still the quiet part, already turned down
            EXPECT_GT (b.getSample (0, k + 95), 0.0f);
            EXPECT_GT (b.getSample (0, k + 96), 0.05f);         // the jump, 96 samples late
            EXPECT_GT (b.getSample (1, k + 96), 0.05f);
        }
        else
        {
            EXPECT_GT (b.getSample (0, k), 0.05f);              // the control: no delay
        }
    }

    // A sidechain detector is not delayed either.
    DynamicsProcessor d;
    DynamicsParameters p;
    p.threshold = -20.0f;
    p.ratio = 10.0f;
    p.attack = 0.1f;
    p.lookahead = 2.0f;
    prepareAt (d, p);
    juce::AudioBuffer<float> main (2, 2048), detector (1, 2048);
    main.clear();

    for (int i = 0; i < 2048; ++i)
    {
        main.setSample (0, i, 0.01f);
        main.setSample (1, i, 0.01f);
        // The main stays at 0.01 throughout and only the detector jumps, so a fall in the output
        // can come from nothing else. It must show by k + 20; a detector delayed with the main
        // would not react before k + 96.
        detector.setSample (0, i, i < k ? 0.0f : 1.0f);
    }

    ASSERT_TRUE (d.processWithSidechain (main, detector));
    EXPECT_FLOAT_EQ (main.getSample (0, k - 1), 0.01f);
    EXPECT_LT (main.getSample (0, k + 20), 0.009f);
}

TEST (DynamicsProcessor, ANewRateTakesTheSameRecordAgain)
{
    // The same record after a prepare at another rate: the lookahead is counted again.
    DynamicsProcessor d;
    DynamicsParameters p;
    p.lookahead = 5.0f;
    prepareAt (d, p, 44100.0);
    // 5 ms at 44.1 kHz is 220.5 samples, and the half sample must be kept: the delay is fractional
    // and is not rounded. At 96 kHz the same record gives 480.
    EXPECT_EQ (d.delays[0].delay, 220.5f);
    prepareAt (d, p, 96000.0);
    EXPECT_EQ (d.delays[0].delay, 480.0f);
    EXPECT_EQ (d.delays[1].delay, 480.0f);

    // And later changes ramp again.
    p.threshold = -10.0f;
    d.setParameters (p);
    EXPECT_TRUE (d.thresholdRamp.isMoving());
}

TEST (DynamicsProcessor, ChangingTheLookaheadCrossfadesWithoutAGap)
{
    DynamicsProcessor d;
    DynamicsParameters p;
    p.ratio = 1.0f;
    prepareAt (d, p);

    // Sends 512 samples of a constant value through the same engine, so each call goes on from the
    // delay line and ramps the last one left.
    auto run = [&] (float value)
    {
        juce::AudioBuffer<float> b (2, 512);

        for (int i = 0; i < 512; ++i)
            b.setSample (0, i, value), b.setSample (1, i, value);

        d.process (b);
        return b;
    };

    // Fills the delay line with the steady value. The new tap reads 240 samples back, 5 ms at 48
    // kHz, and would otherwise find the silence from prepareAt and make the output dip.
    run (0.5f);
    p.lookahead = 5.0f;
    d.setParameters (p);
    auto changed = run (0.5f);

    // Both the old and the new tap read the steady signal: the crossfade keeps it whole.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (changed.getSample (0, i), 0.5f, 1.0e-5f) << i;

    // Equal delays mean the crossfade is over, so it has to fit within one block of 512 samples.
    EXPECT_EQ (d.delays[0].previousDelay, d.delays[0].delay);
}

TEST (DynamicsProcessor, HoldKeepsTheEnvelopeForItsSamples)
{
    for (float hold : { 2.0f, 0.0f })
    {
        SCOPED_TRACE (hold);
        EnvelopeFollower e;
        e.prepare (48000.0f);
        e.detectionMode = DetectionMode::peak;
        // Attack 0, the hold under test and a release of 100, in milliseconds: 2 ms at 48 kHz
        // gives 96 samples. The pass with a hold of 0 is the control.
        e.setTimes (0.0f, hold, 100.0f);
        ASSERT_EQ (e.holdSamples, hold > 0 ? 96 : 0);

        e.follow (e.detect (1.0f));
        EXPECT_EQ (e.envelope, 1.0f);

        // Silence must leave the envelope at exactly 1 for the 96 held samples, and the next one
        // starts the release. With no hold the loop does not run, and the first silent sample
        // already lowers it.
        for (int i = 0; i < e.holdSamples; ++i)
            ASSERT_EQ (e.follow (e.detect (0.0f)), 1.0f) << i;

        EXPECT_LT (e.follow (e.detect (0.0f)), 1.0f);
    }
}

TEST (DynamicsProcessor, SoftClipMixesAHardClipWithTanh)
{
    for (float clipThreshold : { 0.0f, -100.0f })
    {
        SCOPED_TRACE (clipThreshold);
        DynamicsProcessor d;
        DynamicsParameters p;
        // A threshold of 0 dB with ratio 1 takes compression out of the result, leaving the
        // clipper alone to shape the 1.5.
        p.threshold = 0.0f;
        p.ratio = 1.0f;
        p.softClip = true;
        p.softClipThreshold = clipThreshold;
        prepareAt (d, p);

        juce::AudioBuffer<float> b (1, 256);

        for (int i = 0; i < 256; ++i)
            b.setSample (0, i, 1.5f);

        d.process (b);
        // The soft clip threshold sets the mix. At 0 dB the result is the pure hard clip, 1.5 to
        // 1; at -100 dB it is pure tanh, about 0.905.
        EXPECT_FLOAT_EQ (b.getSample (0, 255), clipThreshold == 0.0f ? 1.0f : std::tanh (1.5f));
    }
}

TEST (DynamicsProcessor, TheSameRecordEveryBlockRestartsNoRamp)
{
    DynamicsProcessor d;
    DynamicsParameters p;
    // Makes the make-up gain a value derived from threshold and ratio, so the test also shows that
    // working it out again gives the same target and starts no ramp.
    p.autoMakeUpGain = true;
    prepareAt (d, p);
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    d.process (b);
    // Has to hold before the rest means anything: a ramp still running from the setup would look
    // like one restarted by the repeated record.
    ASSERT_FALSE (d.smoothing);

    d.setParameters (p);
    EXPECT_FALSE (d.makeUpGainRamp.isMoving());
    EXPECT_FALSE (d.thresholdRamp.isMoving());

    p.threshold = -20.0f;   // the control: a change does ramp
    d.setParameters (p);
    EXPECT_TRUE (d.thresholdRamp.isMoving());
    EXPECT_TRUE (d.smoothing);
}

//==============================================================================
TEST (DynamicsProcessor, BadInputGivesNoNaNAndNoCrash)
{
    // Never prepared: silence.
    {
        DynamicsProcessor d;
        auto b = makeSquareWave (0.5f, 48000.0, 256);
        d.setParameters ({});
        d.process (b);
        EXPECT_EQ (peakOf (b, 0, 0, 256), 0.0f);
    }

    // Prepared at a rate of 0: silence too.
    {
        DynamicsProcessor d;
        d.sampleRate = 0.0f;
        d.prepare();
        d.setParameters ({});
        auto b = makeSquareWave (0.5f, 48000.0, 256);
        d.process (b);
        EXPECT_EQ (peakOf (b, 0, 0, 256), 0.0f);
    }

    // Attack and release of 0: the envelope jumps, nothing becomes NaN.
    {
        DynamicsProcessor d;
        DynamicsParameters p;
        p.attack = 0.0f;
        p.release = 0.0f;
        prepareAt (d, p);
        auto b = makeSquareWave (0.8f, 48000.0, 4800);
        d.process (b);

        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (0, i))) << i;
    }

    // A detector shorter than the main block is refused; the main is left as it was.
    {
        DynamicsProcessor d;
        prepareAt (d, {});
        auto main = makeSquareWave (0.5f, 48000.0, 256);
        // The detector needs a sample for each sample of the main block, and 128 against 256 is
        // too few. The refusal has to come before any processing, which the unchanged first sample
        // shows.
        juce::AudioBuffer<float> detector (1, 128);
        detector.clear();
        EXPECT_FALSE (d.processWithSidechain (main, detector));
        EXPECT_EQ (main.getSample (0, 0), 0.5f);
    }

    // NaN and infinity in a block: the meters stay finite, later clean blocks are finite.
    {
        DynamicsProcessor d;
        DynamicsParameters p;
        p.lookahead = 1.0f;
        prepareAt (d, p);
        d.metering = true;
        auto dirty = makeSquareWave (0.5f, 48000.0, 256);
        // NaN goes into one channel and infinity into the other, so both kinds pass through the
        // detector and the delays.
        dirty.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        dirty.setSample (1, 20, std::numeric_limits<float>::infinity());
        d.process (dirty);

        // The casts give the braced list a single pointer type, which the loop needs in order to
        // deduce it.
        for (auto* m : { (LevelMeasurer*) &d.detectorMeter, (LevelMeasurer*) &d.inputMeter,
                         (LevelMeasurer*) &d.outputMeter, (LevelMeasurer*) &d.gainMeter })
            EXPECT_TRUE (std::isfinite (m->getLevel()));

        // Arithmetic on NaN gives NaN again, so an envelope that had taken one in would never
        // recover. Several clean blocks show that nothing of the kind stayed behind in the engine.
        for (int block = 0; block < 4; ++block)
        {
            auto clean = makeSquareWave (0.5f, 48000.0, 256);
            d.process (clean);

            if (block > 0)   // the first still carries the delayed bad samples out
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (clean.getSample (0, i)) && std::isfinite (clean.getSample (1, i)))
                        << block << " " << i;
        }
    }
}

} // namespace fervaline_test
