/*
 * Renders wave, sub-sample, MIDI and speed-ramp nodes block by block and compares the result with
 * the source file's samples or with a list of expected events. In the audio tests a fixture writes
 * a small file, a node is built on it, and a player holding the play head and buffer prepares that
 * node once, then renders it at successive stream times. Clip level values are atomics reached
 * through pointers, so a test can change them between two blocks. The MIDI tests play one fixed
 * sequence and turn the messages into text.
 */
#include "../../audio_files/fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MidiAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SpeedRampAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SubSampleWaveAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // With these two constants a block lasts 512 / 44100 s, about 11.6 ms. Sample positions and
    // tolerances in the tests are worked out from them.
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    /** Plays a node block by block from time 0 and collects its output. */
    struct NodePlayer
    {
        // The play head has to be set going before the node is prepared, because the prepare info
        // carries a pointer to it. The node is held by reference, so it must be declared before
        // the player and outlive it.
        explicit NodePlayer (AudioNode& n, int channels = 2) : node (n), out (channels, blockSize)
        {
            playHead.playSection (0.0, 1000.0);
            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = blockSize;
            info.playHead = &playHead;
            node.prepareAudioNodeToPlay (info);
        }

        /** Renders one block at a stream time, on top of what `underneath` holds. */
        const juce::AudioBuffer<float>& render (double start, int continuity = NodeRenderContext::blockContinuous,
                                                float underneath = 0.0f)
        {
            // The node adds to the buffer, so the last block has to be overwritten first or it
            // would be summed into this one. A non-zero fill stands for audio that other clips
            // have already put there.
            for (int c = 0; c < out.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (out.getWritePointer (c), underneath, blockSize);

            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &out;
            rc.bufferNumSamples = blockSize;
            rc.streamTime = { start, start + blockSize / rate };
            rc.continuity = continuity;
            rc.isRendering = true;   // waits for the cache's first mapping, however busy the machine
            // The node gets the same context twice, first to get ready for the block and then to
            // render it. Tests that build their own context for a wave source keep this order.
            node.prepareForNextBlock (rc);
            node.renderAdding (rc);
            // This is the player's one buffer, not a copy: the next render overwrites it, so
            // values must be checked or copied before then.
            return out;
        }

        /** Channel 0 of blocks from time 0 up to a length. */
        juce::Array<float> renderFromStart (double seconds)
        {
            juce::Array<float> result;

            // Rounds up to whole blocks: 0.9 s is 39690 samples, which takes 78 blocks and returns
            // 39936. Tests that index the source file with the result need a file at least that
            // long.
            for (int b = 0; b * blockSize < seconds * rate; ++b)
            {
                // The start is computed afresh from the block number, so rounding errors do not
                // add up over a long run.
                render (b * blockSize / rate);

                for (int i = 0; i < blockSize; ++i)
                    result.add (out.getSample (0, i));
            }

            return result;
        }

        AudioNode& node;
        PlayHead playHead;
        juce::AudioBuffer<float> out;
    };

    class SourceNodeTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // The manager is shared by all tests in the process, so what it holds on this test's
            // files is dropped before the base fixture's own tear-down.
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        /** The file's first channel through the toolkit's stream reader. */
        static juce::AudioBuffer<float> readWhole (const juce::File& f)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));
            // The buffer has one channel per file channel and is as long as the whole file, so a
            // sample index here is a file frame. The tests compare against channel 0.
            juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
            return b;
        }

        /** A file of one constant value per channel. */
        juce::File makeConstant (const juce::String& name, int channels, float value, int frames = 44100)
        {
            auto f = folder.getChildFile (name);
            juce::AudioBuffer<float> b (channels, frames);

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), value, frames);

            juce::WavAudioFormat wav;
            // The writer takes over the released stream. 32 bits means floating-point samples in a
            // WAV file, so a value such as 0.5 is stored exactly and tests can use tight
            // tolerances.
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(), rate,
                                                                             (unsigned int) channels, 32, {}, 0));
            w->writeFromAudioSampleBuffer (b, 0, frames);
            // The writer is destroyed on the way out, which completes the file before a caller
            // opens it.
            return f;
        }

        std::atomic<float> gain { 1.0f }, pan { 0.0f };
        std::atomic<bool> mute { false };
        // Holds the addresses of the three atomics above, so a store to gain, pan or mute reaches
        // nodes that are already built. Gain is a linear factor, not decibels.
        LiveClipLevel level { &gain, &pan, &mute };
    };

    // Returns -1 for an empty or silent array. A tone crosses zero, so the last index above the
    // threshold can lie slightly before the real end of the sound, and callers need some
    // tolerance.
    int lastAudibleIndex (const juce::Array<float>& samples)
    {
        for (int i = samples.size(); --i >= 0;)
            if (std::abs (samples[i]) > 1.0e-4f)
                return i;

        return -1;
    }
}

