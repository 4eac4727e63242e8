#include "fervaline_LiveMidiInjectingAudioNode.h"

namespace fervaline_engine
{

namespace
{
    struct LiveNodeList
    {
        juce::CriticalSection lock;
        juce::Array<LiveMidiInjectingAudioNode*> nodes;
    };

    // Never destroyed: a graph torn down late in shut-down still finds it.
    LiveNodeList& getLiveNodes()
    {
        static auto* list = new LiveNodeList();
        return *list;
    }
}

LiveMidiInjectingAudioNode::LiveMidiInjectingAudioNode (AudioNode* inputToOwn, Track& t)
    : SingleInputAudioNode (inputToOwn), owner (&t)
{
}

LiveMidiInjectingAudioNode::~LiveMidiInjectingAudioNode()
{
    // A graph deleted without being released must not stay findable.
    removeFromLiveList();
}

bool LiveMidiInjectingAudioNode::injectMessage (Track& track, const juce::MidiMessage& message)
{
    auto& live = getLiveNodes();
    const juce::ScopedLock sl (live.lock);

    for (auto* n : live.nodes)
    {
        if (n->owner == &track)
        {
            const juce::ScopedLock nl (n->lock);
            n->queue.add (message);
            n->hasQueued.store (true);
            return true;
        }
    }

    return false;
}

void LiveMidiInjectingAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);
    queue.ensureStorageAllocated (64);

    auto& live = getLiveNodes();
    const juce::ScopedLock sl (live.lock);
    live.nodes.addIfNotAlreadyThere (this);

    // Messages queued for older nodes of the track (graphs being replaced) move to this one.
    // Taken over, not exchanged: with two older nodes an exchange would hand the first one's
    // messages on to the second.
    for (auto* other : live.nodes)
    {
        if (other != this && other->owner == owner)
        {
            const juce::ScopedLock ol (other->lock);
            const juce::ScopedLock nl (lock);
            queue.addArray (other->queue);
            other->queue.clearQuick();
            other->hasQueued.store (false);
            hasQueued.store (! queue.isEmpty());
        }
    }
}

void LiveMidiInjectingAudioNode::removeFromLiveList()
{
    auto& live = getLiveNodes();
    const juce::ScopedLock sl (live.lock);
    live.nodes.removeFirstMatchingValue (this);
}

void LiveMidiInjectingAudioNode::releaseResources()
{
    SingleInputAudioNode::releaseResources();
    removeFromLiveList();
}

void LiveMidiInjectingAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (rc.midiBuffer != nullptr && hasQueued.load())
        renderOverUsingRenderAdding (rc);
    else
        SingleInputAudioNode::renderOver (rc);
}

void LiveMidiInjectingAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.midiBuffer != nullptr && hasQueued.load())
    {
        const juce::ScopedLock sl (lock);
        rc.midiBuffer->addArray (queue);
        queue.clearQuick();
        hasQueued.store (false);
    }

    SingleInputAudioNode::renderAdding (rc);
}

} // namespace fervaline_engine
