#pragma once

#include "fervaline_MidiPort.h"

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The machine's MIDI ports: the names of the input and output ports in port order (a device
    keeps its index into these lists to open its port), and opening them.

    Implemented by the JACK MIDI layer (JackMidiPortBackend), JUCE's ALSA MIDI
    (AlsaMidiPortBackend) and an in-process loopback for tests (LoopbackMidiPortBackend). The
    device manager is given one with setMidiPortBackend; without one the machine has no MIDI
    ports. An index refers to the lists of the last call to the name functions, so a port opens
    as it was scanned even when others came or went since.

    Owned by the device manager; message thread, except audioBlockFinished (audio thread).
*/
class MidiPortBackend
{
public:
    virtual ~MidiPortBackend() = default;

    virtual juce::StringArray getInputPortNames() = 0;
    virtual juce::StringArray getOutputPortNames() = 0;

    /** Null with a reason in the error text when the port can't be opened. */
    virtual std::unique_ptr<MidiOutputPort> openOutputPort (int index, juce::String& error) = 0;
    virtual std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPort::Callback&,
                                                          juce::String& error) = 0;

    //==============================================================================
    /** The type of the audio device now running (empty when none), so that a layer on the same
        clock (JACK MIDI beside JACK audio) can play the audio blocks' MIDI at their frames.
        Message thread. */
    virtual void setAudioDeviceType (const juce::String& typeName)      { juce::ignoreUnused (typeName); }

    /** Audio thread, at the end of every audio block: every message of the block has been handed
        to the ports (MidiOutputPort::scheduleInAudioBlock). */
    virtual void audioBlockFinished() noexcept                          {}

    /** The layer for this machine: JUCE's ALSA MIDI when the ALSA sequencer exists
        (/dev/snd/seq), otherwise JACK MIDI. */
    static std::unique_ptr<MidiPortBackend> createForThisMachine();
};

} // namespace fervaline_engine