TEST_F (SourceNodeTest, SpeedOnePlaysTheFileSampleForSample)
{
    auto f = makeTone ("sine.wav", rate, 1, 1.0);
    auto expected = readWhole (f);
    // The clip runs to 10 s but the file holds 1 s. Playing 0.9 s, or 39936 samples after rounding
    // up to blocks, stays inside the file's 44100 frames.
    WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
    NodePlayer player (node);
    auto played = player.renderFromStart (0.9);

    // From the very first sample: at the file's own speed the frames are copied, not taken from
    // an interpolator that has not been fed yet.
    for (int i = 0; i < played.size(); ++i)
        ASSERT_NEAR (played[i], expected.getSample (0, i), 1.0e-6f) << i;
}

TEST_F (SourceNodeTest, SpeedScalesTheDurationAndBadSpeedsPlayNothing)
{
    auto f = makeTone ("speed.wav", rate, 1, 1.0);

    // One second of material lasts 1 / speed seconds: 0.5 s at speed 2 and 2 s at speed 0.5. An
    // expected length of -1 marks speeds that must give silence, matching what lastAudibleIndex
    // returns for it.
    struct Case { double speed; double expectedSeconds; };
    const Case cases[] = { { 1.0, 1.0 }, { 2.0, 0.5 }, { 0.5, 2.0 }, { 0.0, -1.0 }, { std::nan (""), -1.0 }, { -1.0, -1.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, c.speed);
        NodePlayer player (node);
        // 2.5 s is long enough to hear the slowest case, which ends at 2 s, and to see it stop.
        auto last = lastAudibleIndex (player.renderFromStart (2.5));

        if (c.expectedSeconds < 0)
            EXPECT_EQ (last, -1);
        else
            EXPECT_NEAR (last / rate, c.expectedSeconds, 2.0 * blockSize / rate);
    }
}

TEST_F (SourceNodeTest, BlocksAtOrAfterTheClipEndAddNothing)
{
    auto f = makeConstant ("end.wav", 2, 0.5f);
    // The clip is exactly one block long, so the second block starts right on its end: the
    // boundary case, where a single extra sample would show.
    WaveAudioNode node (AudioFile (f), level, true, true, 0.0, blockSize / rate, 0.0, 0.0, 0.0, 1.0);
    NodePlayer player (node);

    auto& before = player.render (0.0, NodeRenderContext::blockContinuous, 0.25f);
    // 0.25 already in the buffer plus 0.5 from the file gives 0.75, which proves that the node
    // adds rather than replaces.
    EXPECT_NEAR (before.getSample (0, 100), 0.75f, 1.0e-6f);

    for (auto start : { blockSize / rate, 2.0 * blockSize / rate })
    {
        auto& out = player.render (start, NodeRenderContext::blockContinuous, 0.25f);
        // A minimum and maximum both equal to the fill value mean that no sample in the block was
        // touched.
        EXPECT_EQ (out.findMinMax (0, 0, blockSize), juce::Range<float> (0.25f, 0.25f));
    }
}

