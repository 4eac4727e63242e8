/*
 * Drives TimeStretcher through creation, speed limits, block processing, reset and its FIFO form,
 * and judges it by state, return values and output level. Processing follows one cycle:
 * initialise, set speed and pitch, then for each block ask getFramesNeeded() for the input size
 * and hand over that many frames, which yields one block of getSamplesPerBlock() samples.
 * runBlocks() runs this cycle on plain buffers and TestFifo serves the FIFO overload. Allocations
 * are counted by a separate helper program, whose printed text is checked here.
 */
#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

#include "support/fervaline_TestSupport.h"

#include <cmath>

using fervaline_engine::TimeStretcher;

namespace
{
    /** Collects what is logged while it exists. */
    struct CapturingLogger  : public juce::Logger
    {
        // The old logger must be fetched before this one replaces it. The destructor puts it back,
        // so a test that leaves its scope early on a failed ASSERT doesn't leave a dangling logger
        // installed.
        CapturingLogger()                   { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override         { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& m) override   { lines.add (m); }

        juce::StringArray lines;
        juce::Logger* previous = nullptr;
    };

    // StringArray::contains() compares whole strings with case, so this must equal the complete
    // logged line.
    constexpr auto failureMessage = "*** ERROR: Cannot create time-stretcher";

    /** Runs n blocks through the stretcher with a steady tone and returns the output. */
    juce::AudioBuffer<float> runBlocks (TimeStretcher& ts, int numChannels, int numBlocks)
    {
        auto block = ts.getSamplesPerBlock();
        // The input is sized once for the largest request, with at least one frame. The output
        // holds all blocks end to end, so 40 blocks of 512 give 20480 samples.
        juce::AudioBuffer<float> input (numChannels, juce::jmax (1, ts.getMaxFramesNeeded())), output (numChannels, block * numBlocks);
        // Kept outside the block loop so the tone runs on unbroken from one block to the next,
        // however many frames each one asks for.
        double phase = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            auto needed = ts.getFramesNeeded();
            EXPECT_GE (needed, 0);
            EXPECT_LE (needed, ts.getMaxFramesNeeded());

            // Phase advances once per frame, not per channel, so all channels carry the same sine.
            // Its peak of 0.5 means an RMS of about 0.35, which leaves room above the 0.2 that
            // callers test for.
            for (int i = 0; i < needed; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 44100.0)
                for (int c = 0; c < numChannels; ++c)
                    input.setSample (c, i, 0.5f * (float) std::sin (phase));

            // Points each channel at this block's place in the output, so block 3 of 512 samples
            // is written from sample 1536.
            juce::HeapBlock<float*> outs ((size_t) numChannels);

            for (int c = 0; c < numChannels; ++c)
                outs[c] = output.getWritePointer (c, b * block);

            ts.processData (input.getArrayOfReadPointers(), needed, outs);
        }

        return output;
    }

    /** A plain single-threaded FIFO with the read/write shape the pitch shifter's FIFO has. */
    struct TestFifo
    {
        TestFifo (int channels, int capacity) : buffer (channels, capacity) {}

        // All or nothing: asking for more than is held returns false before either buffer or the
        // count has changed.
        bool read (juce::AudioBuffer<float>& dest, int start, int n)
        {
            if (n > count)
                return false;

            // A destination with more channels than the FIFO gets the FIFO's last channel
            // repeated, so mono read into stereo fills both sides.
            for (int c = 0; c < dest.getNumChannels(); ++c)
                dest.copyFrom (c, start, buffer, juce::jmin (c, buffer.getNumChannels() - 1), 0, n);

            // Moves the remaining samples to the front so that index 0 stays the oldest one. With
            // 700 held and 512 read, 188 move. Source and destination can overlap, hence memmove.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                std::memmove (buffer.getWritePointer (c), buffer.getReadPointer (c, n), sizeof (float) * (size_t) (count - n));

            count -= n;
            return true;
        }

        // Appends behind the samples already held, or returns false and changes nothing if the
        // free space is too small.
        bool write (const juce::AudioBuffer<float>& source, int start, int n)
        {
            if (n > buffer.getNumSamples() - count)
                return false;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, count, source, juce::jmin (c, source.getNumChannels() - 1), start, n);

