/*
 * Runs the nodes that wrap another node and fade, mute, buffer, send, meter or follow the play
 * head, and compares their output with values worked out apart. The input is a StreamTimeNode or a
 * subclass: a constant level turns the output into the gain applied, while its ramp of stream time
 * exposes a block taken from the wrong place. StreamBlock bundles a stretch of stream time with
 * the buffers to render into, and prepareInfo gives the matching set-up. Play starts at 0 with the
 * stream, so edit time and stream time agree until a step moves the play head.
 */
#include "fervaline_WrapperNodeTestSupport.h"

#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MuteAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_TimedMutingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_BufferingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SidechainSendAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_PreviewLevelAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_PlayHeadAudioNode.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <gtest/gtest.h>
#include <functional>

using namespace fervaline_engine;
using fervaline_test::StreamTimeNode;
using fervaline_test::countMarkers;

namespace
{
    constexpr double blockRate = 1024.0;     // binary fractions keep every boundary on a sample

    /** One block of stream time [start, end) at the test blockRate, with a destination and MIDI. */
    struct StreamBlock
    {
        // Takes the length from the time span: 0.25 s gives 256 samples. rc points into this
        // object's own buffer and midi, so a copy of the block would still render into the
        // original.
        StreamBlock (PlayHead& p, double start, double end, int channels = 2)
            : buffer (channels, (int) std::round ((end - start) * blockRate))
        {
            buffer.clear();
            rc.playHead = &p;
            rc.streamTime = { start, end };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = buffer.getNumSamples();
            rc.midiBuffer = &midi;
        }

        // Sample first, channel second, the other way round from AudioBuffer::getSample.
        float at (int i, int channel = 0) const     { return buffer.getSample (channel, i); }

        juce::AudioBuffer<float> buffer;
        juce::Array<juce::MidiMessage> midi;
        NodeRenderContext rc;
    };

    juce::Array<juce::Range<double>> rangesOf (const std::vector<juce::Range<double>>& v)
    {
        juce::Array<juce::Range<double>> a;
        for (auto& r : v)
            a.add (r);
        return a;
    }

    NodePrepareInfo prepareInfo (PlayHead& p, int blockSize)
    {
        NodePrepareInfo info;
        info.sampleRate = blockRate;
        info.blockSizeSamples = blockSize;
        info.playHead = &p;
        return info;
    }
}