TEST_F (SourceNodeTest, GainsPanAndMuteApplyPerChannel)
{
    // The expected values come from a file of constant 0.5. Panned by 0.5, the left side gets 0.5
    // * (1 - 0.5) = 0.25 and the right 0.5 * (1 + 0.5) = 0.75. Unpanned at gain 2, both sides get
    // 1.0.
    struct Case { const char* name; int fileChannels; float gain, pan; bool muted; float left, right; };
    const Case cases[] = {
        { "mono panned",   1, 1.0f,  0.5f, false, 0.25f, 0.75f },
        { "stereo gain",   2, 2.0f,  0.0f, false, 1.0f,  1.0f },
        { "muted",         2, 1.0f,  0.0f, true,  0.0f,  0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = makeConstant (juce::String (c.fileChannels) + ".wav", c.fileChannels, 0.5f);
        gain = c.gain; pan = c.pan; mute = c.muted;
        WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
        NodePlayer player (node);
        player.render (0.0);
        // The second block is the one checked, so the values are read well clear of the clip's
        // start.
        auto& out = player.render (blockSize / rate);
        EXPECT_NEAR (out.getSample (0, 200), c.left, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 200), c.right, 1.0e-6f);
    }
}

TEST_F (SourceNodeTest, ReportsChannelsFromTheFileAndFlags)
{
    auto stereo = makeConstant ("st.wav", 2, 0.5f);
    // Both flags on a stereo file give two channels, either flag alone gives one. The node is
    // neither prepared nor rendered here, so the count must be available straight after
    // construction.
    struct Case { bool left, right; int expected; };
    const Case cases[] = { { true, true, 2 }, { true, false, 1 }, { false, true, 1 } };

    for (auto& c : cases)
    {
        WaveAudioNode node (AudioFile (stereo), level, c.left, c.right, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
        NodeProperties p;
        node.getNodeProperties (p);
        EXPECT_EQ (p.numberOfChannels, c.expected);
        EXPECT_TRUE (p.hasAudio);
    }
}

// After a jump the node's own output fades from its last sample; audio that other clips put on the
// channel before is left as it was. A constant file keeps the interpolator's history out of it.
TEST_F (SourceNodeTest, DiscontinuitiesBlendOnlyThisNodesOutput)
{
    auto f = makeConstant ("flat.wav", 1, 0.5f);

    struct Case { const char* name; bool scrub; int fade; float own; };
    // The file's 0.5 at gain 0.5 gives an own level of 0.25 after a jump. Scrubbing scales that by
    // 0.4 to 0.1 and stretches the fade from 10 samples to 40.
    const Case cases[] = { { "jump", false, 10, 0.25f }, { "scrub", true, 40, 0.4f * 0.25f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Gain is put back and a new node built for each case, as the previous case left the gain
        // at 0.5 and its node with a last sample of its own.
        gain = 1.0f;
        WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
        NodePlayer player (node);
        player.render (0.0);
        auto last = player.out.getSample (0, blockSize - 1);
        ASSERT_NEAR (last, 0.5f, 1.0e-6f);

        // Halving the gain between the blocks gives the fade two different ends. With the same
        // level on both sides the jump case would be flat and a missing fade would pass unseen.
        gain = 0.5f;
        player.playHead.setScrubbing (c.scrub);
        const float other = 0.125f;
        player.playHead.setPosition (0.5);
        auto& out = player.render (blockSize / rate, 0, other);   // the next block, after a jump

        for (int j = 0; j < c.fade + 5; ++j)
        {
            // A linear fade from the old sample to the new level. In the jump case at j = 5 it is
            // 0.5 * 0.5 + 0.25 * 0.5 = 0.375, and with the other clip's 0.125 the buffer holds
            // 0.5. The five samples past the fade check that it has ended.
            auto want = j < c.fade ? (1.0f - (float) j / c.fade) * last + c.own * ((float) j / c.fade) : c.own;
            ASSERT_NEAR (out.getSample (0, j), other + want, 1.0e-6f) << j;
        }
    }
}

TEST_F (SourceNodeTest, LoopWrapBlendsFromTheLastSampleBeforeIt)
{
    auto f = makeTone ("loop.wav", rate, 1, 1.0);
    auto expected = readWhole (f);
    WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
    NodePlayer player (node);

    // A loop of eight blocks from block 8: every wrap starts a block.
    const int loopStart = 8 * blockSize, loopLength = 8 * blockSize;
    player.playHead.play (loopStart / rate, (loopStart + loopLength) / rate, true);
    juce::Array<float> all;

    // 30 blocks are 15360 samples, enough for the third wrap at 12288 and the samples after it.
    // The blocks are all flagged continuous, so the fade has to come without the caller announcing
    // a jump.
    for (int b = 0; b < 30; ++b)
    {
        player.render (b * blockSize / rate);

        for (int i = 0; i < blockSize; ++i)
            all.add (player.out.getSample (0, i));
    }

    for (int wrap : { 1, 2, 3 })
    {
        SCOPED_TRACE (wrap);
        // Stream sample 0 plays the loop's start, so pass n begins at n * 4096. The sample before
        // a wrap is file frame 8191, the last one in the loop, and the fade starts from it.
        auto k = wrap * loopLength;
        auto last = all[k - 1];
        EXPECT_NEAR (last, expected.getSample (0, loopStart + loopLength - 1), 1.0e-6f);

        for (int j = 0; j < 15; ++j)
        {
            auto own = expected.getSample (0, loopStart + j);
            auto want = j < 10 ? (1.0f - j / 10.0f) * last + own * (j / 10.0f) : own;
            ASSERT_NEAR (all[k + j], want, 1.0e-5f) << j;
        }
    }
}

// A transport loop's first wrap goes where the clip's reader has never been: the cache maps the
// loop's start while the loop's end nears, so that the real-time read after the wrap finds it.
TEST_F (SourceNodeTest, ATransportLoopsStartIsMappedBeforeTheFirstWrap)
{
    auto& cache = AudioFileManager::getInstance().getCache();
    // The cache is shared, so this size would stay in force for later tests. It is set back at the
    // end, after the inner scope has destroyed the node and player.
    cache.setCacheSizeSamples (AudioFileCache::minCacheSizeSamples);   // 48000-frame blocks
    auto f = makeTone ("long.wav", rate, 2, 6.0);

    {
        WaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
        NodePlayer player (node);

        // Rolls in from 4.3 s to the loop's end at 5 s, then goes back to 2.5 s: block 2, which
        // neither the prepare at 0 (blocks 0 and 1) nor the roll-in (blocks 3 to 5) maps.
        const double loopStart = 2.5, loopEnd = 5.0, rollIn = 4.3;
        player.playHead.play (loopStart, loopEnd, true);
        player.playHead.setRollInToLoop (rollIn);

        // Stops short of the wrap: 0.65 s is 28665 samples, so 55 blocks are rendered and the play
        // head gets to about 4.94 s. Nothing has been read at the loop's start by then.
        for (int b = 0; (b + 1) * blockSize < (loopEnd - rollIn - 0.05) * rate; ++b)
            player.render (b * blockSize / rate);

        // 2.5 s is frame 110250, which lies in block 2 (frames 96000 to 143999).
        const auto loopStartFrame = SamplePosition::ofTime (loopStart, rate);
        bool mapped = false;

        // Mapping may complete after the rendering has returned, so the check is repeated every 5
        // ms for up to 5 s. It leaves as soon as the frame is mapped.
        for (auto deadline = juce::Time::getMillisecondCounter() + 5000; ! mapped && juce::Time::getMillisecondCounter() < deadline;)
            if (! (mapped = cache.isFrameMapped (AudioFile (f), loopStartFrame)))
                juce::Thread::sleep (5);

        // A non-fatal check, so that a failure still goes on to restore the cache size below.
        EXPECT_TRUE (mapped) << "the wrap lands where nothing is mapped";
    }

    cache.setCacheSizeSamples (AudioFileCache::defaultCacheSizeSamples);
}

// A clip on a track (a combining node over its wave node) whose start lies between two samples:
// it plays from the sample nearest its start, the frame nearest its offset under it, up to the
// sample before the one nearest its end, whether the play head played on into it, jumped into
// the block that holds its start, or wrapped onto its start or before it.
TEST_F (SourceNodeTest, AClipPlaysFromItsNearestSampleAfterJumpsAndWraps)
{
    auto f = makeTone ("clip.wav", rate, 1, 1.0);
    auto file = readWhole (f);
    const double start = 0.30001, end = 0.50001, offset = 0.01;     // samples 13230.441, 22050.441, 441
    const int first = 13230, last = 22049, offsetFrame = 441;

    // playFrom counts only for the cases without a loop; the others begin at loopStart. Both loops
    // end after the clip's last sample, so each pass enters the clip afresh and its first samples
    // are expected at full value, with no fade.
    struct Case { const char* name; double playFrom; double loopStart, loopEnd; int blocks; };
    const Case cases[] = {
        { "playing on into it",          0.0,     0.0,     0.0, 50 },
        { "a jump into its first block", 0.29,    0.0,     0.0, 30 },
        { "wraps before it",             0.25,    0.25,    0.6, 70 },
        { "wraps onto its start",        start,   start,   0.55001, 60 },   // a loop of whole samples
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombiningAudioNode track;
        track.addInput (start, end, new WaveAudioNode (AudioFile (f), level, true, true, start, end, offset, 0.0, 0.0, 1.0));
        NodePlayer player (track, 1);

        if (c.loopEnd > c.loopStart)
            player.playHead.play (c.loopStart, c.loopEnd, true);
        else
            player.playHead.setPosition (c.playFrom);

        int heardFirst = 0;

        for (int b = 0; b < c.blocks; ++b)
        {
            // The first block is marked as a jump, since the play head has just been placed. Later
            // ones count as continuous even where the loop wraps.
            auto& out = player.render (b * blockSize / rate, b == 0 ? NodeRenderContext::positionJumped
                                                                    : NodeRenderContext::blockContinuous);

            for (int i = 0; i < blockSize; ++i)
            {
                auto editTime = player.playHead.streamTimeToEditTime ((b * blockSize + i) / rate);
                // Rounds to the nearest edit sample, so a position of 13230.441 counts as 13230
                // and must give file frame 441. The last one, 22049, gives frame 9260; anything
                // outside that range must be silent.
                auto e = (int) std::floor (editTime * rate + 0.5);
                auto want = e >= first && e <= last ? file.getSample (0, offsetFrame + e - first) : 0.0f;
                ASSERT_NEAR (out.getSample (0, i), want, 1.0e-6f) << "block " << b << " sample " << i << " (edit sample " << e << ")";
                heardFirst += e == first ? 1 : 0;
            }
        }

        // Makes sure the run passed over the clip's first sample. Without this, a play head that
        // never reached the clip would expect silence throughout and pass.
        EXPECT_GE (heardFirst, 1);
    }
}

TEST_F (SourceNodeTest, SubSampleNodeMatchesTheFileAtSpeedOne)
{
    auto f = makeTone ("sub.wav", rate, 1, 1.0);
    auto expected = readWhole (f);
    SubSampleWaveAudioNode node (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
    NodePlayer player (node);
    // 0.5 s rounds up to 44 blocks, or 22528 samples, well inside the file.
    auto played = player.renderFromStart (0.5);

    for (int i = 0; i < played.size(); ++i)
        ASSERT_NEAR (played[i], expected.getSample (0, i), 1.0e-6f) << i;
}

TEST_F (SourceNodeTest, MissingOrBrokenFilesRenderSilence)
{
    auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("not audio at all");

    // One file does not exist and the other exists but cannot be parsed. The player renders in
    // waiting mode, so this also shows that an unreadable file does not hold up a render for ever.
    for (auto& file : { folder.getChildFile ("missing.wav"), text })
    {
        SCOPED_TRACE (file.getFileName());
        WaveAudioNode node (AudioFile (file), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
        NodePlayer player (node);
        EXPECT_FALSE (node.isReadyToRender());
        auto& out = player.render (0.0, NodeRenderContext::blockContinuous, 0.0f);
        EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    }

    WaveAudioNode none (AudioFile(), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
    // A default AudioFile names no file, so there is nothing to wait for and the node counts as
    // ready, unlike one whose named file cannot be read.
    EXPECT_TRUE (none.isReadyToRender());
}

//==============================================================================
namespace
{
    // Plays a fixed sequence through a MIDI node: a controller at 0 s, C3 on channel 1 held from
    // 0.1 to 0.9 s and E3 on channel 3 from 0.2 to 0.3 s. The tests choose their block times
    // around these.
    struct MidiRun
    {
        MidiRun()
        {
            sequence.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90).withTimeStamp (0.0));
            sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0.1));
            sequence.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64).withTimeStamp (0.9));
            sequence.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 80).withTimeStamp (0.2));
            sequence.addEvent (juce::MidiMessage::noteOff (3, 64, (juce::uint8) 0).withTimeStamp (0.3));
            // Links note-ons to their note-offs, so it must follow the last added event.
            sequence.updateMatchedPairs();
            playHead.playSection (0.0, 1000.0);
        }

        juce::Array<juce::MidiMessage> render (MidiAudioNode& node, double start, double length, int continuity)
        {
            juce::Array<juce::MidiMessage> midi;
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.midiBuffer = &midi;
            rc.bufferNumSamples = (int) (length * rate);
            rc.streamTime = { start, start + length };
            rc.continuity = continuity;
            node.renderAdding (rc);
            return midi;
        }

        static juce::String describe (const juce::Array<juce::MidiMessage>& midi)
        {
            juce::StringArray s;

            // Timestamps are shown in milliseconds from the start of the block: a note at 0.1 s in
            // a block starting at 0.05 s reads 50.0.
            for (auto& m : midi)
                s.add (juce::String (m.getTimeStamp() * 1000.0, 1) + ":" + m.getDescription());

            return s.joinIntoString (", ");
        }

        juce::MidiMessageSequence sequence;
        PlayHead playHead;
        std::atomic<float> levelDb { 0.0f };
        std::atomic<bool> muted { false };
    };
}

