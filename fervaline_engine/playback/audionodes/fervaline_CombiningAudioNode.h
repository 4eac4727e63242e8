#pragma once

#include "fervaline_AudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Holds many inputs placed in edit time (the clips of a track) and renders only those that meet
    the block, found through 8-second buckets so that a block looks at one bucket, not every clip.
    Each input is heard from the block's sample nearest its start up to the one before the sample
    nearest its end (SamplePosition).

    Owns its inputs. Built on the message thread; renders on the audio or a render thread without
    allocating.
*/
class CombiningAudioNode  : public AudioNode
{
public:
    CombiningAudioNode();
    ~CombiningAudioNode() override;

    /** Takes ownership of the node, placed over [start, end) in edit time; null is ignored and a
        node with start >= end is deleted at once. */
    void addInput (double start, double end, AudioNode*);

    int getNumInputs() const noexcept       { return entries.size(); }

    /** The indexes into the entry list (sorted by start) that bucket k lists; for tests and tools. */
    juce::Array<int> getEntriesInBucket (int bucketIndex) const;
    int getNumBuckets() const noexcept      { return buckets.size(); }

    static constexpr double bucketLength = 8.0;
    static constexpr double bucketWidening = 6.0;

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    struct Entry
    {
        double start, end;
        std::unique_ptr<AudioNode> node;
    };

    static int getBucketIndex (double editTime) noexcept;
    void renderSection (const NodeRenderContext&, double editStart, double editEnd);
    void prepareBucket (int bucketIndex, const NodeRenderContext&);

    juce::OwnedArray<Entry> entries;
    juce::Array<juce::Array<Entry*>> buckets;
    bool hasAudio = false, hasMidi = false;
    int maxChannels = 0;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombiningAudioNode)
};

} // namespace fervaline_engine
