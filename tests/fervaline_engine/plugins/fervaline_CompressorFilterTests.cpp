/*
 * Runs the compressor through the shared effect fixture and checks what comes out against values
 * worked out by hand, against sox and against other instances of itself. Most audio tests follow
 * one path: build the effect from stored properties, prepare it at a rate, keep a copy of the
 * input because processing overwrites the buffer, then compare gains or samples. Square waves and
 * constant levels serve as input because a detector reading |x| then settles on a known number.
 * Other tests cover parameter text, property restore and the panel refresh without processing
 * audio.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_CompressorFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"

#include <functional>

using fervaline_engine::CompressorFilter;
namespace compids = fervaline_engine::IDs;

class CompressorFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    juce::ReferenceCountedObjectPtr<CompressorFilter> makeCompressor (const juce::NamedValueSet& properties = {})
    {
        return makeEffect<CompressorFilter> ("compressor", properties);
    }

    /** A square wave of the amplitude: |x| is constant, so the detector settles exactly. */
    static juce::AudioBuffer<float> square (int channels, int length, float amplitude, double rate = 48000.0, double hz = 100.0)
    {
        juce::AudioBuffer<float> b (channels, length);

        for (int i = 0; i < length; ++i)
        {
            // At the defaults one period is 480 samples, 240 positive then 240 negative. The
            // sample where the sign flips keeps the same magnitude, so the level has no dip that
            // would let the detector release.
            const float v = std::fmod (i * hz / rate, 1.0) < 0.5 ? amplitude : -amplitude;

            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, v);
        }

        return b;
    }

    /** The gain of the last sample of channel 0. */
    static float settledGain (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in)
    {
        // Dividing by the input sample cancels the square's sign, so the result is a plain
        // positive gain. It needs a non-empty buffer, a nonzero amplitude and enough samples for
        // the detector to have settled by the end.
        const int last = out.getNumSamples() - 1;
        return out.getSample (0, last) / in.getSample (0, last);
    }

    /** The sox stats line of a file over its last second ("Pk lev dB", "RMS lev dB"...). */
    static double soxStat (const juce::File& file, double length, const juce::String& statName)
    {
        juce::String output;

        // Trimming to length - 1 leaves the attack at the start of the file out of the statistics.
        // A failed run and a missing line both return -1000, a level no real measurement here
        // comes near, so callers must check for it.
        if (! runSox ({ file.getFullPathName(), "-n", "trim", juce::String (length - 1.0), "stats" }, output))
            return -1000.0;

        for (auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (statName))
                return line.fromFirstOccurrenceOf (statName, false, false).trim().getDoubleValue();

        return -1000.0;
    }
};