            count += n;
            return true;
        }

        juce::AudioBuffer<float> buffer;
        // Valid samples per channel, stored from index 0. It stays between 0 and the buffer's
        // length because read() and write() check before changing it.
        int count = 0;
    };
}

//==============================================================================
TEST (TimeStretcherCreation, KitLimitsRefuseCreationAndLogTheFailure)
{
    struct Case { const char* name; int block, channels; double rate; bool ok; };
    // Limits are tested from both sides: 1024 passes and 1025 fails, likewise 48 and 49 channels,
    // 8000 and 7999 Hz, 384000 and 384001 Hz. NaN makes every ordered comparison false, so a check
    // that only looks for rates below or above the limits would let it through.
    const Case cases[] = {
        { "block 1024",     1024, 2, 44100.0,  true },
        { "block 1",           1, 1, 44100.0,  true },
        { "block 1025",     1025, 2, 44100.0,  false },
        { "block 2048",     2048, 2, 44100.0,  false },
        { "block 0",           0, 2, 44100.0,  false },
        { "block -5",         -5, 2, 44100.0,  false },
        { "48 channels",     512, 48, 48000.0, true },
        { "49 channels",     512, 49, 48000.0, false },
        { "0 channels",      512, 0, 48000.0,  false },
        { "8000 Hz",         512, 2, 8000.0,   true },
        { "384000 Hz",       512, 2, 384000.0, true },
        { "7999 Hz",         512, 2, 7999.0,   false },
        { "384001 Hz",       512, 2, 384001.0, false },
        { "NaN Hz",          512, 2, std::nan (""), false },
        { "0 Hz",            512, 2, 0.0,      false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new logger and stretcher for each row, so a message found in the log can only come
        // from this row.
        CapturingLogger log;
        TimeStretcher ts;
        ts.initialise (c.block, c.channels, TimeStretcher::elastiquePro, true, c.rate, {});

        EXPECT_EQ (ts.isInitialised(), c.ok);
        EXPECT_EQ (log.lines.contains (failureMessage), ! c.ok);

        if (! c.ok)
        {
            // Without a stretcher the calls must still be harmless: no frames are wanted, speeds
            // are refused, and null pointers are accepted because nothing is read or written.
            EXPECT_EQ (ts.getFramesNeeded(), 0);
            EXPECT_EQ (ts.getMaxFramesNeeded(), 0);
            EXPECT_FALSE (ts.setSpeedAndPitch (1.0f, 0.0f));
            ts.reset();
            ts.processData (nullptr, 0, nullptr);
            ts.flush (nullptr);
        }
    }
}

TEST (TimeStretcherCreation, ModesWithoutAStretcherLeaveTheCurrentOneAlone)
{
    for (int m : { 0, 1, 4, 5 })
    {
        SCOPED_TRACE (m);
        TimeStretcher ts;
        ts.initialise (512, 2, (TimeStretcher::Mode) m, true, 44100.0, {});
        EXPECT_FALSE (ts.isInitialised());
        EXPECT_EQ (ts.getFramesNeeded(), 0);
        // The same speed is accepted in real time by a working stretcher, so this refusal comes
        // from having none.
        EXPECT_FALSE (ts.setSpeedAndPitch (0.5f, 0.0f));
    }

    TimeStretcher ts;
    ts.initialise (256, 2, TimeStretcher::elastiqueEfficient, true, 44100.0, {});
    ASSERT_TRUE (ts.isInitialised());

    // Kept stretchers keep writing their own block size.
    ts.initialise (1024, 2, TimeStretcher::disabled, true, 44100.0, {});
    EXPECT_TRUE (ts.isInitialised());
    // Callers must size their output by getSamplesPerBlock(), not by the block size they last
    // asked for: 1024 was requested, yet 256 is still what gets written.
    EXPECT_EQ (ts.getSamplesPerBlock(), 256);

    ts.initialise (1024, 2, TimeStretcher::elastiqueMobile, false, 48000.0, {});
    EXPECT_TRUE (ts.isInitialised());
    EXPECT_EQ (ts.getSamplesPerBlock(), 1024);

    // A failed re-initialise leaves none at all, so callers copy the audio instead.
    CapturingLogger log;
    // 49 channels is one over the limit, and the mode is one that does create a stretcher, so this
    // counts as a failure and not as a request to leave things alone.
    ts.initialise (1024, 49, TimeStretcher::elastiqueMobile, false, 48000.0, {});
    EXPECT_FALSE (ts.isInitialised());
    EXPECT_TRUE (log.lines.contains (failureMessage));
}

TEST (TimeStretcherSpeed, SpeedsOutsideTheStretchRangeAreRefused)
{
    // Real time accepts speeds from 0.25 to 4 and offline from 0.1 to 10, ends included, so 0.2
    // passes only offline and 0.09 in neither. A huge pitch shift isn't a reason for refusal, but
    // a NaN one is.
    struct Case { float speed; float semitones; bool realtimeOk; bool offlineOk; };
    const Case cases[] = {
        { 1.0f,      0.0f,     true,  true },
        { 0.25f,     0.0f,     true,  true },
        { 4.0f,      0.0f,     true,  true },
        { 0.2f,      0.0f,     false, true },
        { 5.0f,      0.0f,     false, true },
        { 0.1f,      0.0f,     false, true },
        { 10.0f,     0.0f,     false, true },
        { 0.09f,     0.0f,     false, false },
        { 10.5f,     0.0f,     false, false },
        { 0.0f,      0.0f,     false, false },
        { -1.0f,     0.0f,     false, false },
        { std::nanf (""), 0.0f, false, false },
        { INFINITY,  0.0f,     false, false },
        { 1.0f,      1000.0f,  true,  true },
        { 1.0f,     -1000.0f,  true,  true },
        { 1.0f,      std::nanf (""), false, false },
    };

    for (bool realtime : { true, false })
    {
        TimeStretcher ts;
        ts.initialise (512, 2, TimeStretcher::elastiquePro, realtime, 44100.0, {});
        ASSERT_TRUE (ts.isInitialised());

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (realtime ? "realtime " : "offline ") + juce::String (c.speed) + " / " + juce::String (c.semitones));
            EXPECT_EQ (ts.setSpeedAndPitch (c.speed, c.semitones), realtime ? c.realtimeOk : c.offlineOk);
        }

        // Whatever was refused, the stretcher still works.
        ASSERT_TRUE (ts.setSpeedAndPitch (1.0f, 0.0f));
        // The last accepted row set -1000 semitones, which is why speed and pitch are set back
        // first. Only the second half is measured, from sample 10240 of 20480, so a quiet start
        // while the stretcher fills up doesn't count.
        auto out = runBlocks (ts, 2, 40);
        EXPECT_GT (out.getRMSLevel (0, out.getNumSamples() / 2, out.getNumSamples() / 2), 0.2f);
    }
}

