#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The machine's MIDI ports as the device manager scans them: the names of the input and
    output ports in port order (a device keeps its index into these lists to open its port).

    The MIDI port layer (JACK MIDI, ALSA, an in-process loopback for tests) implements this and
    adds opening, sending and receiving; the device manager is given one with setMidiPortBackend.
    Without one the machine has no MIDI ports. Message thread.
*/
class MidiPortBackend
{
public:
    virtual ~MidiPortBackend() = default;

    virtual juce::StringArray getInputPortNames() = 0;
    virtual juce::StringArray getOutputPortNames() = 0;
};

} // namespace fervaline_engine
