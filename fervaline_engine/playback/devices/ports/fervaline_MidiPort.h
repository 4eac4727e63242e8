#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    An open MIDI output port of the MIDI port layer. sendMessageNow may be called from any one
    thread at a time (the dispatcher's timer thread or the message thread) and never blocks for
    long. When the port behind it goes away (its peer vanished, the server stopped), getError
    gives the reason and sends are dropped.

    Owned by whoever opened it (a MIDI output device).
*/
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual juce::String getName() const = 0;
    virtual void sendMessageNow (const juce::MidiMessage&) = 0;

    /** Empty while the port works. */
    virtual juce::String getError() const = 0;

    //==============================================================================
    /** True while the port plays on the clock of the audio device's blocks (JACK MIDI beside a
        JACK audio device on the same server): the audio thread then hands it each block's
        messages with their frames (scheduleInAudioBlock), and it plays each at exactly that frame
        of the server's cycle, beside the block's audio. */
    virtual bool isClockedByAudioBlocks() const noexcept                        { return false; }

    /** Audio thread, while clocked by the audio blocks: plays the message frameOffset frames
        after the start of the audio block being rendered now (in a later block when the offset
        lies past its end). False when it cannot take it (its queue is full, the port is gone). */
    virtual bool scheduleInAudioBlock (const juce::MidiMessage&, int frameOffset) noexcept
    {
        juce::ignoreUnused (frameOffset);
        return false;
    }

    /** Drops the messages scheduled so far and not yet played, so that the messages sent next (a
        stop's note-offs) are the last to sound: their note-offs go out at once, and the system
        messages (clock, timecode, SysEx) stay at their frames. What is scheduled after the call
        stays. Any thread. */
    virtual void dropScheduledMessages() noexcept                               {}
};

//==============================================================================
/**
    An open MIDI input port of the MIDI port layer. Between start and stop, incoming messages go
    to its callback on the layer's own delivery thread, stamped with the hi-res millisecond
    counter in seconds (juce::Time::getMillisecondCounterHiRes() * 0.001).

    Owned by whoever opened it (a MIDI input device).
*/
class MidiInputPort
{
public:
    /** The receiver of an input port's messages; called on the port layer's delivery thread. */
    struct Callback
    {
        virtual ~Callback() = default;
        virtual void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage&) = 0;
    };

    virtual ~MidiInputPort() = default;

    virtual juce::String getName() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    /** Empty while the port works. */
    virtual juce::String getError() const = 0;
};

} // namespace fervaline_engine