//==============================================================================
TEST (FadeInOutAudioNode, FadesFollowTheSharedCurves)
{
    using Gain = std::function<float (double t)>;   // expected gain at an edit time
    auto unchanged = [] (double) { return 1.0f; };

    struct Case
    {
        const char* name;
        juce::Range<double> in, out;
        int inType, outType;
        bool clearOutside;
        double blockStart, blockEnd;
        Gain expected;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Two of them worked out: the fade-out from 0.5 to 1.0 gives 1 - 0.25 x 2 = 0.5 at time 0.75,
    // and the S-curve fade is half done when its block begins, at 1 - 1.0 / 2.0 = 0.5 of the
    // curve. Fades of zero length or with NaN ends must have no effect at all, not even the
    // clearing, which is switched on for both.
    const Case cases[] =
    {
        { "fade-in 0-1 over 0.5-1.5", { 0.0, 1.0 }, {}, linearFade, 0, false, 0.5, 1.5,
          [] (double t) { return t < 1.0 ? (float) t : 1.0f; } },
        { "convex fade-in over the block", { 0.0, 1.0 }, {}, convexFade, 0, false, 0.0, 1.0,
          [] (double t) { return getFadeCurveGain (convexFade, (float) t); } },
        { "cleared before the fade-in", { 1.0, 2.0 }, {}, linearFade, 0, true, 0.0, 2.0,
          [] (double t) { return t < 1.0 ? 0.0f : (float) (t - 1.0); } },
        { "not cleared without the flag", { 1.0, 2.0 }, {}, linearFade, 0, false, 0.0, 2.0,
          [] (double t) { return t < 1.0 ? 1.0f : (float) (t - 1.0); } },
        { "silent after the fade-out", {}, { 0.5, 1.0 }, 0, linearFade, true, 0.0, 2.0,
          [] (double t) { return t < 0.5 ? 1.0f : t < 1.0 ? (float) (1.0 - (t - 0.5) * 2.0) : 0.0f; } },
        { "S-curve fade-out begun before the block", {}, { 0.0, 2.0 }, 0, sCurveFade, false, 1.0, 2.0,
          [] (double t) { return getFadeCurveGain (sCurveFade, (float) (1.0 - t / 2.0)); } },
        { "type 0 changes nothing", { 0.0, 1.0 }, { 1.0, 2.0 }, 0, 0, false, 0.0, 2.0, unchanged },
        { "type 5 changes nothing", { 0.0, 1.0 }, { 1.0, 2.0 }, 5, 5, false, 0.0, 2.0, unchanged },
        { "zero-length fades", { 1.0, 1.0 }, { 1.5, 1.5 }, linearFade, linearFade, true, 0.0, 2.0, unchanged },
        { "NaN fade ends", { nan, nan }, { 0.5, nan }, linearFade, linearFade, true, 0.0, 2.0, unchanged },
        { "block outside both fades", { 0.0, 1.0 }, { 3.0, 4.0 }, linearFade, linearFade, true, 1.0, 2.0, unchanged },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead playHead;
        playHead.play (0.0, 100.0, false);      // edit time = stream time

        FadeInOutAudioNode node (new StreamTimeNode (blockRate, -1, 1.0f), c.in, c.out, c.inType, c.outType, c.clearOutside);
        StreamBlock block (playHead, c.blockStart, c.blockEnd);
        node.renderOver (block.rc);

        // Steps of eight samples are enough for a smooth curve. A linear fade over 1 s moves by 1
        // / 1024, about 0.001, per sample, so the tolerance of 0.002 lets it be about two samples
        // off.
        for (int i = 0; i < block.buffer.getNumSamples(); i += 8)
        {
            auto t = c.blockStart + i / blockRate;
            ASSERT_NEAR (block.at (i, 0), c.expected (t), 2.0e-3f) << "at " << t;
            ASSERT_EQ (block.at (i, 0), block.at (i, 1)) << "channels differ at " << t;
        }
    }
}

TEST (FadeInOutAudioNode, AddsTheFadedSignalAndLeavesStoppedBlocksAlone)
{
    PlayHead playHead;
    FadeInOutAudioNode node (new StreamTimeNode (blockRate, -1, 1.0f), { 0.0, 1.0 }, {}, linearFade, 0, true);

    // Stopped: the fade is not applied.
    StreamBlock stopped (playHead, 0.0, 0.5);
    node.renderOver (stopped.rc);
    EXPECT_EQ (stopped.at (0), 1.0f);

    playHead.play (0.0, 100.0, false);
    StreamBlock adding (playHead, 0.0, 0.5);
    // Only the first channel holds something beforehand. At sample 256 the time is 0.25 and so is
    // the gain, which gives 0.25 + 0.25 = 0.5 there and 0.25 on the second channel; at sample 0
    // the gain is 0 and the earlier 0.25 stands.
    for (int i = 0; i < adding.buffer.getNumSamples(); ++i)
        adding.buffer.setSample (0, i, 0.25f);

    node.renderAdding (adding.rc);
    EXPECT_NEAR (adding.at (0), 0.25f, 1.0e-6f);
    EXPECT_NEAR (adding.at (256), 0.25f + 0.25f, 1.0e-5f);
    EXPECT_NEAR (adding.at (256, 1), 0.25f, 1.0e-5f);
}

//==============================================================================
TEST (MuteAudioNode, InputRunsButNothingLeaves)
{
    PlayHead playHead;
    auto* source = new StreamTimeNode (blockRate, 60);
    MuteAudioNode node (source);

    StreamBlock over (playHead, 0.0, 0.25);
    node.renderOver (over.rc);
    EXPECT_TRUE (over.midi.isEmpty());
    EXPECT_EQ (over.buffer.getMagnitude (0, over.buffer.getNumSamples()), 0.0f);

    StreamBlock adding (playHead, 0.0, 0.25);
    // Marks such as an earlier node would leave in a shared buffer. Adding must keep them, so
    // sample 5 stays at 0.5, and must add nothing beside them: sample 6 stays 0 instead of the
    // source's 6 / 4096.
    adding.buffer.setSample (1, 5, 0.5f);
    adding.midi.add (juce::MidiMessage::noteOn (1, 10, (juce::uint8) 1));
    node.renderAdding (adding.rc);
    EXPECT_EQ (adding.midi.size(), 1) << "earlier MIDI is kept, none is added";
    EXPECT_EQ (adding.at (5, 1), 0.5f);
    EXPECT_EQ (adding.at (6, 1), 0.0f);

    EXPECT_EQ (source->renderSizes.size(), 2);
}

//==============================================================================
TEST (TimedMutingAudioNode, SilencesInsideItsRanges)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Range<double>> ranges;
        std::function<bool (double)> muted;
    };

    // Ranges are half-open: with 0.25 to 0.5 the samples 256 to 511 are silent and 512 sounds
    // again. They may start before the block or end after it, and an empty range at 0.5 does not
    // mute even the sample there. Where a case has two ranges, they are in rising order and do not
    // overlap.
    const Case cases[] =
    {
        { "one range inside",         { { 0.25, 0.5 } },                  [] (double t) { return t >= 0.25 && t < 0.5; } },
        { "covers the block",         { { -1.0, 5.0 } },                  [] (double) { return true; } },
        { "two ranges",               { { 0.0, 0.125 }, { 0.75, 2.0 } },  [] (double t) { return t < 0.125 || t >= 0.75; } },
        { "ranges before and after",  { { -2.0, -1.0 }, { 3.0, 4.0 } },   [] (double) { return false; } },
        { "empty range",              { { 0.5, 0.5 } },                   [] (double) { return false; } },
        { "no ranges",                {},                                 [] (double) { return false; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead playHead;
        playHead.play (0.0, 100.0, false);
        TimedMutingAudioNode node (new StreamTimeNode (blockRate, 60, 1.0f), rangesOf (c.ranges));

        StreamBlock block (playHead, 0.0, 1.0);
        node.renderOver (block.rc);

        // Looks at every sample and for exact equality, so a border that is one sample off, or a
        // ramp in place of a hard cut, fails.
        for (int i = 0; i < block.buffer.getNumSamples(); ++i)
            ASSERT_EQ (block.at (i, 1), c.muted (i / blockRate) ? 0.0f : 1.0f) << "at sample " << i;

        EXPECT_EQ (block.midi.size(), 1) << "MIDI passes";
    }

    // Stopped: nothing is muted.
    PlayHead stopped;
    TimedMutingAudioNode node (new StreamTimeNode (blockRate, -1, 1.0f), rangesOf ({ { 0.0, 10.0 } }));
    StreamBlock block (stopped, 0.0, 0.25);
    node.renderAdding (block.rc);
    EXPECT_EQ (block.at (0), 1.0f);
}

//==============================================================================
TEST (BufferingAudioNode, RendersInWholeBlocksAndMatchesTheUnbufferedInput)
{
    // The chunk is the requested size rounded up to whole blocks, and at least one block: 1000 at
    // 256 needs 4 blocks = 1024, 100 at 256 gives 256, and 0 at 64 gives 64.
    struct Case { int requested, blockSize, expectedChunk; };
    const Case cases[] = { { 1000, 256, 1024 }, { 1024, 256, 1024 }, { 100, 256, 256 }, { 0, 64, 64 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requested) + " at " + juce::String (c.blockSize));
        PlayHead playHead;
        playHead.play (0.0, 100.0, false);

        // No constant here: the ramp makes each sample tell its stream time, so a chunk delivered
        // late, twice or out of place shows up as a wrong value.
        auto* source = new StreamTimeNode (blockRate);
        BufferingAudioNode node (source, c.requested);
        NodeProperties props;
        node.getNodeProperties (props);
        node.prepareAudioNodeToPlay (prepareInfo (playHead, c.blockSize));
        EXPECT_EQ (source->preparedBlockSize, c.expectedChunk);

        StreamTimeNode reference (blockRate);
        const double blockLength = c.blockSize / blockRate;

        // Nine blocks of 256 are 2304 samples: they cross two borders between chunks of 1024 and
        // end inside the third chunk.
        for (int b = 0; b < 9; ++b)
        {
            StreamBlock block (playHead, b * blockLength, (b + 1) * blockLength);
            if (b > 0)
                block.rc.continuity = NodeRenderContext::blockContinuous;
            else
                block.rc.continuity = NodeRenderContext::positionJumped;

            node.renderOver (block.rc);

            for (int i = 0; i < c.blockSize; i += 7)
                ASSERT_EQ (block.at (i), reference.expectedAt (b * blockLength, i)) << "block " << b << " sample " << i;
        }

        for (auto size : source->renderSizes)
            EXPECT_EQ (size, c.expectedChunk);

        // Rounds up: (2304 + 1023) / 1024 = 3 renders for nine blocks of 256 in chunks of 1024.
        // One more would mean a chunk rendered before it was needed.
        EXPECT_EQ (source->renderSizes.size(), (9 * c.blockSize + c.expectedChunk - 1) / c.expectedChunk);
    }
}

