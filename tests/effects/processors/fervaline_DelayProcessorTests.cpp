/*
 * Renders audio through the stereo and tape delay processors and checks the result, together with
 * the HostPosition and DelayTimeGlide code they rest on. Tests set parameters by id, run blocks,
 * and then either read the engine's own state (glide targets, line contents, sample rate) or hand
 * raw files to delay_model.py, which answers with one number to hold against a limit. FakePlayHead
 * plays the host's transport for the tests of synced times. renderDelayThrough prepares the
 * processor itself, so the tests that use it set their parameters first and then read the buffer
 * it returns.
 */
#include "support/fervaline_TestSupport.h"
#include "../support/fervaline_EffectTestFiles.h"

#include <effects/framework/fervaline_HostPosition.h>
#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/processors/fervaline_StereoDelayAudioProcessor.h>
#include <effects/processors/fervaline_TapeDelayAudioProcessor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // The same rate goes to the processors and, as text, to delay_model.py. Both sides must count
    // samples alike, or every echo would be compared at the wrong place.
    constexpr double rate = 48000.0;

    // Takes values in the parameters' own units, such as milliseconds, percent or hertz, not the 0
    // to 1 of a normalised parameter. A value may be snapped to a step on the way in, so a test
    // that needs the exact figure reads it back from the parameter state.
    void setValues (FervalineAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
    {
        for (auto& [id, v] : values)
        {
            ParameterBinding binding (p.getParameterState(), id);
            // An unknown id ends this helper, not the calling test: the ids after it keep their
            // old values and the test runs on, already marked as failed with the id in the
            // message.
            ASSERT_NE (binding.parameter, nullptr) << id;
            binding.setValue (v);
        }
    }

    /** A play head that gives the position it holds, or none. */
    struct FakePlayHead  : public juce::AudioPlayHead
    {
        // Empty until set() runs, which makes a fresh object the case of a host that has a play
        // head but gives no position.
        juce::Optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override    { return position; }

        void set (double bpm, int numerator, int denominator, double seconds = 0.0, bool playing = true)
        {
            // Starts from a blank PositionInfo, so the fields not set below stay absent and
            // nothing is left over from an earlier call.
            PositionInfo p;
            p.setBpm (bpm);
            p.setTimeSignature (TimeSignature { numerator, denominator });
            p.setTimeInSeconds (seconds);
            p.setIsPlaying (playing);
            position = p;
        }
    };

    /** Runs the whole input (stereo) through the processor in blocks; returns the output. */
    juce::AudioBuffer<float> renderDelayThrough (juce::AudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize = 512)
    {
        // Must come before the first processBlock. blockSize is the largest block the loop below
        // will send, so the processor is prepared for it.
        p.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            // The last block takes what is left. 12000 samples in blocks of 333 make 36 full
            // blocks, 11988 samples, and a last one of 12.
            const int n = std::min (blockSize, out.getNumSamples() - start);
            // This buffer refers to the memory of out and owns none, so processBlock overwrites
            // out in place and nothing has to be copied back.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (block, midi);
        }

        return out;
    }

    /** Past the first block: a new processor's sources fade in over it (they start "off"). */
    juce::AudioBuffer<float> impulses (int numSamples)
    {
        // The caller's block size must be at most 400 for both impulses to lie past the first
        // block; the stereo test uses 333. Their places, signs and sizes differ between the
        // channels, so swapped or mixed channels show up in the result.
        juce::AudioBuffer<float> b (2, numSamples);
        b.clear();
        b.setSample (0, 400, 1.0f);
        b.setSample (1, 600, -0.5f);
        return b;
    }

    // Nine decimals carry a short time such as 0.0031 s to the model with far less error than the
    // limits the tests allow.
    juce::String text (float v)   { return juce::String (v, 9); }
}

