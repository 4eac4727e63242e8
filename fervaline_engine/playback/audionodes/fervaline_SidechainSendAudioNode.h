#pragma once

#include "fervaline_SingleInputAudioNode.h"
#include <fervaline_engine/project/fervaline_ProjectItemID.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Sits on a track that a plug-in elsewhere listens to as its sidechain: renders the input one
    block ahead, so that the receivers find the current block's signal complete whatever order
    the tracks are rendered in, and passes the input on one block late, which is the input at the
    current stream time. Where nothing ahead is known (the first block after preparing) or what
    was rendered ahead is stale (a jump, a start or stop of the play head, a block that does not
    follow the last), the current block is rendered first, so that the send never plays silence
    or the old position in place of its track.

    Receivers find the send with their source id among the roots of the prepare info and read
    getPendingBuffer. Owned by its graph; buffers sized while preparing; the audio thread
    allocates nothing (MIDI arrays aside, as the node contract allows).
*/
class SidechainSendAudioNode  : public SingleInputAudioNode
{
public:
    SidechainSendAudioNode (AudioNode* input, ProjectItemID sourceTrackID);

    /** The track it sends for. */
    ProjectItemID getSourceID() const noexcept                      { return sourceId; }

    /** The signal of the current block, complete after prepareForNextBlock. */
    const juce::AudioBuffer<float>& getPendingBuffer() const noexcept   { return pending; }
    const juce::Array<juce::MidiMessage>& getPendingMidi() const noexcept { return pendingMidi; }

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool preparesSharedState() override                 { return true; }    // renders its input then
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    const ProjectItemID sourceId;
    juce::AudioBuffer<float> pending { 2, 0 }, latest { 2, 0 };
    juce::Array<juce::MidiMessage> latestMidi, pendingMidi;
    double blockLength = 0.0;
    bool nothingAhead = true, wasPlaying = false;
    juce::int64 lastInteraction = 0;

    NodeRenderContext aheadOf (const NodeRenderContext&) const noexcept;
    bool isAheadStale (const NodeRenderContext&) noexcept;
    void renderCurrentBlockIntoPending (const NodeRenderContext&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainSendAudioNode)
};

} // namespace fervaline_engine
