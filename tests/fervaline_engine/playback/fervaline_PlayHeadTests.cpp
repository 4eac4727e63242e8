/*
 * Checks how a PlayHead turns stream time into edit time, and how EditWindowDriver cuts a block
 * into sections where that mapping jumps. No audio runs: the tests set the stream time by hand, so
 * each expected value can be worked out from the start position and the stream time passed since.
 * The driver tests hand over one block and collect the sections it calls back with. Times are
 * compared to within 1e-9 s.
 */
#include <gtest/gtest.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/audionodes/fervaline_EditWindowDriver.h>

#include <functional>

using namespace fervaline_engine;

namespace
{
    struct MappingCase
    {
        const char* name;
        // Brings a new PlayHead, stopped at 0 with stream time 0, into the state to be tested.
        std::function<void (PlayHead&)> setUp;
        double streamTime, expectedEditTime;
    };
}

TEST (PlayHead, MapsStreamTimeToEditTime)
{
    // Play starts at stream time 0, so the unlooped edit time is the start plus the stream time.
    // In the loop from 10 to 12, stream time 5 gives 15, which is two lengths of 2 s too far and
    // folds back to 11. A roll-in from 8 gives 8 + 3 = 11. Scrubbing from 10 repeats 80 ms, so
    // 10.09 becomes 10.01. A loop of 1 ms and one whose end lies before its start are not looped,
    // so time runs straight on.
    const MappingCase cases[] =
    {
        { "stopped at zero",        [] (PlayHead&) {},                               5.0,   0.0 },
        { "linear from 5",          [] (PlayHead& p) { p.play (5, 100, false); },    2.0,   7.0 },
        { "loop first pass",        [] (PlayHead& p) { p.play (10, 12, true); },     0.5,  10.5 },
        { "loop wrapped once",      [] (PlayHead& p) { p.play (10, 12, true); },     2.5,  10.5 },
        { "loop wrapped twice",     [] (PlayHead& p) { p.play (10, 12, true); },     5.0,  11.0 },
        { "section is identity",    [] (PlayHead& p) { p.playSection (3, 5); },      4.25,  4.25 },
        { "section before start",   [] (PlayHead& p) { p.playSection (3, 5); },      1.0,   1.0 },
        { "roll-in plays straight", [] (PlayHead& p) { p.play (10, 12, true); p.setRollInToLoop (8); },  3.0, 11.0 },
        { "scrub inside window",    [] (PlayHead& p) { p.setCurrentStreamTime (10); p.setPosition (10); p.setScrubbing (true); }, 10.05, 10.05 },
        { "scrub wraps at 80 ms",   [] (PlayHead& p) { p.setCurrentStreamTime (10); p.setPosition (10); p.setScrubbing (true); }, 10.09, 10.01 },
        { "stopped keeps position", [] (PlayHead& p) { p.play (5, 100, false); p.setCurrentStreamTime (2); p.stop(); }, 50.0, 7.0 },
        { "tiny loop plays on",     [] (PlayHead& p) { p.play (10, 10.001, true); },  3.0,  13.0 },
        { "reversed loop plays on", [] (PlayHead& p) { p.play (0, 100, false); p.setLoopTimes (12, 10, true); }, 3.0, 3.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead p;
        c.setUp (p);
        auto t = p.streamTimeToEditTime (c.streamTime);
        EXPECT_FALSE (std::isnan (t));
        EXPECT_NEAR (t, c.expectedEditTime, 1.0e-9);
    }
}

TEST (PlayHead, RollInEndsOneSecondPastTheLoopStart)
{
    PlayHead p;
    p.play (10, 12, true);
    // From here the edit time is the stream time plus 8, which puts the start 2 s ahead of the
    // loop.
    p.setRollInToLoop (8);

    p.setCurrentStreamTime (2.5);     // 10.5: still rolling in
    EXPECT_TRUE (p.isRollingInToLoop());
    // Asking about a later stream time does not end the roll-in: 4.5 + 8 = 12.5 stays unwrapped,
    // although it lies past the loop's end.
    EXPECT_NEAR (p.streamTimeToEditTime (4.5), 12.5, 1.0e-9);

    p.setCurrentStreamTime (3.5);     // 11.5: more than a second past 10
    EXPECT_FALSE (p.isRollingInToLoop());
    EXPECT_NEAR (p.getPosition(), 11.5, 1.0e-9);
    // The same question now gets the looped answer, 12.5 - 2 = 10.5. Only the passing of 11
    // between the two calls made the difference.
    EXPECT_NEAR (p.streamTimeToEditTime (4.5), 10.5, 1.0e-9);
}

TEST (PlayHead, SetPositionKeepsTheTimeInsideALoop)
{
    struct Case { const char* name; bool rollIn; double requested, expected; };
    // Without a roll-in a request is limited to the loop at both ends. A roll-in lifts the lower
    // limit only, as it has to begin before the loop.
    const Case cases[] =
    {
        { "before the loop lands on its start", false,  3.0, 10.0 },
        { "inside the loop is kept",            false, 11.0, 11.0 },
        { "after the loop lands on its end",    false, 20.0, 12.0 },
        { "rolling in keeps an early time",     true,   3.0,  3.0 },
        { "rolling in still caps at the end",   true,  20.0, 12.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead p;
        p.play (10, 12, true);

        if (c.rollIn)
            p.setRollInToLoop (10);

        p.setPosition (c.requested);
        // Read without looping, because 12 is the loop's end and the looped mapping would fold it
        // back to 10.
        EXPECT_NEAR (p.streamTimeToUnloopedEditTime (p.getCurrentStreamTime()), c.expected, 1.0e-9);
    }
}

TEST (PlayHead, LoopsOnlyRangesLongerThanAMillisecond)
{
    struct Case { double length; bool loops; };
    // The limit itself does not loop: 1 ms is refused and 1.1 ms accepted. Empty and negative
    // lengths fall under the same rule.
    const Case cases[] = { { 0.0005, false }, { 0.001, false }, { 0.0011, true }, { 0.0, false }, { -1.0, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        PlayHead p;
        p.play (10, 10 + c.length, true);
        EXPECT_EQ (p.isLooping(), c.loops);

        // A play head that was never started has to apply the same limit when its loop is set
        // directly.
        PlayHead q;
        q.setLoopTimes (10, 10 + c.length, true);
        EXPECT_EQ (q.isLooping(), c.loops);
    }
}

TEST (PlayHead, StopFreezesThePosition)
{
    PlayHead p;
    p.play (5, 100, false);
    p.setCurrentStreamTime (3.0);
    p.stop();

    // Stopping sets the speed to exactly 0 and keeps 5 + 3 = 8, so the later stream time of 30
    // adds nothing.
    EXPECT_EQ (p.getSpeed(), 0.0);
    EXPECT_NEAR (p.getPosition(), 8.0, 1.0e-9);
    p.setCurrentStreamTime (30.0);
    EXPECT_NEAR (p.getPosition(), 8.0, 1.0e-9);
}

TEST (PlayHead, SetLoopTimesKeepsThePosition)
{
    PlayHead p;
    p.play (0, 100, false);
    // The position is 11, inside the range set next, so switching the loop on has no reason to
    // move it.
    p.setCurrentStreamTime (11.0);
    p.setLoopTimes (10, 12, true);
    EXPECT_TRUE (p.isLooping());
    EXPECT_NEAR (p.getPosition(), 11.0, 1.0e-9);

    // While looping stays off a new range is not stored.
    PlayHead q;
    q.play (0, 100, false);
    q.setLoopTimes (40, 50, false);
    // The range is still the one given to play.
    EXPECT_EQ (q.getLoopTimes(), juce::Range<double> (0, 100));
}

TEST (PlayHead, OnlyAMovedPositionCountsAsUserInteraction)
{
    PlayHead p;
    // The play head is at 0 already, so this is no move and the time stays 0, which stands for no
    // interaction.
    p.setPosition (0.0);
    EXPECT_EQ (p.getLastUserInteractionTime(), 0);

    p.setPosition (4.0);
    EXPECT_GT (p.getLastUserInteractionTime(), 0);
}

//==============================================================================
namespace
{
    struct Section
    {
        // Held by value, because the callback is only lent a reference to the context.
        NodeRenderContext context;
        double start, end;
    };

    // Renders one block through the driver and returns its sections in call order. With the
    // default continuity, a block that stays clear of the loop's edges comes out as
    // blockContinuous.
    std::vector<Section> drive (PlayHead& p, double streamStart, double streamEnd, int numSamples, int continuity = 1)
    {
        NodeRenderContext rc;
        rc.playHead = &p;
        rc.streamTime = { streamStart, streamEnd };
        rc.bufferNumSamples = numSamples;
        rc.continuity = continuity;

        std::vector<Section> sections;
        EditWindowDriver::render (rc, [&] (const NodeRenderContext& c, double a, double b) { sections.push_back ({ c, a, b }); });
        return sections;
    }
}

TEST (EditWindowDriver, LoopEndSplitsTheBlock)
{
    PlayHead p;
    p.play (10, 12, true);

    // The loop of 2 s ends at stream time 2.0, the middle of this block, so the 100 samples split
    // into 50 and 50.
    auto s = drive (p, 1.75, 2.25, 100);
    ASSERT_EQ (s.size(), 2u);

    EXPECT_NEAR (s[0].start, 11.75, 1.0e-9);
    EXPECT_NEAR (s[0].end, 12.0, 1.0e-9);
    EXPECT_EQ (s[0].context.bufferStartSample, 0);
    EXPECT_EQ (s[0].context.bufferNumSamples, 50);
    // The first section carries on from the block before. The second starts after a jump, so it
    // loses the continuous flag and is marked as a loop start instead.
    EXPECT_EQ (s[0].context.continuity, NodeRenderContext::blockContinuous | NodeRenderContext::endsAtLoopEnd);
    EXPECT_NEAR (s[0].context.streamTime.getEnd(), 2.0, 1.0e-9);

    EXPECT_NEAR (s[1].start, 10.0, 1.0e-9);
    EXPECT_NEAR (s[1].end, 10.25, 1.0e-9);
    EXPECT_EQ (s[1].context.bufferStartSample, 50);
    EXPECT_EQ (s[1].context.bufferNumSamples, 50);
    EXPECT_EQ (s[1].context.continuity, NodeRenderContext::startsAtLoopStart);
    // The second section begins 0.25 s into the block, and its MIDI has to be shifted by that
    // much.
    EXPECT_NEAR (s[1].context.midiBufferOffset, 0.25, 1.0e-9);
    EXPECT_NEAR (s[1].context.streamTime.getStart(), 2.0, 1.0e-9);
    EXPECT_NEAR (s[1].context.streamTime.getEnd(), 2.25, 1.0e-9);
}

TEST (EditWindowDriver, MarksBlocksThatTouchTheLoopEdges)
{
    struct Case { const char* name; double streamStart, streamEnd; int expectedContinuity; double start, end; };
    // Stream time 2.0 is both the end of one pass and the start of the next. As a block's start it
    // must read as 10, and as a block's end it must read as 12. Neither may add an empty second
    // section.
    const Case cases[] =
    {
        { "starts at the loop start",   2.0,  2.1, NodeRenderContext::startsAtLoopStart, 10.0, 10.1 },
        { "ends at the loop end",       1.9,  2.0, NodeRenderContext::blockContinuous | NodeRenderContext::endsAtLoopEnd, 11.9, 12.0 },
        { "inside the loop",            0.5,  0.6, NodeRenderContext::blockContinuous, 10.5, 10.6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead p;
        p.play (10, 12, true);
        auto s = drive (p, c.streamStart, c.streamEnd, 64);
        ASSERT_EQ (s.size(), 1u);
        EXPECT_EQ (s[0].context.continuity, c.expectedContinuity);
        EXPECT_NEAR (s[0].start, c.start, 1.0e-9);
        EXPECT_NEAR (s[0].end, c.end, 1.0e-9);
    }
}

TEST (EditWindowDriver, ScrubWindowWrapsLikeALoop)
{
    PlayHead p;
    // Stream and edit time are both set to 10 first, so they stay equal and the scrub window runs
    // from 10 to 10.08.
    p.setCurrentStreamTime (10);
    p.setPosition (10);
    p.play (10, 100, false);
    p.setScrubbing (true);

    // 10 ms lie on each side of the window's end at 10.08, and the second half starts again at 10.
    auto s = drive (p, 10.07, 10.09, 20);
    ASSERT_EQ (s.size(), 2u);
    EXPECT_NEAR (s[0].start, 10.07, 1.0e-9);
    EXPECT_NEAR (s[0].end, 10.08, 1.0e-9);
    EXPECT_NEAR (s[1].start, 10.0, 1.0e-9);
    EXPECT_NEAR (s[1].end, 10.01, 1.0e-9);
}

TEST (EditWindowDriver, DegenerateBlocksGiveEmptyRanges)
{
    struct Case { const char* name; double streamStart, streamEnd; int numSamples; };
    // A length or sample count of zero or less must not give invalid times. The checks hold for
    // any number of sections, including none, and a negative sample count allows at most 0
    // samples.
    const Case cases[] =
    {
        { "zero-length block",      1.0, 1.0,  0 },
        { "negative-length block",  1.0, 0.5, 16 },
        { "negative sample count",  1.0, 1.1, -5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead p;
        p.play (10, 12, true);
        auto s = drive (p, c.streamStart, c.streamEnd, c.numSamples);

        for (auto& section : s)
        {
            EXPECT_FALSE (std::isnan (section.start));
            EXPECT_GE (section.end, section.start);
            EXPECT_LE (section.context.bufferNumSamples, juce::jmax (0, c.numSamples));
        }
    }
}