//==============================================================================
TEST (HostPosition, SaysWhetherTheHostGaveOneAndMendsTempoAndSignature)
{
    // silent is never given a position, while zeros has one whose tempo and signature cannot be
    // used. The two must be told apart: only the first counts as having no position.
    FakePlayHead silent, zeros, playing;
    zeros.set (0.0, 0, 0, 3.5, true);
    playing.set (97.0, 7, 8, 12.25, true);

    // The values expected from HostPosition::read for each head. Where there is no position they
    // are the defaults: 120 bpm, 4/4, time 0, not playing.
    struct Case { juce::AudioPlayHead* head; bool has; double bpm; int numerator, denominator; double seconds; };
    const Case cases[] = { { nullptr, false, 120.0, 4, 4, 0.0 },
                           { &silent, false, 120.0, 4, 4, 0.0 },       // a play head that gives none
                           { &zeros, true, 120.0, 4, 4, 3.5 },         // tempo 0, 0/0
                           { &playing, true, 97.0, 7, 8, 12.25 } };

    for (auto& c : cases)
    {
        const auto p = HostPosition::read (c.head);
        EXPECT_EQ (p.hasPosition, c.has);
        // get() gives a pointer only when the host gave a position, though info is filled in
        // either way.
        EXPECT_EQ (p.get() != nullptr, c.has);
        EXPECT_EQ (p.info.bpm, c.bpm);
        EXPECT_EQ (p.info.timeSigNumerator, c.numerator);
        EXPECT_EQ (p.info.timeSigDenominator, c.denominator);
        EXPECT_EQ (p.info.timeInSeconds, c.seconds);
        // Both heads that hold a position were set to playing, and the default is stopped, so here
        // isPlaying has to equal the has column.
        EXPECT_EQ (p.info.isPlaying, c.has);
    }
}

// Adds nothing to its base; it gives the stereo tests a suite name of their own.
struct StereoDelay  : public ScratchAppDataTest {};

TEST_F (StereoDelay, ImpulsesGiveTheEchoTrainOfTheModelThroughTheCuts)
{
    // Times are in seconds, feedbacks, dry and wet in percent, cuts in hertz. One low cut and one
    // high cut serve both channels, as the model takes a single pair.
    struct Case { float tL, tR, fbL, xfbL, fbR, xfbR, panL, panR, lowCut, highCut, dry, wet; };
    const Case cases[] = {
        { 0.01f, 0.0173f, 50.0f, 20.0f, 30.0f, -40.0f, -1.0f, 1.0f, 20.0f, 20000.0f, 0.0f, 100.0f },   // cross feedback
        { 0.005f, 0.0031f, -99.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 20.0f, 20000.0f, 0.0f, 100.0f },    // -99 % inverts
        { 0.0123f, 0.0077f, 40.0f, 10.0f, 60.0f, 0.0f, 0.0f, 0.5f, 500.0f, 3000.0f, 70.0f, 30.0f },    // pans and cuts, dry
    };

    for (auto& c : cases)
    {
        // fbL differs in each row (50, -99, 40), so it is enough to tell which case failed.
        SCOPED_TRACE (c.fbL);
        StereoDelayAudioProcessor p;
        // Sync is switched off so that the millisecond times count. The table's seconds become
        // milliseconds here and are divided back for the model.
        setValues (p, { { "delaysync", 0.0f }, { "ldelayms", c.tL * 1000.0f }, { "rdelayms", c.tR * 1000.0f },
                        { "lfeedback", c.fbL }, { "lcrossfeedback", c.xfbL }, { "rfeedback", c.fbR }, { "rcrossfeedback", c.xfbR },
                        { "lpan", c.panL }, { "rpan", c.panR }, { "llowcut", c.lowCut }, { "rlowcut", c.lowCut },
                        { "lhighcut", c.highCut }, { "rhighcut", c.highCut }, { "dry", c.dry }, { "wet", c.wet } });

        // The plain values the parameters hold (snapped to their steps) are what the model gets.
        auto value = [&p] (const char* id) { return p.getParameterState().getRawParameterValue (id)->load(); };
        // A quarter of a second. The longest delay in the table is 17.3 ms, so there is room for
        // many rounds of feedback.
        const auto input = impulses (12000);
        // 333 does not divide the length, so the render also covers a short last block, and echoes
        // fall at changing places within the blocks.
        const auto output = renderDelayThrough (p, input, 333);

        // The script gets the input, the output and the settings, makes the comparison itself and
        // returns the error as one number. The arguments go by position: the two times, the four
        // feedbacks, the pans, the cuts, then dry and wet. Percentages go over as fractions.
        const auto error = oracleNumber ("delay_model.py", { "echoes", juce::String (rate),
                                         writeInterleaved (input, "fervaline_delay_in.raw").getFullPathName(),
                                         writeInterleaved (output, "fervaline_delay_out.raw").getFullPathName(),
                                         text (value ("ldelayms") / 1000.0f), text (value ("rdelayms") / 1000.0f),
                                         text (value ("lfeedback") / 100.0f), text (value ("lcrossfeedback") / 100.0f),
                                         text (value ("rfeedback") / 100.0f), text (value ("rcrossfeedback") / 100.0f),
                                         text (value ("lpan")), text (value ("rpan")), text (c.lowCut), text (c.highCut),
                                         text (value ("dry") / 100.0f), text (value ("wet") / 100.0f) });
        EXPECT_LT (error, 1e-4);
    }
}

