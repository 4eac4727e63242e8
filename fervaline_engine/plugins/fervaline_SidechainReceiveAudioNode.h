#pragma once

#include "../playback/audionodes/fervaline_SingleInputAudioNode.h"
#include "../project/fervaline_ProjectItemID.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>

namespace fervaline_engine
{

class AudioFilter;
class SidechainSendAudioNode;

//==============================================================================
/**
    Sits in front of a plug-in that listens to another track: builds the plug-in's widened input
    from its wires, sources 0 and 1 being the chain's own channels and 2 and up the channels of
    the one SidechainSendAudioNode carrying the source track (found again at every prepare; with
    none, or more than one, only the chain's wires sound).

    Wires that reach outside the chain's channels, the send's channels or the plug-in's inputs
    are skipped. The input widens through NodeRenderContext::setNumChannels (the chain's room),
    and the copy of the chain's channels comes from the scratch pool reserved at prepare, so a
    block allocates nothing.

    Made by AudioFilter::createAudioNode, which puts the plug-in's node over it; owns its input.
    Keeps what it needs of the plug-in (source, input count, wires) as copies taken when the
    graph is built: wire changes take effect at the next rebuild. Built and
    prepared on the message thread, rendered on the audio thread (or a mixer thread).
*/
class SidechainReceiveAudioNode  : public SingleInputAudioNode
{
public:
    SidechainReceiveAudioNode (AudioFilter&, AudioNode* inputToOwn);

    /** The send found at the last prepare, or null. */
    SidechainSendAudioNode* getSendNode() const noexcept        { return sendNode; }
    ProjectItemID getSourceID() const noexcept                  { return sourceID; }
    const juce::Array<std::pair<int, int>>& getWires() const noexcept   { return wires; }

    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    /** The one send of the source among every node of the roots, or null (none, or several). */
    static SidechainSendAudioNode* findSendNode (const juce::Array<AudioNode*>& roots, ProjectItemID source);

private:
    //==============================================================================
    const ProjectItemID sourceID;
    const int numInputChannels;
    SidechainSendAudioNode* sendNode = nullptr;
    juce::Array<std::pair<int, int>> wires;     // (source channel, plug-in input) in wire order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainReceiveAudioNode)
};

} // namespace fervaline_engine