TEST (BufferingAudioNode, MidiComesOutInTheBlockItBelongsTo)
{
    PlayHead playHead;
    playHead.play (0.0, 100.0, false);

    // A source that plays one note every 64 samples, stamped with its time in the chunk.
    struct NoteEvery64  : public StreamTimeNode
    {
        NoteEvery64()  : StreamTimeNode (1024.0) {}   // not "blockRate": inside the class that names the member
        void renderOver (const NodeRenderContext& rc) override
        {
            // The base call comes first because it empties the MIDI list; notes added before it
            // would be lost.
            StreamTimeNode::renderOver (rc);
            for (int i = 0; i < rc.bufferNumSamples; i += 64)
                rc.midiBuffer->add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (i / blockRate));
        }
    };

    // A chunk of 256 holds four notes while a block of 64 covers one of them, so the node has to
    // keep the rest back and restamp them from chunk time to block time. The note at sample 192 of
    // the first chunk is stamped 0.1875; it belongs at 0 in the fourth block, or at 0.0625, the
    // very end, in the third.
    BufferingAudioNode node (new NoteEvery64(), 256);
    node.prepareAudioNodeToPlay (prepareInfo (playHead, 64));
    juce::Array<double> heardAt;    // stream times

    for (int b = 0; b < 8; ++b)
    {
        const double start = b * 64 / blockRate, end = (b + 1) * 64 / blockRate;
        StreamBlock block (playHead, start, end);
        block.rc.continuity = b == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
        node.renderOver (block.rc);

        for (auto& m : block.midi)
        {
            EXPECT_GE (m.getTimeStamp(), 0.0);
            EXPECT_LE (m.getTimeStamp(), end - start);
            heardAt.add (start + m.getTimeStamp());
        }
    }

    // Every note once, at its own time (a note on a block boundary may come with the block
    // before, stamped at its end).
    ASSERT_EQ (heardAt.size(), 8);

    // Two chunks of four notes cover the 512 samples; comparing by index also demands that the
    // notes came in order.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (heardAt[i], i * 64 / blockRate, 1.0e-9);
}