TEST_F (StereoDelay, SyncedTimesFollowTheHostTempoAndSignature)
{
    // note picks a fraction of the bar and offset multiplies it; seconds is the expected delay. In
    // the rows below, 0 acts as a half bar, 1 as a quarter and 3 as a sixteenth. A 3/4 bar at 90
    // bpm lasts 2 s, a quarter of it 0.5 s, and × 1.5 gives 0.75 s.
    struct Case { double bpm; int numerator, denominator; bool hasPlayHead; float note, offset, seconds; };
    const Case cases[] = {
        { 120.0, 4, 4, true, 3.0f, 1.0f, 0.125f },     // a sixteenth at 120 bpm
        { 0.0, 0, 0, true, 3.0f, 1.0f, 0.125f },       // tempo 0 and 0/0 count as 120 and 4/4
        { 120.0, 4, 4, false, 0.0f, 2.0f, 2.0f },      // no play head: 120 bpm 4/4, two half bars
        { 90.0, 3, 4, true, 1.0f, 1.5f, 0.75f },       // a quarter of a 3/4 bar at 90 bpm, × 1.5
        { 10.0, 4, 4, true, 0.0f, 2.0f, 5.0f },        // longer than 5 s: held at 5 s
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        StereoDelayAudioProcessor p;
        FakePlayHead head;
        head.set (c.bpm, c.numerator, c.denominator);

        // Without this call the processor has no play head at all, which is a different case from
        // a play head that reports zeros.
        if (c.hasPlayHead)
            p.setPlayHead (&head);

        setValues (p, { { "delaysync", 1.0f }, { "ldelaynote", c.note }, { "ldelayoffset", c.offset } });
        p.prepareToPlay (rate, 64);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);

        // The target is read and not the current delay, which may still be gliding towards it
        // after a single block of 64 samples.
        EXPECT_NEAR (p.getEngine().glideL.target, c.seconds, 1e-6);
        // The position kept for later readers is the mended one: a host tempo of 0 is stored as
        // 120.
        EXPECT_EQ (p.getLastPositionInfo().bpm, c.bpm > 0.0 ? c.bpm : 120.0);
    }
}