TEST_F (CompressorFilterTest, ParameterTextsAndParses)
{
    auto comp = makeCompressor();
    ASSERT_NE (comp, nullptr) << "\"compressor\" must be registered";
    // The count is asserted, not expected, because the loop below indexes the parameters by
    // position. The order of the ids is thereby pinned as well.
    ASSERT_EQ (comp->getNumAutomatableParameters(), 6);

    const juce::StringArray ids { "threshold", "ratio", "attack", "release", "output gain", "input gain" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (comp->getAutomatableParameter (i)->paramID, ids[i]);

    EXPECT_EQ (comp->inputGainParam->getParameterName(), "Sidechain gain");

    struct TextCase { fervaline_engine::AutomatableParameter* parameter; float value; const char* text; };
    // The threshold is held as a linear gain, so 0.5011872 reads as 20 log10 of it, -6 dB. The
    // ratio is held as a slope, the inverse of what is shown: 0.5 gives 2 : 1 and 0 gives INF : 1.
    // The gains are already in dB and the times in ms.
    const TextCase texts[] = {
        { comp->thresholdParam.get(), 0.5011872f, "-6.00 dB" },
        { comp->ratioParam.get(), 0.5f, "2.00 : 1" },
        { comp->ratioParam.get(), 0.0f, "INF : 1" },
        { comp->attackParam.get(), 0.3f, "0.3 ms" },
        { comp->releaseParam.get(), 100.0f, "100.0 ms" },
        { comp->outputGainParam.get(), 3.0f, "+3.00 dB" },
        { comp->inputGainParam.get(), -24.0f, "-24.00 dB" },
    };

    for (auto& c : texts)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.parameter->valueToString (c.value), c.text);
    }

    struct ParseCase { fervaline_engine::AutomatableParameter* parameter; const char* text; float expected; };
    // Parsing is not the inverse of display for the ratio: "2" is taken as a slope and limited to
    // 0.95, not read as 2 : 1. A release of 1000 is likewise limited to 300 ms, and "-INF" becomes
    // a linear threshold of 0.
    const ParseCase parses[] = {
        { comp->ratioParam.get(), "2", 0.95f },
        { comp->ratioParam.get(), "0.25", 0.25f },
        { comp->thresholdParam.get(), "-6 dB", 0.5011872f },
        { comp->thresholdParam.get(), "-INF", 0.0f },
        { comp->attackParam.get(), "12.5 ms", 12.5f },
        { comp->releaseParam.get(), "1000", 300.0f },
        { comp->outputGainParam.get(), "+6.00 dB", 6.0f },
    };

    for (auto& c : parses)
    {
        SCOPED_TRACE (c.text);
        EXPECT_NEAR (c.parameter->stringToValue (c.text), c.expected, 1.0e-5f);
    }

    // The setter keeps the slope within 0.05 to 0.95, a narrower range than the stored property
    // has: the limiter cases below store a ratio of 0 directly and do get a flat slope.
    comp->setRatio (0.0f);
    EXPECT_FLOAT_EQ (comp->ratio.get(), 0.05f);
    comp->setRatio (1.0f);
    EXPECT_FLOAT_EQ (comp->ratio.get(), 0.95f);
    comp->setThreshold (3.0f);
    EXPECT_FLOAT_EQ (comp->threshold.get(), 1.0f);

    juce::StringArray ins, outs;
    comp->getChannelNames (&ins, &outs);
    EXPECT_EQ (ins, juce::StringArray ({ "Left", "Right", "Sidechain Trigger" }));
    EXPECT_EQ (outs, juce::StringArray ({ "Left", "Right" }));
}

TEST_F (CompressorFilterTest, AttackAndReleaseCoefficients)
{
    // The coefficient is what remains of a step after one sample, chosen so that 1% is left after
    // the given time. 0.3 ms at 44.1 kHz is 13.23 samples, and 0.7060 to the power 13.23 is about
    // 0.01.
    EXPECT_NEAR (CompressorFilter::timeToCoefficient (0.3, 44100.0), 0.7060, 0.0001);
    EXPECT_NEAR (CompressorFilter::timeToCoefficient (300.0, 44100.0), 0.99965, 0.00001);
}

