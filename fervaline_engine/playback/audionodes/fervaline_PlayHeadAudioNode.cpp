#include "fervaline_PlayHeadAudioNode.h"
#include <fervaline_engine/utilities/fervaline_MidiMessageBuilders.h>

namespace fervaline_engine
{

PlayHeadAudioNode::PlayHeadAudioNode (AudioNode* inputToOwn)  : SingleInputAudioNode (inputToOwn) {}

void PlayHeadAudioNode::getNodeProperties (NodeProperties& p)
{
    NodeProperties own;
    SingleInputAudioNode::getNodeProperties (own);
    hasContent = own.hasAudio || own.hasMidi;

    p.hasAudio = p.hasAudio || own.hasAudio;
    p.hasMidi = p.hasMidi || own.hasMidi;
    p.numberOfChannels = juce::jmax (p.numberOfChannels, own.numberOfChannels);
}

void PlayHeadAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);

    // Also here, for a graph whose builder never asked for the properties.
    NodeProperties own;
    getNodeProperties (own);

    wasPlaying = false;
    firstBlock = true;
}

void PlayHeadAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void PlayHeadAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.playHead == nullptr)
        return;

    const bool playing = rc.playHead->getSpeed() != 0.0;
    bool jumped = false;

    const auto interaction = rc.playHead->getLastUserInteractionTime();

    if (interaction != lastInteraction)
    {
        lastInteraction = interaction;
        jumped = ! firstBlock;
    }

    if (playing != wasPlaying)
    {
        wasPlaying = playing;
        jumped = jumped || (playing && ! firstBlock);
    }

    // A graph's first block starts wherever the play head already is (it may have moved on a
    // block while the graph was being started): its input must catch up as after a jump, or a
    // note that began just before that block is never played. Nothing sounded yet, so no marker.
    const bool startsHere = firstBlock;
    firstBlock = false;

    if (jumped && rc.midiBuffer != nullptr)
        rc.midiBuffer->add (makeMarkerMessage (0.0));

    if (! playing || ! hasContent)
        return;

    if (jumped || startsHere)
    {
        auto afterJump = rc;
        afterJump.continuity = NodeRenderContext::positionJumped;
        SingleInputAudioNode::renderAdding (afterJump);
        return;
    }

    SingleInputAudioNode::renderAdding (rc);
}

} // namespace fervaline_engine
