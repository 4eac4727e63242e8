/*
 * Builds a plug-in's input block from its wires, mixing the chain's own pair with the send of
 * another track. The constructor copies the source, the channel count and the wires, so rendering
 * works from those copies. Preparing looks for the source's send node among the graph's roots.
 * Each block then renders the input, sets its first two channels aside, clears the destination and
 * adds every usable wire's source to its target channel.
 */
#include "fervaline_SidechainReceiveAudioNode.h"
#include "fervaline_AudioFilter.h"
#include "fervaline_AudioFilterWires.h"
#include "../playback/audionodes/fervaline_SidechainSendAudioNode.h"
#include "../utilities/fervaline_AudioScratchBuffer.h"

namespace fervaline_engine
{

namespace
{
    /** Collects the sends of one source track. */
    struct SidechainSendNodeVisitor  : public AudioNode::Visitor
    {
        explicit SidechainSendNodeVisitor (ProjectItemID source)  : sourceID (source) {}

        void visit (AudioNode* node) override
        {
            if (auto* send = dynamic_cast<SidechainSendAudioNode*> (node))
                if (send->getSourceID() == sourceID)
                    sends.addIfNotAlreadyThere (send);
        }

        const ProjectItemID sourceID;
        juce::Array<SidechainSendAudioNode*> sends;
    };

    juce::Array<std::pair<int, int>> copyWires (const AudioFilter& f)
    {
        juce::Array<std::pair<int, int>> pairs;

        // Wires that give no channels are left out, so rendering need not test for them.
        for (int i = 0; i < f.countWires(); ++i)
            if (auto* w = f.getWireAt (i))
                if (auto channels = w->getChannels())
                    pairs.add (*channels);

        return pairs;
    }
}

SidechainReceiveAudioNode::SidechainReceiveAudioNode (AudioFilter& f, AudioNode* inputToOwn)
    : SingleInputAudioNode (inputToOwn),
      sourceID (f.getSidechainSource()),
      numInputChannels (f.getInputChannelNames().size()),
      wires (copyWires (f))
{
}

SidechainSendAudioNode* SidechainReceiveAudioNode::findSendNode (const juce::Array<AudioNode*>& roots, ProjectItemID source)
{
    SidechainSendNodeVisitor visitor (source);

    for (auto* root : roots)
        if (root != nullptr)
            root->visitNodes (visitor);

    // The match must be unique: with no send or several for the source, the wires from it stay
    // silent.
    return visitor.sends.size() == 1 ? visitor.sends.getFirst() : nullptr;
}

void SidechainReceiveAudioNode::getNodeProperties (NodeProperties& props)
{
    SingleInputAudioNode::getNodeProperties (props);
    props.numberOfChannels = juce::jmax (props.numberOfChannels, numInputChannels);
}

void SidechainReceiveAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);

    // A plain pointer into the current graph, so it is looked up afresh at each prepare.
    sendNode = (info.rootNodes != nullptr && sourceID.isValid()) ? findSendNode (*info.rootNodes, sourceID) : nullptr;

    // The copy of the chain's pair is borrowed each block: the pool gets room for it now.
    AudioScratchBuffer::reserve (AudioScratchBuffer::numBuffersForRendering, 2, info.blockSizeSamples);
}

void SidechainReceiveAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (input != nullptr)
        input->renderOver (rc);
    else
        rc.clear();

    if (rc.destBuffer == nullptr)
        return;

    auto& dest = *rc.destBuffer;
    const int start = rc.bufferStartSample;
    const int num = juce::jmax (0, rc.bufferNumSamples);

    // Only the chain's pair can be a wire's own source.
    const int chainChannels = juce::jmin (2, dest.getNumChannels());
    // The pair is copied because the destination is about to be cleared and written over; a wire
    // from 0 to 1 could not read its source otherwise.
    AudioScratchBuffer chain (2, num);

    for (int c = 0; c < chainChannels; ++c)
        chain.buffer.copyFrom (c, 0, dest, c, start, num);

    // Within the chain's room this never allocates; without room the block keeps its width.
    rc.setNumChannels (numInputChannels);
    // Read back, not assumed, as the block may have kept its width; wires to channels beyond it
    // are skipped.
    const int numDest = dest.getNumChannels();

    for (int c = 0; c < numDest; ++c)
        dest.clear (c, start, num);

    if (num == 0)
        return;

    const auto* send = sendNode != nullptr ? &sendNode->getPendingBuffer() : nullptr;
    // A send of 256 samples in a block of 512 fills the first half only.
    const int sendSamples = send != nullptr ? juce::jmin (num, send->getNumSamples()) : 0;

    for (auto [src, dst] : wires)
    {
        if (dst < 0 || dst >= numDest)
            continue;

        // Sources 0 and 1 are the chain's pair and those from 2 up the send's channels, so source
        // 3 reads the send's channel 1. Wires that share a target add up.
        if (src == 0 || src == 1)
        {
            if (src < chainChannels)
                dest.addFrom (dst, start, chain.buffer, src, 0, num);
        }
        else if (src >= 2 && send != nullptr && src - 2 < send->getNumChannels() && sendSamples > 0)
        {
            // The send holds the current block from its start.
            dest.addFrom (dst, start, *send, src - 2, 0, sendSamples);
        }
    }
}

void SidechainReceiveAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