//==============================================================================
TEST (SidechainSendAudioNode, OutputsItsInputAtTheCurrentTimeFromTheFirstBlockAndAfterJumps)
{
    /** A track's output that follows the edit time (so that a jump changes it), with a note in
        every block. */
    struct EditTimeNode  : public StreamTimeNode
    {
        EditTimeNode() : StreamTimeNode (blockRate, 60) {}

        // Shifts the whole range by the difference between edit and stream time, so that the ramp
        // tells the edit time. If the play head is at 10.0 when the stream is at 0.25, the range
        // moves up by 9.75. The context is copied because the one passed in is const; the copy
        // still points to the same buffers.
        void renderOver (const NodeRenderContext& rc) override
        {
            auto editRc = rc;
            editRc.streamTime += rc.playHead->streamTimeToEditTime (rc.streamTime.getStart()) - rc.streamTime.getStart();
            StreamTimeNode::renderOver (editRc);
        }
    };

    PlayHead playHead;
    playHead.play (0.0, 100.0, false);

    auto* source = new EditTimeNode();
    SidechainSendAudioNode node (source, ProjectItemID (5, 0x1234));
    node.prepareAudioNodeToPlay (prepareInfo (playHead, 128));
    EXPECT_EQ (node.getSourceID(), ProjectItemID (5, 0x1234));

    // The track's own output, rendered for the same blocks.
    EditTimeNode own;
    const double blockLength = 128 / blockRate;
    double t = 0.0;

    // own stands for the track itself, rendered for the same block, so its samples are the
    // expected ones. The order matters: the node gets its input ready in prepareForNextBlock, a
    // receiver may then read the pending buffer, and renderOver comes last and must give out the
    // same block.
    auto checkNextBlock = [&]
    {
        StreamBlock block (playHead, t, t + blockLength), ownBlock (playHead, t, t + blockLength);
        own.renderOver (ownBlock.rc);
        node.prepareForNextBlock (block.rc);

        // What a receiver reads before the send renders: the current block, complete.
        EXPECT_EQ (node.getPendingBuffer().getSample (0, 3), ownBlock.at (3));

        node.renderOver (block.rc);

        for (int i = 0; i < 128; i += 5)
            ASSERT_EQ (block.at (i, 1), ownBlock.at (i, 1)) << i;

        EXPECT_EQ (block.midi.size(), 1);
        t += blockLength;
    };

    // The play head stamps a user's moves to the millisecond, and a user's moves lie blocks
    // apart; these blocks follow each other within microseconds, so each move waits for the
    // next millisecond as a real one would lie in it.
    const auto asAUserMoves = [] (std::function<void()> move)
    {
        // Gives back a wrapped move for the table; the wait happens when the step is run, not when
        // the table is built. It ends once the millisecond clock has changed, so the move falls in
        // a later millisecond than the block before it.
        return [move]
        {
            const auto before = juce::Time::currentTimeMillis();

            while (juce::Time::currentTimeMillis() == before)
                juce::Thread::sleep (1);

            move();
        };
    };

    struct Step { const char* name; std::function<void()> change; };
    const Step steps[] = {
        { "the first block after preparing",    [] {} },
        { "a following block",                  [] {} },
        { "a jump",                             asAUserMoves ([&] { playHead.setPosition (10.0); }) },
        { "the block after the jump",           [] {} },
        { "a jump back",                        asAUserMoves ([&] { playHead.setPosition (0.5); }) },
        { "stopped",                            asAUserMoves ([&] { playHead.stop(); }) },
        { "started again",                      asAUserMoves ([&] { playHead.play (3.0, 100.0, false); }) },
        { "playing on",                         [] {} },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        checkNextBlock();
    }

    node.releaseResources();
}