// |x| constant: the detector settles at the amplitude, so the gain is the analytic value.
TEST_F (CompressorFilterTest, SettledGainsEqualTheAnalyticValues)
{
    constexpr float T = 0.5011872f;

    struct Case { const char* name; int channels; float amplitude; juce::NamedValueSet properties; float expectedGain; };
    // Above the threshold the level becomes T + (x - T) * ratio, in linear amplitude and not in
    // dB; the gain is that over x, times the make-up. At x = 1 and ratio 0.5 this is 0.7506.
    // Stereo expects the same as mono, so the pair must not be detected as a plain sum: a level of
    // 2 would give about 0.625. With ratio 0 the output stays at T, here raised by 3 dB and
    // divided by 0.9 to give 0.787.
    const Case cases[] = {
        { "defaults at full scale, mono", 1, 1.0f, {}, ((1.0f - T) * 0.5f + T) },
        { "defaults at full scale, stereo", 2, 1.0f, {}, ((1.0f - T) * 0.5f + T) },
        { "below the threshold: make-up", 2, 0.25f, { { compids::outputDb, 6.0f } }, std::pow (10.0f, 0.3f) },
        { "below the threshold, unity", 1, 0.4f, {}, 1.0f },
        { "slope 0 limits at the threshold", 2, 0.9f, { { compids::ratio, 0.0f }, { compids::outputDb, 3.0f } },
          T * std::pow (10.0f, 0.15f) / 0.9f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto comp = makeCompressor (c.properties);
        prepare (*comp, 48000.0);

        auto in = square (c.channels, 48000, c.amplitude);
        juce::AudioBuffer<float> out (in);
        process (*comp, out);

        EXPECT_NEAR (settledGain (out, in), c.expectedGain, 1.0e-4f);

        // Both channels must share one gain, so equal inputs give exactly equal outputs.
        if (c.channels == 2)
            EXPECT_EQ (out.getSample (1, 47999), out.getSample (0, 47999));
    }
}

// sox's compand as a limiter at -6 dB, on a 100 Hz square at -0.92 dBFS: both settle at the
// same level, as sox measures them.
TEST_F (CompressorFilterTest, AsALimiterItSettlesWhereSoxCompandDoes)
{
    if (! haveSox())
        FERVALINE_SKIP_UNLESS_PROMISED ("sox is not installed");

    constexpr double rate = 48000.0, seconds = 3.0;
    auto folder = appDataFolder.getChildFile ("compsox");
    folder.createDirectory();

    auto in = square (1, (int) (rate * seconds), juce::Decibels::decibelsToGain (-0.92f), rate);
    auto inFile = folder.getChildFile ("square.wav"), soxFile = folder.getChildFile ("sox.wav"),
         ourFile = folder.getChildFile ("ours.wav");
    ASSERT_TRUE (writeWave (inFile, in, rate));

    juce::String output;
    // The points -6,-6 and 0,-6 make the transfer curve flat above -6 dB, which is what ratio 0
    // does in ours. Dither is off and the output is floating point, so neither adds noise to the
    // measured levels.
    ASSERT_TRUE (runSox ({ "-D", inFile.getFullPathName(), "-e", "floating-point", soxFile.getFullPathName(),
                           "compand", "0.001,0.3", "-6,-6,0,-6" }, output)) << output;

    auto comp = makeCompressor ({ { compids::threshold, juce::Decibels::decibelsToGain (-6.0f) }, { compids::ratio, 0.0f } });
    prepare (*comp, rate);
    juce::AudioBuffer<float> out (in);
    process (*comp, out);
    ASSERT_TRUE (writeWave (ourFile, out, rate));

    // A square wave has equal peak and RMS levels, which is why the input control expects -0.92
    // for both statistics.
    for (auto stat : { "Pk lev dB", "RMS lev dB" })
    {
        SCOPED_TRACE (stat);
        const double theirs = soxStat (soxFile, seconds, stat), ours = soxStat (ourFile, seconds, stat);
        // Without this, two failed measurements would both be -1000 and agree with each other.
        ASSERT_GT (theirs, -100.0);
        EXPECT_NEAR (ours, theirs, 0.1);
        EXPECT_NEAR (soxStat (inFile, seconds, stat), -0.92, 0.05) << "the control: the input is not limited";
    }
}

// A third channel carries another track's signal: it ducks the main pair only with the
// trigger on, scaled by the side-chain gain; without a third channel the trigger falls back to
// the stereo sum.
TEST_F (CompressorFilterTest, AKeyBurstDucksTheMainPairOnlyWithTheTriggerOn)
{
    struct Case { const char* name; int channels; bool trigger; float inputDb, main; bool ducks; };
    // The main level of 0.25 lies under the default threshold of about 0.501, so only the key, at
    // 1.0 during the burst, can cause ducking. Turned down by 24 dB the key reaches just 0.063 and
    // stays under it too. The loud pair at 0.9 crosses the threshold by itself, which shows the
    // fallback really detects.
    const Case cases[] = {
        { "trigger on", 3, true, 0.0f, 0.25f, true },
        { "trigger off", 3, false, 0.0f, 0.25f, false },
        { "trigger on, key turned down", 3, true, -24.0f, 0.25f, false },
        { "trigger on, no third channel", 2, true, 0.0f, 0.25f, false },
        { "trigger on, no third channel, loud pair", 2, true, 0.0f, 0.9f, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto comp = makeCompressor ({ { compids::sidechainTrigger, c.trigger }, { compids::inputDb, c.inputDb },
                                      { compids::attack, 1.0f } });
        prepare (*comp, 48000.0);

        constexpr int length = 9600;
        juce::AudioBuffer<float> b (c.channels, length);

        for (int i = 0; i < length; ++i)
        {
            b.setSample (0, i, c.main);
            b.setSample (1, i, c.main);

            if (c.channels > 2)
                b.setSample (2, i, i >= 2400 && i < 4800 ? 1.0f : 0.0f);   // the burst
        }

        juce::AudioBuffer<float> in (b);
        process (*comp, b);

        // Sample 4700 is 2300 samples, about 48 ms, into the burst, many times the 1 ms attack,
        // and still before the burst ends at 4800. The settled gain is then near 0.75, well under
        // the 0.9 limit.
        const float duckedGain = b.getSample (0, 4700) / in.getSample (0, 4700);

        if (c.ducks)
            EXPECT_LT (duckedGain, 0.9f);
        else
            EXPECT_EQ (duckedGain, 1.0f);

        if (c.channels > 2)
            EXPECT_EQ (b.getSample (0, 2000), c.main) << "before the burst";

        if (c.channels > 2)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (b.getSample (2, i), in.getSample (2, i)) << "the key is not processed";
    }
}

// Two counts differ here: the processed buffer comes back with three channels, main pair plus key,
// while the effect reports two outputs. At 0.1 the signal is below the threshold, so the 6 dB
// make-up, a factor of 1.995, is the whole change, and the key channel must not receive it.
TEST_F (CompressorFilterTest, FourChannelsLeaveWithThreeOfWhichTwoAreProcessed)
{
    auto comp = makeCompressor ({ { compids::outputDb, 6.0f } });
    prepare (*comp, 48000.0);

    auto b = square (4, 512, 0.1f);
    juce::AudioBuffer<float> in (b);
    EXPECT_EQ (process (*comp, b), 3);
    EXPECT_EQ (comp->getNumOutputChannels (4), 2);

    EXPECT_NEAR (b.getSample (0, 100), in.getSample (0, 100) * std::pow (10.0f, 0.3f), 1.0e-6f);
    EXPECT_EQ (b.getSample (2, 100), in.getSample (2, 100));
}

TEST_F (CompressorFilterTest, BadValuesFromAFileGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; juce::NamedValueSet properties; };
    const Case cases[] = {
        { "NaN", { { compids::threshold, nan }, { compids::ratio, nan }, { compids::attack, nan },
                   { compids::release, nan }, { compids::outputDb, nan }, { compids::inputDb, nan } } },
        { "out of range", { { compids::threshold, 0.0f }, { compids::ratio, -3.0f }, { compids::attack, 0.0f },
                            { compids::release, -1.0f }, { compids::outputDb, 500.0f } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto comp = makeCompressor (c.properties);
        prepare (*comp, 22050.0);

        // Mono and stereo run on the same instance without a reset, so a NaN left in the detector
        // by the first pass would show up in the second.
        for (int channels : { 1, 2 })
        {
            auto b = square (channels, 22050, 1.0f, 22050.0);
            process (*comp, b);
            ASSERT_TRUE (allFinite (b));
            // Finiteness alone would not catch an unlimited make-up: 500 dB is a factor of 1e25,
            // which still fits in a float. The bound of 20, about 26 dB, does.
            EXPECT_LT (b.getMagnitude (0, b.getNumSamples()), 20.0f);
        }
    }
}

TEST_F (CompressorFilterTest, RestoreCopiesOnlyTheStoredProperties)
{
    auto comp = makeCompressor ({ { compids::attack, 20.0f } });

    // The source holds only two properties. The attack is absent from it and must keep its 20 ms
    // instead of returning to a default, and the automatable parameter must follow the restored
    // ratio.
    juce::ValueTree source (compids::FILTER);
    source.setProperty (compids::ratio, 0.25f, nullptr);
    source.setProperty (compids::sidechainTrigger, true, nullptr);
    comp->restorePluginStateFromValueTree (source);

    EXPECT_EQ (comp->ratio.get(), 0.25f);
    EXPECT_TRUE (comp->sidechainTrigger.get());
    EXPECT_EQ (comp->attackMs.get(), 20.0f);
    EXPECT_EQ (comp->ratioParam->getCurrentValue(), 0.25f);
}

// The trigger shows or hides the side-chain gain: panels showing the plug-in are rebuilt.
TEST_F (CompressorFilterTest, TheTriggerSwitchRefreshesPanelsShowingThePlugin)
{
    auto comp = makeCompressor();
    fervaline_engine::SelectionManager showing, other;
    showing.selectOnly (comp.get());

    // Both counts are taken after the selection is made, since selecting may itself count as a
    // change. The second manager shows nothing of this plug-in and must stay still.
    const int before = showing.getChangeCount(), otherBefore = other.getChangeCount();
    comp->attackMs = 50.0f;
    EXPECT_EQ (showing.getChangeCount(), before) << "another property rebuilds nothing";

    comp->sidechainTrigger = true;
    EXPECT_GT (showing.getChangeCount(), before);
    EXPECT_TRUE (showing.isSelected (comp.get())) << "the selection comes back as it was";
    EXPECT_EQ (other.getChangeCount(), otherBefore);
}

// The block's settings are kept between blocks: every way a value or the rate moves must reach
// the next block. From a silent first block the detector state is exactly zero, so the second
// block must equal, bit for bit, that of a compressor that had the new setting from the start.
TEST_F (CompressorFilterTest, EveryWayASettingMovesReachesTheNextBlock)
{
    using Move = std::function<void (CompressorFilter&)>;
    const juce::NamedValueSet above { { compids::threshold, 0.9f } };    // the signal stays below it
    // A 256-sample block lasts 5.3 ms at 48 kHz, far less than this 100 ms attack, so the detector
    // is still climbing all through it and a changed attack or rate alters the samples.
    const juce::NamedValueSet below { { compids::threshold, 0.1f }, { compids::attack, 100.0f } };

    struct Case
    {
        const char* name;
        juce::NamedValueSet initial;
        Move move;
        double rateAfter = 48000.0;
    };

    const Case cases[] = {
        { "the threshold, live", above, [] (CompressorFilter& c) { c.thresholdParam->applyNewValue (0.1f, false); } },
        { "the threshold, following a curve", above, [] (CompressorFilter& c) { c.thresholdParam->applyNewValue (0.1f, true); } },
        { "the threshold's stored property (undo, a panel)", above,
          [] (CompressorFilter& c) { c.state.setProperty (compids::threshold, 0.1f, nullptr); } },
        { "the attack, following a curve", below, [] (CompressorFilter& c) { c.attackParam->applyNewValue (0.5f, true); } },
        { "the make-up gain, live", below, [] (CompressorFilter& c) { c.outputGainParam->applyNewValue (6.0f, false); } },
        { "the device rate", below, [] (CompressorFilter&) {}, 8000.0 },
    };

    auto runTwoBlocks = [this] (CompressorFilter& c, const Move& betweenBlocks, double rateAfter)
    {
        prepare (c, 48000.0);
        juce::AudioBuffer<float> silence (2, 256);
        silence.clear();
        process (c, silence);

        betweenBlocks (c);

        // The rate is changed the way a device restart does it, released and then prepared again.
        if (rateAfter != 48000.0)
        {
            c.baseClassDeinitialise();
            prepare (c, rateAfter);
        }

        // The samples are generated for 48 kHz even when the effect now runs at 8 kHz, so every
        // run gets the same input and a difference can come only from the settings.
        auto block = square (2, 256, 0.5f, 48000.0, 1000.0);
        process (c, block);
        return block;
    };

    const Move nothing = [] (CompressorFilter&) {};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Three instances, because each run leaves its own detector state behind.
        auto moved = makeCompressor (c.initial), reference = makeCompressor (c.initial), unmoved = makeCompressor (c.initial);

        const auto got = runTwoBlocks (*moved, c.move, c.rateAfter);

        c.move (*reference);    // the new setting before any block
        const auto wanted = runTwoBlocks (*reference, nothing, c.rateAfter);
        // This run keeps the initial settings and rate. The rate case has an empty move, so the
        // difference from this run is what shows that the new rate arrived.
        const auto old = runTwoBlocks (*unmoved, nothing, 48000.0);

        bool differsFromOld = false;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ (got.getSample (ch, i), wanted.getSample (ch, i)) << ch << ", " << i;
                differsFromOld = differsFromOld || got.getSample (ch, i) != old.getSample (ch, i);
            }
        }

        EXPECT_TRUE (differsFromOld) << "the control: the new setting must change the block";
    }
}
