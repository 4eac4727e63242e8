#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <deque>

namespace fervaline_engine
{

//==============================================================================
/**
    The last seconds of a MIDI input's messages, kept so that a retrospective record can place
    what the user just played. Messages are stamped in stream seconds.

    Owned by its MIDI input device. addMessage runs on the MIDI thread, which never waits here:
    it only tries the lock, and a message that arrives while the message thread is copying the
    buffer out (a retrospective record, which pauses the capture anyway) is not kept.
    getMidiMessages, clear and setLengthSeconds run on the message thread.
*/
class RetrospectiveMidiBuffer
{
public:
    explicit RetrospectiveMidiBuffer (double lengthSeconds = 30.0);

    /** The message when it is later than the window's start (the clock in seconds plus the
        offset, less the length); older ones at the front are let go. MIDI thread. */
    void addMessage (const juce::MidiMessage&, double clockOffset);

    /** The same with the window's start given, for tests. */
    void addMessageWithCutoff (const juce::MidiMessage&, double cutoff);

    /** Every message, with the notes that lack a start or an end taken out (other events stay),
        paired. */
    void getMidiMessages (juce::MidiMessageSequence&) const;

    void clear();

    double getLengthSeconds() const noexcept        { return lengthSeconds.load (std::memory_order_relaxed); }
    void setLengthSeconds (double seconds);

    /** How many messages a busy lock cost the buffer. */
    int getNumDroppedMessages() const noexcept      { return numDropped.load (std::memory_order_relaxed); }

private:
    mutable juce::SpinLock lock;
    std::deque<juce::MidiMessage> messages;
    std::atomic<double> lengthSeconds;          // written by the message thread (setLengthSeconds)
    std::atomic<int> numDropped { 0 };          // counted by the MIDI thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetrospectiveMidiBuffer)
};

} // namespace fervaline_engine