TEST_F (StereoDelay, ASourceChangeCrossfadesOverOneBlock)
{
    StereoDelayAudioProcessor p;
    // With both feedbacks into the left line at zero, the line holds nothing but its selected
    // source, so its contents can be compared sample by sample.
    setValues (p, { { "lfeedback", 0.0f }, { "lcrossfeedback", 0.0f } });
    StereoDelayEngine::Values values;

    // getRawParameterValue returns a pointer to the live value, so values stays tied to p: the
    // later setValues call reaches the engine without filling the array again. p has to outlive
    // the engine's use of it.
    for (int i = 0; i < StereoDelayEngine::numParameters; ++i)
        values[(size_t) i] = p.getParameterState().getRawParameterValue (juce::String (p.getParameterIDText (i)));

    StereoDelayEngine engine;
    const auto position = HostPosition::makeDefault();
    engine.updateParameters (values, position);
    engine.prepare (rate, 64);

    // Feeds a constant 1 on the left and -1 on the right, so each sample in the line tells which
    // source it came from and in what proportion. The parameters are updated before each block,
    // and that is where a new source is noticed.
    auto run = [&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 64);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), -1.0f, 64);
        engine.updateParameters (values, position);
        engine.process (block, 64);
    };

    // This block fills samples 0 to 63 of the line, where the source is still fading in; the
    // checks below therefore start at 64.
    run();
    run();   // the left input, steady
    setValues (p, { { "lsource", 2.0f } });
    run();   // from the left input to the right one
    run();

    // What the left line was fed, sample by sample: L, then L fading to R over one block, then R.
    const auto& fed = engine.lineL.samples;

    // In the crossfade the left input weighs 1 - k/64 and the right one k/64. That gives 1 at k =
    // 0, 0 at k = 32 and -0.96875 at k = 63; the full -1 comes with the first sample of the next
    // block.
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_FLOAT_EQ (fed[(size_t) (64 + k)], 1.0f) << k;
        EXPECT_NEAR (fed[(size_t) (128 + k)], 1.0f - 2.0f * (float) k / 64.0f, 1e-6f) << k;
        EXPECT_FLOAT_EQ (fed[(size_t) (192 + k)], -1.0f) << k;
    }
}

TEST (DelayTimeGlide, ArrivesAfterExactlyItsLengthAndRetargetsFromWhereItStands)
{
    // 0.2 s at 48 kHz is 9600 steps. The loop below makes 9599 of them, none of which may land on
    // the target.
    const int length = (int) std::floor (0.2 * rate);
    DelayTimeGlide g;
    // The target is set before reset() so that the glide stands at 0.5 when retarget() sends it
    // off.
    g.target = 0.5f;
    g.reset (length);
    g.retarget (0.01f);

    float last = 0.5f;

    for (int i = 1; i < length; ++i)
    {
        last = g.next();
        ASSERT_NE (last, 0.01f) << "arrived early, at " << i;
    }

    // The last step must give the target exactly, not a value next to it left by the rounding of
    // thousands of additions.
    EXPECT_EQ (g.next(), 0.01f);

    // Half-way, a new target starts from the value of the moment: no step.
    g.reset (length);
    // Puts the glide back at 0.5, so the second part does not depend on where the first one ended.
    g.target = 0.5f;
    g.reset (length);
    g.retarget (0.01f);

    for (int i = 0; i < length / 2; ++i)
        last = g.next();

    // The tolerance also tells the new glide from the old. On an even ramp the old one moves about
    // 5.1e-5 per step and would fail, while the new one, from about 0.255 to 0.3, moves about
    // 4.7e-6.
    g.retarget (0.3f);
    EXPECT_NEAR (g.next(), last, 1e-5);
}

TEST_F (StereoDelay, RefusesMonoLayoutsAndSurvivesBadBlocks)
{
    StereoDelayAudioProcessor p;
    auto layout = p.getBusesLayout();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // A refused layout must leave the processor as it was, which the channel count after it
    // confirms.
    EXPECT_FALSE (p.setBusesLayout (layout));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);

    // Sample rate 0 prepares at 44.1 kHz.
    p.prepareToPlay (0.0, 128);
    EXPECT_EQ (p.getEngine().sampleRate, 44100.0);
    // The line holds 5.1 s, a little more than the 5 s at which a synced time is held, so the
    // longest delay still finds its sample in the line.
    EXPECT_EQ (p.getEngine().lineL.length, (int) std::ceil (44100.0 * 5.1));

    // A one-channel block (a host that ignored the layout) and a block of 0 samples pass.
    juce::MidiBuffer midi;
    // No expectation follows the mono and the empty block: the check is that both calls return.
    juce::AudioBuffer<float> mono (1, 128);
    mono.clear();
    p.processBlock (mono, midi);
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);

    // NaN in the input reaches the lines and the output: the delay does not repair the host's
    // samples. A prepare clears the lines and filters again.
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    block.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    p.processBlock (block, midi);
    EXPECT_TRUE (std::isnan (block.getSample (0, 5)));
}