TEST (TimeStretcherProcessing, EveryModeKeepsTheRequestedFramesWithinTheMaximum)
{
    for (int m : { 6, 7, 8, 9 })
        for (auto speed : { 0.5f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (m) + " speed " + juce::String (speed));
            TimeStretcher::ElastiqueProOptions options ("1/1/1/1/32");
            TimeStretcher ts;
            ts.initialise (512, 2, (TimeStretcher::Mode) m, true, 44100.0, options);
            ASSERT_TRUE (ts.setSpeedAndPitch (speed, 3.0f));

            // The frame limit itself is checked inside runBlocks(), for each block. The level
            // check adds that the second channel carries sound as well.
            auto out = runBlocks (ts, 2, 60);
            EXPECT_GT (out.getRMSLevel (1, out.getNumSamples() / 2, out.getNumSamples() / 2), 0.2f);
        }
}

TEST (TimeStretcherProcessing, MonoAndManyChannelsAreAllStretched)
{
    for (int channels : { 1, 2, 8 })
    {
        SCOPED_TRACE (channels);
        TimeStretcher ts;
        ts.initialise (512, channels, TimeStretcher::elastiquePro, false, 48000.0, {});
        ASSERT_TRUE (ts.setSpeedAndPitch (0.8f, -2.0f));

        auto out = runBlocks (ts, channels, 40);

        // Each channel is measured by itself, so one that was dropped can't hide behind the
        // others.
        for (int c = 0; c < channels; ++c)
            EXPECT_GT (out.getRMSLevel (c, out.getNumSamples() / 2, out.getNumSamples() / 2), 0.2f) << c;
    }
}