//==============================================================================
TEST (PreviewLevelAudioNode, SharedMeterSeesAllPreviewsOfThePreviousBlock)
{
    PlayHead playHead;
    playHead.play (0.0, 100.0, false);

    SharedLevelMeasurer::Ptr measurer = new SharedLevelMeasurer();
    // Holds the readings the measurer hands out. It is removed at the end of the test, before it
    // goes out of scope, so that the measurer keeps no link to a dead object.
    LevelMeasurer::Client client;
    measurer->addClient (client);

    PreviewLevelAudioNode a (new StreamTimeNode (blockRate, -1, 0.25f), measurer);
    PreviewLevelAudioNode b (new StreamTimeNode (blockRate, -1, 0.5f), measurer);
    PreviewLevelAudioNode silent (new StreamTimeNode (blockRate, -1, 0.5f), nullptr);

    for (auto* n : { &a, &b, &silent })
        n->prepareAudioNodeToPlay (prepareInfo (playHead, 64));

    // The meter shows a block when the next one begins. After the first round it still reads minus
    // infinity; the prepareForNextBlock calls of the second round bring out the sum of the first.
    for (int block = 0; block < 2; ++block)
    {
        StreamBlock ba (playHead, block * 64 / blockRate, (block + 1) * 64 / blockRate);
        StreamBlock bb (playHead, block * 64 / blockRate, (block + 1) * 64 / blockRate);
        a.prepareForNextBlock (ba.rc);
        b.prepareForNextBlock (bb.rc);
        silent.prepareForNextBlock (bb.rc);
        a.renderAdding (ba.rc);
        b.renderOver (bb.rc);
        EXPECT_EQ (ba.at (3), 0.25f);
        EXPECT_EQ (bb.at (3), 0.5f);

        if (block == 0)
            EXPECT_EQ (client.levels[0].levelDb.load(), LevelMeasurer::minusInfinityDb);
    }

    // The levels of both previews are added: 0.25 + 0.5 = 0.75, about -2.5 dB. The louder one
    // alone would give about -6 dB.
    EXPECT_NEAR (client.levels[0].levelDb.load(), gainToDecibels (0.75f), 1.0e-4f);
    measurer->removeClient (client);
}