TEST_F (StereoDelay, AnOutputCallbackRemovedIsNeverCalledAgain)
{
    StereoDelayAudioProcessor p;
    p.prepareToPlay (rate, 64);
    // The callback adds to this from the audio thread while the test thread reads it, hence the
    // atomic. It is captured by reference, so the thread has to be joined before it goes out of
    // scope.
    std::atomic<int> calls { 0 };
    std::atomic<bool> running { true };
    p.setOutputCallback ([&calls] (const juce::AudioBuffer<float>&) { ++calls; });

    std::thread audio ([&p, &running]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;

        while (running)
        {
            block.clear();
            p.processBlock (block, midi);
        }
    });

    // Waits until the callback has clearly been running, so that the removal below happens in the
    // middle of live processing.
    while (calls < 20)
        std::this_thread::yield();

    // Removes the callback while the other thread is still inside its loop. The count is read
    // directly afterwards, so a call still in progress when this returns could raise it later and
    // fail the test.
    p.setOutputCallback ({});
    const int afterRemoval = calls;
    const auto until = juce::Time::getMillisecondCounter() + 100;

    // Blocks keep running for another 100 ms, which gives a callback that was not really removed
    // many chances to be called.
    while (juce::Time::getMillisecondCounter() < until)
        std::this_thread::yield();

    running = false;
    audio.join();
    EXPECT_EQ (calls.load(), afterRemoval);
}

//==============================================================================
struct TapeDelay  : public ScratchAppDataTest {};

TEST_F (TapeDelay, ImpulsesPingPongBetweenTheLinesAsTheModelSays)
{
    TapeDelayAudioProcessor p;
    setValues (p, { { "delaySync", 0.0f }, { "delayMS", 100.0f }, { "delayTrim", 1.2f }, { "feedback", 99.0f },
                    { "lowcut", 20.0f }, { "highcut", 20000.0f }, { "dry", 0.0f }, { "wet", 100.0f } });
    auto value = [&p] (const char* id) { return p.getParameterState().getRawParameterValue (id)->load(); };
    // The engine's own rounding of the trim is used for the expected times, so the model and the
    // engine work from the same number.
    const float trim = TapeDelayEngine::trimInHundredths (value ("delayTrim"));
    EXPECT_EQ (trim, 1.2f);

    juce::AudioBuffer<float> input (2, 24000);
    input.clear();
    input.setSample (0, 10, 1.0f);
    const auto output = renderDelayThrough (p, input, 256);

    // The arguments keep the order of the stereo test's call, with "tape" added at the end. With
    // trim 1.2 and 100 ms the left time is 0.12 s and the right one about 0.0833 s.
    const auto error = oracleNumber ("delay_model.py", { "echoes", juce::String (rate),
                                     writeInterleaved (input, "fervaline_tape_in.raw").getFullPathName(),
                                     writeInterleaved (output, "fervaline_tape_out.raw").getFullPathName(),
                                     text (trim * 0.1f), text (0.1f / trim), text (0.99f), "0", "0", "0", "0", "0",
                                     "20", "20000", "0", "1", "tape" });
    EXPECT_LT (error, 1e-4);

    // Left first, then right, then left again, each 0.99 of the one before.
    // The sum round each echo: the cuts and the split over two samples leave it alike for each.
    auto energyAround = [&output] (int channel, double seconds)
    {
        // Seconds become samples with rate - 1, and offset below divides by the same figure, so
        // the impulse's sample 10 comes out as 10 again.
        const int centre = (int) ((rate - 1.0) * seconds);
        double e = 0.0;

        for (int i = centre - 40; i < centre + 40; ++i)
            e += output.getSample (channel, i);

        return std::abs (e);
    };

    // The three echoes fall about 0.12, 0.203 and 0.323 s after the impulse, all well within the
    // half second rendered.
    const double tL = trim * 0.1, tR = 0.1 / trim, offset = 10.0 / (rate - 1.0);
    const double first = energyAround (0, offset + tL), second = energyAround (1, offset + tL + tR),
                 third = energyAround (0, offset + 2 * tL + tR);
    EXPECT_NEAR (second / first, 0.99, 0.01);
    EXPECT_NEAR (third / second, 0.99, 0.01);
    // The right channel must be silent while the left one has its first echo, or the lines would
    // not be taking turns.
    EXPECT_LT (energyAround (1, offset + tL), first * 1e-3);
}