TEST (TimeStretcherProcessing, ResetStartsAgainFromSilence)
{
    TimeStretcher ts;
    ts.initialise (512, 1, TimeStretcher::elastiquePro, true, 44100.0, {});
    ASSERT_TRUE (ts.setSpeedAndPitch (1.0f, 0.0f));
    // Fills the stretcher with tone, so that there is something for reset() to discard.
    runBlocks (ts, 1, 40);

    ts.reset();

    // After a reset nothing of the old input may come out of a silent run.
    juce::AudioBuffer<float> silence (1, ts.getMaxFramesNeeded()), out (1, 512);
    silence.clear();

    // Checked from the very first block, as leftover input would come out early. The limit of
    // 1.0e-4 is 80 dB below full scale and allows for tiny numerical residue.
    for (int b = 0; b < 20; ++b)
    {
        auto needed = ts.getFramesNeeded();
        ts.processData (silence.getArrayOfReadPointers(), needed, out.getArrayOfWritePointers());
        EXPECT_LT (out.getMagnitude (0, 0, 512), 1.0e-4f) << b;
    }
}

TEST (TimeStretcherProcessing, FifoFormMovesOneBlockPerCall)
{
    TimeStretcher ts;
    ts.initialise (512, 2, TimeStretcher::elastiquePro, true, 44100.0, {});
    ASSERT_TRUE (ts.setSpeedAndPitch (1.0f, 5.0f));

    // The output has room for 64 blocks and 40 are written, so a full FIFO can't be what stops a
    // block.
    TestFifo input (2, 4 * ts.getMaxFramesNeeded()), output (2, 512 * 64);
    juce::AudioBuffer<float> tone (2, ts.getMaxFramesNeeded());

    // Every block is fed from the start of this tone, so the phase jumps between blocks. That is
    // fine here, as only counts and level are tested.
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f)), tone.setSample (1, i, tone.getSample (0, i));

    for (int b = 0; b < 40; ++b)
    {
        auto needed = ts.getFramesNeeded();
        ASSERT_TRUE (input.write (tone, 0, needed));
        ts.processData (input, needed, output);
        EXPECT_EQ (input.count, 0);
        EXPECT_EQ (output.count, 512 * (b + 1));
    }

    // Too little input: nothing is read and nothing appended.
    auto needed = ts.getFramesNeeded();

    // With a request of 0 there is no smaller amount to offer, so the shortage can't be set up.
    if (needed > 0)
    {
        ASSERT_TRUE (input.write (tone, 0, needed - 1));
        ts.processData (input, needed, output);
        EXPECT_EQ (input.count, needed - 1);
        EXPECT_EQ (output.count, 512 * 40);
    }

    // Covers blocks 20 to 39, ending exactly at the last sample written.
    EXPECT_GT (output.buffer.getRMSLevel (1, 512 * 20, 512 * 20), 0.2f);
}

//==============================================================================
TEST (TimeStretcherRealtime, ProcessingAllocatesNothingOnceCreated)
{
    // Starts as a failure, so the test can't pass unless runProgram() stores a 0.
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("timestretch_allocation_probe").getFullPathName() },
                                              exitCode);

    SCOPED_TRACE (output);
    EXPECT_EQ (exitCode, 0);

    if (output.contains ("skipped: sanitizer build"))
        GTEST_SKIP() << "allocations cannot be counted under the address sanitizer";

    // The whole line must match, so a mode the probe didn't report fails just like one with a
    // non-zero count.
    for (int m : { 6, 7, 8, 9 })
        EXPECT_TRUE (output.contains ("mode " + juce::String (m) + ": process 0 fifo 0 speed-changes 0 reset 0 flush 0")) << m;
}
