#pragma once

#include "fervaline_MidiInputDeviceInstanceBase.h"
#include "../fervaline_MidiTimecodeReader.h"

namespace fervaline_engine
{

class PhysicalMidiInputDevice;

//==============================================================================
/**
    A MIDI port's instance in one playback context: records only while the port is open, and
    owns the timecode reader through which the port's timecode and machine control drive the
    Edit's transport.

    Owned by the playback context; threads as for MidiInputDeviceInstanceBase.
*/
class PhysicalMidiInputDeviceInstance  : public MidiInputDeviceInstanceBase
{
public:
    /** With no transport given, the reader drives the Edit's own. */
    PhysicalMidiInputDeviceInstance (PhysicalMidiInputDevice&, EditPlaybackContext&,
                                     std::unique_ptr<MidiTimecodeReader::Transport> = {});
    ~PhysicalMidiInputDeviceInstance() override;

    juce::String prepareToRecord (double recordStart, double punchIn, double sampleRate,
                                  int blockSizeSamples, bool isLivePunch) override;
    void startRecording() override;

    void handleMMCMessage (const juce::MidiMessage&) override;
    bool handleMTCMessage (const juce::MidiMessage&) override;

    MidiTimecodeReader& getTimecodeReader() noexcept    { return *timecodeReader; }

private:
    PhysicalMidiInputDevice& port;
    std::unique_ptr<MidiTimecodeReader> timecodeReader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhysicalMidiInputDeviceInstance)
};

} // namespace fervaline_engine
