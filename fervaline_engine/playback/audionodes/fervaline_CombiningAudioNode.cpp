/*
 * Plays many inputs, each over its own span of edit time, while looking only at those near the
 * playing position. addInput files an entry in a list sorted by start and in every time bucket
 * that its widened span touches. Preparing a block and rendering it both pick the bucket of the
 * window's start, and renderSection cuts the block down to each entry's span. The buckets point at
 * the same entries as the list, so the two must change together.
 */
#include "fervaline_CombiningAudioNode.h"
#include "fervaline_EditWindowDriver.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

namespace fervaline_engine
{

namespace
{
    // Edit times end at 48 hours; buckets beyond that would only cost memory for times nothing plays.
    constexpr int maxBucketIndex = (int) ((172800.0 + CombiningAudioNode::bucketWidening) / CombiningAudioNode::bucketLength);

    // Finds the place that keeps the list ascending by start. An equal start goes in front: adding
    // 3 to 1, 3, 5 gives index 1. renderSection relies on this order to stop early.
    template <typename EntryType>
    int findInsertIndex (const juce::Array<EntryType*>& list, double start)
    {
        for (int i = 0; i < list.size(); ++i)
            if (list.getUnchecked (i)->start >= start)
                return i;

        return list.size();
    }
}

CombiningAudioNode::CombiningAudioNode() = default;
CombiningAudioNode::~CombiningAudioNode() = default;

int CombiningAudioNode::getBucketIndex (double editTime) noexcept
{
    if (! (editTime > 0.0))     // also catches NaN
        return 0;

    // The limit is applied before the conversion to int, so a huge time lands in the last bucket
    // and cannot overflow.
    return (int) juce::jmin ((double) maxBucketIndex, editTime / bucketLength);
}

void CombiningAudioNode::addInput (double start, double end, AudioNode* node)
{
    if (node == nullptr)
        return;

    // Ownership is taken before the range check, so a node with an empty, reversed or NaN range is
    // deleted on return.
    std::unique_ptr<AudioNode> owned (node);

    if (! (start < end))
        return;

    NodeProperties p;
    owned->getNodeProperties (p);
    hasAudio = hasAudio || p.hasAudio;
    hasMidi = hasMidi || p.hasMidi;
    maxChannels = juce::jmax (maxChannels, p.numberOfChannels);

    auto* entry = new Entry { start, end, std::move (owned) };

    int index = 0;

    while (index < entries.size() && entries.getUnchecked (index)->start < start)
        ++index;

    entries.insert (index, entry);

    // Truncating conversion and division, as the bucket of a widened time is found.
    auto firstBucket = juce::jmax (0, (int) juce::jlimit (-1.0e9, 1.0e9, start - bucketWidening) / (int) bucketLength);
    auto lastBucket = juce::jmax (0, (int) juce::jlimit (-1.0e9, 1.0e9, end + bucketWidening) / (int) bucketLength);
    // The same upper limit as in getBucketIndex, so an input beyond the last bucket is filed where
    // a lookup for its time will end.
    firstBucket = juce::jmin (firstBucket, maxBucketIndex);
    lastBucket = juce::jmin (lastBucket, maxBucketIndex);

    // All the buckets needed exist before a reference to one is taken, as growing the array may
    // move them.
    while (buckets.size() <= lastBucket)
        buckets.add ({});

    // The widened span also puts an input in the neighbouring bucket when it starts just past the
    // boundary, so a block that runs across the boundary still finds it.
    for (int b = firstBucket; b <= lastBucket; ++b)
    {
        auto& bucket = buckets.getReference (b);
        bucket.insert (findInsertIndex (bucket, start), entry);
    }
}

juce::Array<int> CombiningAudioNode::getEntriesInBucket (int bucketIndex) const
{
    juce::Array<int> result;

    if (juce::isPositiveAndBelow (bucketIndex, buckets.size()))
        for (auto* e : buckets.getReference (bucketIndex))
            result.add (entries.indexOf (e));

    return result;
}

void CombiningAudioNode::getNodeProperties (NodeProperties& p)
{
    p.hasAudio = p.hasAudio || hasAudio;
    p.hasMidi = p.hasMidi || hasMidi;
    p.numberOfChannels = juce::jmax (p.numberOfChannels, maxChannels);
}

void CombiningAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER
    sampleRate = info.sampleRate;

    for (auto* e : entries)
    {
        auto entryInfo = info;
        // Each input gets the start time relative to its own start: playback from 10 with an input
        // starting at 12 gives -2.
        entryInfo.startTime = info.startTime - e->start;
        e->node->prepareAudioNodeToPlay (entryInfo);
    }
}