TEST (MidiAudioNode, PlaysRestoresAndStopsAsTheBlockAsks)
{
    constexpr auto continuous = NodeRenderContext::blockContinuous;

    struct Case { const char* name; double start, length; int continuity; float levelDb; const char* expected; };
    const Case cases[] = {
        { "plays notes in range", 0.05, 0.1, continuous, 0.0f, "50.0:Note on C3 Velocity 100 Channel 1" },
        { "velocity gain", 0.05, 0.1, continuous, -6.0f, "50.0:Note on C3 Velocity 50 Channel 1" },
        { "jump restores controllers, re-sends held notes",
          0.5, 0.1, 0, 0.0f, "0.0:Controller Volume (coarse): 90 Channel 1, 0.1:Note on C3 Velocity 100 Channel 1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiRun run;
        run.levelDb = c.levelDb;
        MidiAudioNode node (run.sequence, 1, 0.0, 10.0, &run.levelDb, &run.muted);
        // Uses up the controller event at 0 s, which would otherwise be able to show up in the
        // block under test.
        run.render (node, 0.0, 0.01, continuous);   // the clip's start
        EXPECT_EQ (MidiRun::describe (run.render (node, c.start, c.length, c.continuity)), c.expected);
    }
}

TEST (MidiAudioNode, MuteSendsNoteOffsAndResetsOnce)
{
    MidiRun run;
    MidiAudioNode node (run.sequence, 1, 0.0, 10.0, &run.levelDb, &run.muted);
    run.render (node, 0.0, 0.01, 0);
    // Covers 0.01 to 0.25 s, so both C3 and E3 have started and neither has ended when the mute
    // comes.
    run.render (node, 0.01, 0.24, NodeRenderContext::blockContinuous);

    run.muted = true;
    EXPECT_EQ (MidiRun::describe (run.render (node, 0.25, 0.01, NodeRenderContext::blockContinuous)),
               "0.0:Note off C3 Velocity 64 Channel 1, 0.0:Note off E3 Velocity 0 Channel 3, "
               "0.0:Controller All Controllers Off: 0 Channel 1, 0.0:All notes off Channel 1, "
               "0.0:Controller All Controllers Off: 0 Channel 3, 0.0:All notes off Channel 3");
    // The node must remember that it has already silenced its notes: a second muted block sends
    // nothing.
    EXPECT_EQ (MidiRun::describe (run.render (node, 0.26, 0.01, NodeRenderContext::blockContinuous)), "");
}

TEST (MidiAudioNode, LoopEndSendsNoteOffsForHeldNotes)
{
    MidiRun run;
    MidiAudioNode node (run.sequence, 0, 0.0, 10.0, &run.levelDb, &run.muted);
    run.render (node, 0.0, 0.01, 0);
    run.render (node, 0.01, 0.49, NodeRenderContext::blockContinuous);

    // The block runs from 0.5 to 0.6 s, so its end is at 100 ms and the messages carry that time.
    // E3 is over and needs no note-off, but its channel is still reset.
    auto midi = run.render (node, 0.5, 0.1, NodeRenderContext::blockContinuous | NodeRenderContext::endsAtLoopEnd);
    EXPECT_EQ (MidiRun::describe (midi),
               "100.0:Note off C3 Velocity 64 Channel 1, "
               "100.0:Controller All Controllers Off: 0 Channel 1, 100.0:All notes off Channel 1, "
               "100.0:Controller All Controllers Off: 0 Channel 3, 100.0:All notes off Channel 3");
}

//==============================================================================
TEST (SpeedRampAudioNode, CurvesJoinTheUnrampedPartsWithoutAJump)
{
    // Step for estimating speed as the slope of position. Positions are fractions of the ramp's
    // length. A ramp-in need not start at position 0: speed rising evenly from 0 to 1 covers half
    // the length, so it would start at 0.5.
    constexpr double h = 1.0e-6;

    for (int shape : { 0, 1, 2, 3, 4 })
    {
        SCOPED_TRACE (shape);
        // A ramp-in ends at the material's position 1 with speed 1; a ramp-out starts at 0 with speed 1.
        EXPECT_NEAR (SpeedRampAudioNode::getRampInPosition (shape, 1.0), 1.0, 1.0e-12);
        EXPECT_NEAR ((SpeedRampAudioNode::getRampInPosition (shape, 1.0) - SpeedRampAudioNode::getRampInPosition (shape, 1.0 - h)) / h, 1.0, 1.0e-4);
        EXPECT_NEAR (SpeedRampAudioNode::getRampOutPosition (shape, 0.0), 0.0, 1.0e-12);
        EXPECT_NEAR ((SpeedRampAudioNode::getRampOutPosition (shape, h) - SpeedRampAudioNode::getRampOutPosition (shape, 0.0)) / h, 1.0, 1.0e-4);

        // Speed ramps from 0 (in) and down to 0 (out), and position never runs backwards.
        EXPECT_NEAR ((SpeedRampAudioNode::getRampInPosition (shape, h) - SpeedRampAudioNode::getRampInPosition (shape, 0.0)) / h, 0.0, 1.0e-3);
        EXPECT_NEAR ((SpeedRampAudioNode::getRampOutPosition (shape, 1.0) - SpeedRampAudioNode::getRampOutPosition (shape, 1.0 - h)) / h, 0.0, 1.0e-3);

        for (double x = 0.0; x < 1.0; x += 0.01)
            ASSERT_LE (SpeedRampAudioNode::getRampInPosition (shape, x), SpeedRampAudioNode::getRampInPosition (shape, x + 0.01));
    }
}

TEST_F (SourceNodeTest, SpeedRampStartsSilentAndReachesFullSpeed)
{
    auto f = makeTone ("ramped.wav", rate, 1, 2.0);
    auto expected = readWhole (f);
    auto* wave = new SubSampleWaveAudioNode (AudioFile (f), level, true, true, 0.0, 10.0, 0.0, 0.0, 0.0, 1.0);
    // The ramp-in covers the first 0.5 s. The input is a sub-sample node, as the ramp asks for
    // material at changing speeds.
    SpeedRampAudioNode node (wave, { 0.0, 0.5 }, {}, 0, 0);
    NodePlayer player (node);
    player.playHead.play (0.0, 1000.0, false);

    juce::Array<float> all;

    for (int b = 0; b * blockSize < rate; ++b)
    {
        player.out.clear();
        NodeRenderContext rc;
        rc.playHead = &player.playHead;
        rc.destBuffer = &player.out;
        rc.bufferNumSamples = blockSize;
        rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
        rc.isRendering = true;
        node.prepareForNextBlock (rc);
        // Renders with renderOver, which the player's own render does not use, so the context is
        // built by hand here.
        node.renderOver (rc);

        for (int i = 0; i < blockSize; ++i)
            all.add (player.out.getSample (0, i));
    }

    // After the ramp the material is where unramped playback would be.
    for (int i = (int) (0.6 * rate); i < (int) (0.6 * rate) + 200; ++i)
        ASSERT_NEAR (all[i], expected.getSample (0, i), 2.0e-3f) << i;
}
