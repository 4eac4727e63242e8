/*
 * Borrows a pool entry's MIDI list and empties it before marking the entry free for the next
 * borrower.
 */
#include "fervaline_MidiScratchBuffer.h"

namespace fervaline_engine
{

MidiScratchBuffer::MidiScratchBuffer()
    : entry (AudioScratchBuffer::BufferList::getInstance()->getFreeBuffer()), messages (entry.midi)
{
    messages.clearQuick();
}

MidiScratchBuffer::~MidiScratchBuffer()
{
    messages.clearQuick();
    entry.isFree.store (true);
}

} // namespace fervaline_engine