TEST_F (TapeDelay, TimesTrimAndSyncFloor)
{
    // left and right are the expected times in seconds. The synced rows leave ms unused; the free
    // one leaves note, offset and bpm unused. At 240 bpm a 4/4 bar lasts 1 s, a sixteenth 62.5 ms
    // and half of that 31.25 ms, which is under the floor.
    struct Case { float sync, ms, trim, note, offset, bpm, left, right; };
    const Case cases[] = {
        { 1.0f, 500.0f, 1.0f, 3.0f, 1.0f, 120.0f, 0.125f, 0.125f },       // the default program
        { 1.0f, 500.0f, 1.0f, 3.0f, 0.5f, 120.0f, 0.0625f, 0.0625f },     // above the 60 ms floor
        { 1.0f, 500.0f, 1.0f, 3.0f, 0.5f, 240.0f, 0.06f, 0.06f },         // 31.25 ms raised to 60 ms
        { 0.0f, 500.0f, 1.5f, 3.0f, 1.0f, 120.0f, 0.75f, 0.5f / 1.5f },   // trim 1.5: 750 / 333.33 ms
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        TapeDelayAudioProcessor p;
        FakePlayHead head;
        head.set (c.bpm, 4, 4);
        p.setPlayHead (&head);
        setValues (p, { { "delaySync", c.sync }, { "delayMS", c.ms }, { "delayTrim", c.trim },
                        { "delayNote", c.note }, { "delayNoteOffset", c.offset } });

        p.prepareToPlay (rate, 64);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);

        EXPECT_NEAR (p.getEngine().glideL.target, c.left, 1e-6);
        EXPECT_NEAR (p.getEngine().glideR.target, c.right, 1e-6);
    }
}

TEST_F (TapeDelay, FiveSecondsAtTrimOnePointFiveEchoAtSevenAndAHalfSeconds)
{
    TapeDelayAudioProcessor p;
    setValues (p, { { "delaySync", 0.0f }, { "delayMS", 5000.0f }, { "feedback", 0.0f },
                    { "dry", 0.0f }, { "wet", 100.0f } });
    setValues (p, { { "delayTrim", 1.5f } });
    // 7.6 s leaves a tenth of a second after the echo expected at 7.5 s.
    juce::AudioBuffer<float> input (2, (int) (rate * 7.6));
    input.clear();
    input.setSample (0, 0, 1.0f);
    const auto output = renderDelayThrough (p, input, 512);

    const auto* left = output.getReadPointer (0);
    // Compares absolute values, so an inverted echo would be found as well.
    const auto peakAt = (int) (std::max_element (left, left + output.getNumSamples(),
                                                 [] (float a, float b) { return std::abs (a) < std::abs (b); }) - left);
    EXPECT_NEAR (peakAt, (rate - 1.0) * 7.5, 3.0);

    // A 6 s line would have wrapped the read and put the echo at 1.5 s.
    const auto early = juce::FloatVectorOperations::findMinAndMax (left + (int) (rate * 1.4), (int) (rate * 0.2));
    EXPECT_LT (std::max (std::abs (early.getStart()), std::abs (early.getEnd())), 1e-6f);
}

