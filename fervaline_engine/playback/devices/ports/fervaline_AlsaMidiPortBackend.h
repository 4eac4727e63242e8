#pragma once

#include "fervaline_MidiPortBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace fervaline_engine
{

//==============================================================================
/**
    MIDI ports of the toolkit's own MIDI (the ALSA sequencer on Linux), used where the
    sequencer exists. Input arrives on the toolkit's MIDI thread.

    Owned by the device manager; message thread.
*/
class AlsaMidiPortBackend  : public MidiPortBackend
{
public:
    AlsaMidiPortBackend();
    ~AlsaMidiPortBackend() override;

    /** True when the machine has an ALSA sequencer (/dev/snd/seq). */
    static bool isAvailable();

    juce::StringArray getInputPortNames() override;
    juce::StringArray getOutputPortNames() override;

    std::unique_ptr<MidiOutputPort> openOutputPort (int index, juce::String& error) override;
    std::unique_ptr<MidiInputPort> openInputPort (int index, MidiInputPort::Callback&, juce::String& error) override;

private:
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlsaMidiPortBackend)
};

} // namespace fervaline_engine
