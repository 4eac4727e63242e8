/*
 * Checks how CombiningAudioNode indexes, prepares and renders inputs that each sound for a time
 * range, with ConstantNode inputs that record the calls they get. Accepted inputs belong to the
 * node, so the raw pointers kept for checking last only as long as it does. The render tests pass
 * in a 2 s block of 200 samples and read back the narrowed context that reached the entry.
 */
#include "fervaline_TestNodes.h"
#include <fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::ConstantNode;

TEST (CombiningAudioNode, ListsEntriesInTheBucketsTheyApproach)
{
    struct Case { const char* name; double start, end; int firstBucket, lastBucket; };
    const Case cases[] =
    {
        { "0 to 2 s",    0.0,  2.0, 0, 1 },
        { "10 to 20 s", 10.0, 20.0, 0, 3 },
        { "0.5 to 1 s",  0.5,  1.0, 0, 0 },
        { "30 to 31 s", 30.0, 31.0, 3, 4 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombiningAudioNode node;
        node.addInput (c.start, c.end, new ConstantNode (1.0f));

        // Goes two buckets past the last one, where the list returned must simply lack the entry.
        for (int b = 0; b < node.getNumBuckets() + 2; ++b)
        {
            bool listed = node.getEntriesInBucket (b).contains (0);
            EXPECT_EQ (listed, b >= c.firstBucket && b <= c.lastBucket) << "bucket " << b;
        }
    }
}

TEST (CombiningAudioNode, KeepsEntriesSortedByStart)
{
    CombiningAudioNode node;
    // Added out of order, so later adds shift earlier indexes: the entry at 5 s goes from 0 to 1,
    // then to 2, and the bucket lists have to follow.
    node.addInput (5.0, 6.0, new ConstantNode (1.0f));
    node.addInput (1.0, 2.0, new ConstantNode (2.0f));
    node.addInput (3.0, 4.0, new ConstantNode (3.0f));

    // Entry indexes are in start order, and so is every bucket's list.
    EXPECT_EQ (node.getEntriesInBucket (0), juce::Array<int> ({ 0, 1, 2 }));
    EXPECT_EQ (node.getEntriesInBucket (1), juce::Array<int> ({ 0, 1, 2 }));
}

TEST (CombiningAudioNode, RejectsEmptyAndReversedRanges)
{
    struct Case { const char* name; double start, end; };
    // Any ordering comparison with NaN is false, so rejecting only start >= end would let the last
    // case in.
    const Case cases[] = { { "start equals end", 3.0, 3.0 }, { "start after end", 5.0, 1.0 }, { "not a number", std::nan (""), 1.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CombiningAudioNode node;
        bool deleted = false;
        auto* n = new ConstantNode (1.0f, 60);
        // Set before the add, because a rejected node is deleted there and n must not be touched
        // afterwards.
        n->deletedFlag = &deleted;
        node.addInput (c.start, c.end, n);

        EXPECT_TRUE (deleted);
        EXPECT_EQ (node.getNumInputs(), 0);
        NodeProperties p;
        node.getNodeProperties (p);
        EXPECT_FALSE (p.hasAudio || p.hasMidi);
    }
}

TEST (CombiningAudioNode, RendersAnEntryOnlyAfterItsStart)
{
    CombiningAudioNode node;
    auto* entry = new ConstantNode (0.5f, 60);
    node.addInput (1.0, 10.0, entry);

    PlayHead playHead;
    playHead.playSection (0, 100);

    juce::AudioBuffer<float> buffer (1, 200);
    buffer.clear();
    juce::Array<juce::MidiMessage> midi;

    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.streamTime = { 0.0, 2.0 };
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 200;
    rc.midiBuffer = &midi;

    node.renderAdding (rc);

    // The entry starts 1 s into the block, so its part begins at 1 * 200 / 2 = sample 100. The
    // midi offset moves by the same second, which puts the note at 1.0.
    EXPECT_EQ (entry->lastAddingContext.bufferStartSample, 100);
    EXPECT_EQ (entry->lastAddingContext.bufferNumSamples, 100);
    EXPECT_NEAR (entry->lastAddingContext.midiBufferOffset, 1.0, 1.0e-9);
    EXPECT_NEAR (entry->lastAddingContext.streamTime.getStart(), 1.0, 1.0e-9);
    EXPECT_EQ (buffer.getSample (0, 99), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 100), 0.5f);
    ASSERT_EQ (midi.size(), 1);
    EXPECT_NEAR (midi.getReference (0).getTimeStamp(), 1.0, 1.0e-9);
}

TEST (CombiningAudioNode, StopsAnEntryAtItsEnd)
{
    CombiningAudioNode node;
    auto* entry = new ConstantNode (0.5f);
    node.addInput (0.0, 1.5, entry);

    PlayHead playHead;
    playHead.playSection (0, 100);

    juce::AudioBuffer<float> buffer (1, 200);
    buffer.clear();

    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.streamTime = { 0.0, 2.0 };
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 200;

    node.renderAdding (rc);
    EXPECT_EQ (entry->lastAddingContext.bufferNumSamples, 150);
    // 1.5 s is 150 samples, so 149 is the last one written. The ramp of index / 1024 is exact in
    // float, which allows the equality.
    EXPECT_EQ (buffer.getSample (0, 149), 0.5f + 149 / 1024.0f);
    EXPECT_EQ (buffer.getSample (0, 150), 0.0f);
}

TEST (CombiningAudioNode, NearTheLoopEndPreparesTheLoopStartBucket)
{
    CombiningAudioNode node;
    auto* atStart = new ConstantNode (1.0f);
    auto* nearEnd = new ConstantNode (1.0f);
    node.addInput (0.0, 2.0, atStart);
    node.addInput (97.0, 99.0, nearEnd);

    PlayHead playHead;
    playHead.play (0, 100, true);

    NodeRenderContext rc;
    rc.playHead = &playHead;

    struct Case { double streamStart; int expectedStartPrepares; };
    // The loop ends at 100 s: with 5 s left its start is not prepared yet, with 3 s left it is.
    const Case cases[] = { { 95.0, 0 }, { 97.0, 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.streamStart);
        atStart->numPrepareForNextBlock = 0;
        rc.streamTime = { c.streamStart, c.streamStart + 0.01 };
        node.prepareForNextBlock (rc);
        EXPECT_EQ (atStart->numPrepareForNextBlock, c.expectedStartPrepares);
        EXPECT_EQ (nearEnd->numPrepareForNextBlock > 0, true);
    }
}

TEST (CombiningAudioNode, PreparesEntriesRelativeToTheirStart)
{
    CombiningAudioNode node;
    auto* entry = new ConstantNode (1.0f);
    node.addInput (4.0, 8.0, entry);

    NodePrepareInfo info;
    info.startTime = 10.0;
    node.prepareAudioNodeToPlay (info);
    // 10 s in the edit is 10 - 4 = 6 s into the entry.
    EXPECT_EQ (entry->preparedStartTime, 6.0);
}