//==============================================================================
TEST (PlayHeadAudioNode, JumpsGiveOnePositionJumpedBlockAndAMarker)
{
    PlayHead playHead;
    auto* source = new StreamTimeNode (blockRate, 60);
    PlayHeadAudioNode node (source);
    NodeProperties props;
    node.getNodeProperties (props);
    EXPECT_TRUE (props.hasAudio);

    playHead.play (0.0, 100.0, false);
    playHead.setPosition (2.0);     // moved before prepare: not a jump
    node.prepareAudioNodeToPlay (prepareInfo (playHead, 64));

    // The first block catches up as after a jump (the play head may be past where the graph
    // starts), but sends no marker: nothing sounded before it.
    struct Step { const char* name; std::function<void()> action; bool jumped; bool rendered; bool marker; };
    // jumped is looked at only where rendered is true, as a stopped transport does not run the
    // input. The two steps that break the sequence after something has sounded, the move and the
    // new start, expect a marker.
    const Step steps[] =
    {
        { "first block",         [] {},                                    true,  true,  false },
        { "plays on",            [] {},                                    false, true,  false },
        // The interaction time is in milliseconds: the move must fall in a later one.
        { "position moved",      [&] { juce::Thread::sleep (2); playHead.setPosition (10.0); }, true, true, true },
        { "plays on after",      [] {},                                    false, true,  false },
        { "stopped",             [&] { playHead.stop(); },                 false, false, false },
        { "still stopped",       [] {},                                    false, false, false },
        { "started again",       [&] { playHead.play (0.0, 100.0, false); }, true, true, true },
    };

    double t = 0.0;

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.action();
        const int rendersBefore = source->renderSizes.size();

        StreamBlock block (playHead, t, t + 64 / blockRate);
        block.buffer.setSample (0, 0, 0.125f);   // a stopped transport leaves this as it is
        node.renderAdding (block.rc);
        t += 64 / blockRate;

        EXPECT_EQ (countMarkers (block.midi), s.marker ? 1 : 0);
        EXPECT_EQ (source->renderSizes.size() - rendersBefore, s.rendered ? 1 : 0);

        if (s.rendered)
            EXPECT_EQ (source->continuities.getLast(),
                       s.jumped ? (int) NodeRenderContext::positionJumped : (int) NodeRenderContext::blockContinuous);
        else
            EXPECT_EQ (block.at (0), 0.125f);
    }

    // renderOver of a stopped transport gives silence.
    playHead.stop();
    // With renderOver the node answers for the whole result, so the 0.125 must be overwritten,
    // where renderAdding above had to leave it.
    StreamBlock over (playHead, t, t + 64 / blockRate);
    over.buffer.setSample (0, 0, 0.125f);
    node.renderOver (over.rc);
    EXPECT_EQ (over.at (0), 0.0f);
}
