#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A float buffer borrowed for one block from a process-wide pool and given back when this object
    goes out of scope. The pool keeps its buffers, so once a buffer has grown to a block's size a
    later borrow of that size neither allocates nor waits.

    Any thread (audio, mixer and render threads). Borrowing is a lock-free claim of a free slot;
    only growth allocates. This stands in for the engine's shared scratch pool until the two meet.
*/
class NodeScratchBuffer
{
    struct Slot;
    class Pool;
    static Slot* claimSlot();
    static juce::AudioBuffer<float>& prepare (Slot*, int numChannels, int numSamples);

    Slot* const slot;   // declared first: the buffer below is taken from it

public:
    NodeScratchBuffer (int numChannels, int numSamples);
    ~NodeScratchBuffer();

    juce::AudioBuffer<float>& buffer;

    /** Grows the first slots of the pool to a block's size ahead of rendering (called at prepare
        time), so that however many threads borrow at once later, none of them allocates. */
    static void reserve (int numChannels, int numSamples);

    static constexpr int numReservedSlots = 16;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeScratchBuffer)
};

} // namespace fervaline_engine
