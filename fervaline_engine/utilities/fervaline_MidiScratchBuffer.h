#pragma once

#include "fervaline_AudioScratchBuffer.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A temporary list of MIDI messages borrowed from the scratch pool for the life of this handle,
    so that a node that must keep a block's MIDI apart (rendering over while the caller's MIDI
    stays) allocates nothing in the audio callback. The list starts empty and keeps its storage
    (at least BufferList::defaultNumMidiMessages) between borrowings.

    Any thread. Lives on the stack of the code that borrows.
*/
class MidiScratchBuffer
{
public:
    MidiScratchBuffer();

    /** Empties the list (keeping its storage) and returns it to the pool. */
    ~MidiScratchBuffer();

    AudioScratchBuffer::BufferList::Entry& entry;
    juce::Array<juce::MidiMessage>& messages;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiScratchBuffer)
};

} // namespace fervaline_engine
