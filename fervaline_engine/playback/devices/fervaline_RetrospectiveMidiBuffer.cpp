/*
 * Holds the MIDI messages of the last lengthSeconds and hands out a copy with only complete notes
 * in it. Adding a message also trims the old ones, so nothing expires while no messages arrive.
 */
#include "fervaline_RetrospectiveMidiBuffer.h"

namespace fervaline_engine
{

RetrospectiveMidiBuffer::RetrospectiveMidiBuffer (double length)
    : lengthSeconds (juce::jmax (0.0, length))
{
}

void RetrospectiveMidiBuffer::addMessage (const juce::MidiMessage& m, double clockOffset)
{
    // The millisecond counter is turned into seconds and shifted by clockOffset to compare with
    // the time stamps: at 100 s with a 30 s length, the cutoff is 70.
    addMessageWithCutoff (m, juce::Time::getMillisecondCounterHiRes() * 0.001 + clockOffset - getLengthSeconds());
}

void RetrospectiveMidiBuffer::addMessageWithCutoff (const juce::MidiMessage& m, double cutoff)
{
    const juce::SpinLock::ScopedTryLockType tl (lock);

    // The delivering thread never waits for a reader; a message that meets a held lock is counted
    // and lost.
    if (! tl.isLocked())
    {
        numDropped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (m.getTimeStamp() > cutoff)
        messages.push_back (m);

    while (! messages.empty() && messages.front().getTimeStamp() < cutoff)
        messages.pop_front();
}

void RetrospectiveMidiBuffer::getMidiMessages (juce::MidiMessageSequence& out) const
{
    out.clear();

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        for (auto& m : messages)
            out.addEvent (m);
    }

    // Links each note-on to its note-off, which isCompleteNote relies on; the lock is already
    // released here.
    out.updateMatchedPairs();

    // Only whole notes are placed: a note-on whose end was never heard, or a note-off whose
    // start fell out of the window, is dropped.
    auto isCompleteNote = [&out] (int index)
    {
        auto* e = out.getEventPointer (index);

        if (e->message.isNoteOn())
            return e->noteOffObject != nullptr;

        if (e->message.isNoteOff())
        {
            for (int i = 0; i < index; ++i)
                if (out.getEventPointer (i)->noteOffObject == e)
                    return true;

            return false;
        }

        return true;
    };

    // Runs backwards so that a deletion does not shift the indices still to be visited.
    for (int i = out.getNumEvents(); --i >= 0;)
    {
        auto status = out.getEventPointer (i)->message.getRawData()[0] & 0xf0;

        if ((status == 0x80 || status == 0x90) && ! isCompleteNote (i))
            out.deleteEvent (i, false);
    }

    out.updateMatchedPairs();
}

void RetrospectiveMidiBuffer::clear()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    messages.clear();
}

void RetrospectiveMidiBuffer::setLengthSeconds (double seconds)
{
    lengthSeconds.store (juce::jmax (0.0, seconds), std::memory_order_relaxed);
}

} // namespace fervaline_engine