TEST_F (TapeDelay, WowSwingsTheDelayByTenMillisecondsOverTheRateAtMost)
{
    // The two rows fit a swing of 10 ms divided by the rate, held at 10 ms: 10 Hz gives 1 ms,
    // while 0.5 Hz would give 20 ms and stays at 10.
    struct Case { float wowHz; double swingMs; };
    const Case cases[] = { { 0.5f, 10.0 }, { 10.0f, 1.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.wowHz);
        TapeDelayAudioProcessor p;
        // With flutter, feedback and the dry signal at zero, the wow is the only thing that moves
        // the tone's delay.
        setValues (p, { { "delaySync", 0.0f }, { "delayMS", 200.0f }, { "feedback", 0.0f }, { "wowFreq", c.wowHz },
                        { "wowInt", 100.0f }, { "flutterInt", 0.0f }, { "dry", 0.0f }, { "wet", 100.0f } });

        // The buffer is not cleared first because the loop and the copy after it write every
        // sample of both channels. 4.6 s holds a little over two turns of the slow 0.5 Hz wow.
        juce::AudioBuffer<float> input (2, (int) (rate * 4.6));

        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

        input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
        const auto output = renderDelayThrough (p, input, 512);
        const auto swing = oracleNumber ("delay_model.py", { "swing", juce::String (rate), writeInterleaved (output, "fervaline_wow_out.raw").getFullPathName(),
                                         "1000", "0.3" });
        EXPECT_NEAR (swing, c.swingMs, c.swingMs * 0.03);
    }
}

TEST_F (TapeDelay, HissHasTheStatedLevelAndIsUncorrelatedBetweenTheChannels)
{
    TapeDelayAudioProcessor p;
    setValues (p, { { "noise", 100.0f }, { "dry", 0.0f }, { "wet", 100.0f }, { "feedback", 0.0f } });
    juce::AudioBuffer<float> silence (2, (int) (rate * 10.0));
    silence.clear();
    const auto output = renderDelayThrough (p, silence, 512);

    // Leaves nine of the ten seconds, 432000 samples. Chance alone gives two independent noises a
    // correlation of about 0.0015 over that length, well under the limit of 0.01.
    const int from = (int) rate;   // after the cuts have settled
    double sumL = 0, sumR = 0, sumLL = 0, sumRR = 0, sumLR = 0;
    const int n = output.getNumSamples() - from;

    for (int i = from; i < output.getNumSamples(); ++i)
    {
        const double l = output.getSample (0, i), r = output.getSample (1, i);
        sumL += l; sumR += r; sumLL += l * l; sumRR += r * r; sumLR += l * r;
    }

    // Standard deviations with the mean taken out, so a constant offset in the output would not
    // count as hiss.
    const double sdL = std::sqrt (sumLL / n - (sumL / n) * (sumL / n));
    const double sdR = std::sqrt (sumRR / n - (sumR / n) * (sumR / n));
    const double correlation = (sumLR / n - (sumL / n) * (sumR / n)) / (sdL * sdR);

    // 0.01 before the cuts; the model says what the two cuts leave of white noise.
    const double kept = oracleNumber ("delay_model.py", { "noisegain", juce::String (rate), "20", "20000" });
    EXPECT_NEAR (sdL, 0.01 * kept, 0.0002);
    EXPECT_NEAR (sdR, 0.01 * kept, 0.0002);
    EXPECT_LT (std::abs (correlation), 0.01);
}

TEST_F (TapeDelay, RefusesMonoLayoutsAndPreparesAtRateZero)
{
    TapeDelayAudioProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout));

    p.prepareToPlay (0.0, 128);
    EXPECT_EQ (p.getEngine().sampleRate, 44100.0f);
    // 7.6 s again leaves a margin, here over the 7.5 s that 5 s at trim 1.5 asks for.
    EXPECT_EQ (p.getEngine().lineL.length, (int) std::ceil (44100.0f * 7.6));

    // No play head: the oscillators keep their own clock; the output stays finite.
    setValues (p, { { "wowInt", 100.0f }, { "flutterInt", 100.0f }, { "noise", 100.0f } });
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;

    for (int b = 0; b < 50; ++b)
    {
        // Refilled for each block because processBlock writes its output over the input.
        for (int i = 0; i < 128; ++i)
            block.setSample (0, i, 0.5f), block.setSample (1, i, -0.5f);

        p.processBlock (block, midi);
    }

    // Looks at the 50th block only, when the oscillators, the hiss and the delay have run for 6400
    // samples.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
}

} // namespace fervaline_test