bool CombiningAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = entries.size(); --i >= 0;)
    {
        auto* e = entries.getUnchecked (i);

        if (! e->node->purgeSubNodes (keepAudio, keepMidi))
        {
            // The pointers leave the buckets before the entry goes; otherwise a later block would
            // follow a dangling pointer.
            for (auto& b : buckets)
                b.removeAllInstancesOf (e);

            entries.remove (i);
        }
    }

    return ! entries.isEmpty();
}

void CombiningAudioNode::releaseResources()
{
    for (auto* e : entries)
        e->node->releaseResources();
}

void CombiningAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);

    for (auto* e : entries)
        e->node->visitNodes (v);
}

bool CombiningAudioNode::isReadyToRender()
{
    for (auto* e : entries)
        if (! e->node->isReadyToRender())
            return false;

    return true;
}

void CombiningAudioNode::prepareBucket (int bucketIndex, const NodeRenderContext& rc)
{
    if (juce::isPositiveAndBelow (bucketIndex, buckets.size()))
        for (auto* e : buckets.getReference (bucketIndex))
            e->node->prepareForNextBlock (rc);
}

void CombiningAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    if (rc.playHead == nullptr)
        return;

    auto w = rc.getEditTime();
    auto bucket = getBucketIndex (w.first.getStart());
    prepareBucket (bucket, rc);

    // Lets material after the wrap start reading before the loop comes round.
    if (rc.playHead->isLooping())
    {
        auto loop = rc.playHead->getLoopTimes();

        // For a loop from 10 to 20, blocks starting after 16 also prepare the inputs around 10.
        if (w.first.getStart() > loop.getEnd() - 4.0)
        {
            auto loopBucket = getBucketIndex (loop.getStart());

            // A short loop may lie in one bucket, whose inputs were already prepared above.
            if (loopBucket != bucket)
                prepareBucket (loopBucket, rc);
        }
    }
}

void CombiningAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void CombiningAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (hasAudio || hasMidi)
        EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b) { renderSection (c, a, b); });
}

void CombiningAudioNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    auto bucketIndex = getBucketIndex (a);

    if (! juce::isPositiveAndBelow (bucketIndex, buckets.size()))
        return;

    const auto numSamples = juce::jmax (0, rc.bufferNumSamples);
    const auto secondsPerSample = SamplePosition::secondsPerSample (rc.streamTime.getLength(), numSamples, sampleRate);
    // Zero stands in when there is no sample duration to divide by, as a block may hold no
    // samples.
    const auto samplesPerSecond = secondsPerSample > 0.0 ? 1.0 / secondsPerSample : 0.0;
    const auto streamStart = rc.streamTime.getStart();

    for (auto* e : buckets.getReference (bucketIndex))
    {
        // Widening leaves inputs in the bucket that are already over or not yet due. Those already
        // over are skipped singly; at the first one not yet due the loop can end, since all after
        // it start no earlier.
        if (a >= e->end)
            continue;

        if (b <= e->start)
            break;

        // An input is heard from the sample nearest its start up to the one before the sample
        // nearest its end. Its part keeps the exact times (a clip node then finds its own start
        // at its part's start, and a MIDI clip's first event is not cut away).
        auto copy = rc;
        auto partStart = streamStart, partEnd = rc.streamTime.getEnd();
        int first = 0, last = numSamples;

        // With a window from 10 to 10.01 at 48000 Hz (480 samples), an input from 10.0025 to
        // 10.0075 gets first = 120 and last = 360, so it renders 240 samples.
        if (b > e->end)
        {
            partEnd = streamStart + juce::jmax (e->end - a, 0.0);
            last = SamplePosition::inBlock (e->end, a, samplesPerSecond, numSamples);
        }

        if (e->start > a)
        {
            partStart = streamStart + (e->start - a);
            // Bounded by last, so an input shorter than a sample gets a count of 0 and never a
            // negative one.
            first = juce::jmin (last, SamplePosition::inBlock (e->start, a, samplesPerSecond, numSamples));
            // The input's part begins later than the block, so its MIDI is moved by the same
            // distance to stay in place.
            copy.midiBufferOffset += e->start - a;
        }

        copy.streamTime = { partStart, juce::jmax (partStart, partEnd) };
        copy.bufferStartSample += first;
        copy.bufferNumSamples = last - first;

        // A part without samples is still rendered when there is a MIDI buffer, so that the events
        // of a very short input are not lost.
        if (copy.bufferNumSamples > 0 || rc.midiBuffer != nullptr)
            e->node->renderAdding (copy);
    }
}

} // namespace fervaline_engine
