#pragma once

#include "fervaline_SingleInputAudioNode.h"

#include <atomic>

namespace fervaline_engine
{

class Track;

//==============================================================================
/**
    Adds MIDI that the program sends to a track while it plays (guide notes, the latency tester,
    clip property changes) to the track's MIDI stream. Every prepared node is in a process-wide
    list; injectMessage finds the track's node there.

    Owned by its graph. injectMessage runs on the message thread, rendering on the audio thread:
    the list's lock is always taken before a node's own lock, and both are held only to move a
    few messages.
*/
class LiveMidiInjectingAudioNode  : public SingleInputAudioNode
{
public:
    LiveMidiInjectingAudioNode (AudioNode* input, Track& owner);
    ~LiveMidiInjectingAudioNode() override;

    /** Queues a message for the first live node of the track; false (and the message dropped)
        when the track has none. The timestamp is read as an offset into the block that plays it. */
    static bool injectMessage (Track&, const juce::MidiMessage&);

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void releaseResources() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    const Track* owner;     // compared, never followed
    // The queue's lock, taken after the list of live nodes' lock (the injecting thread, or the
    // message thread preparing); the audio thread takes it only when hasQueued says there is work.
    juce::CriticalSection lock;
    juce::Array<juce::MidiMessage> queue;
    std::atomic<bool> hasQueued { false };      // written under the lock

    void removeFromLiveList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveMidiInjectingAudioNode)
};

} // namespace fervaline_engine
