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
