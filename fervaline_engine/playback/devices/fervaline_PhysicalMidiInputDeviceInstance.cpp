/*
 * Ties one MIDI port to one playback context: takes start only while the port is open, and the
 * port's machine control and timecode are handed to a timecode reader. The constructor builds that
 * reader around the transport it is given or the Edit's own, so both handlers can use it without a
 * null check.
 */
#include "fervaline_PhysicalMidiInputDeviceInstance.h"
#include "fervaline_PhysicalMidiInputDevice.h"
#include "../fervaline_EditPlaybackContext.h"
#include "../fervaline_TransportControl.h"
#include "../../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

PhysicalMidiInputDeviceInstance::PhysicalMidiInputDeviceInstance (PhysicalMidiInputDevice& d, EditPlaybackContext& c,
                                                                  std::unique_ptr<MidiTimecodeReader::Transport> transport)
    : MidiInputDeviceInstanceBase (d, c), port (d)
{
    if (transport == nullptr)
        transport = MidiTimecodeReader::Transport::forTransportControl (c.getEdit().getTransport());

    timecodeReader = std::make_unique<MidiTimecodeReader> (c.getEdit(), c.getPlayHead(), std::move (transport), &d);
}

PhysicalMidiInputDeviceInstance::~PhysicalMidiInputDeviceInstance()
{
    // Out of the device's list before the reader goes, so no message reaches it meanwhile.
    port.removeInstance (this);
}

juce::String PhysicalMidiInputDeviceInstance::prepareToRecord (double recordStart, double punchIn, double sampleRate,
                                                               int blockSizeSamples, bool isLivePunch)
{
    // The base class prepares first and its error wins; the closed port is reported only when the
    // base had nothing to report.
    auto error = MidiInputDeviceInstanceBase::prepareToRecord (recordStart, punchIn, sampleRate, blockSizeSamples, isLivePunch);

    if (error.isEmpty() && ! port.isPortOpen())
        return TRANS ("Couldn't open the MIDI port");

    return error;
}

void PhysicalMidiInputDeviceInstance::startRecording()
{
    // Asks the port again, since it may have closed after prepareToRecord; no take begins then,
    // and no error is returned.
    if (port.isPortOpen())
        beginTake();
}

void PhysicalMidiInputDeviceInstance::handleMMCMessage (const juce::MidiMessage& m)
{
    auto* d = m.getRawData();
    // The size test covers every byte read below. The mask 0x1f keeps only the hours of d[7]: 0x61
    // gives hour 1. A locate shorter than 12 bytes falls through and is passed on as plain command
    // 0x44.
    const auto size = m.getRawDataSize();

    // A locate: F0 7F <id> 06 44 06 01 hr mn sc fr ...
    if (size >= 12 && d[4] == 0x44 && d[5] == 0x06 && d[6] == 0x01)
        timecodeReader->handleMMCGoto (d[7] & 0x1f, d[8] & 0x7f, d[9] & 0x7f, d[10] & 0x7f);
    else if (size > 4)
        timecodeReader->handleMMCCommand (d[4]);
}

bool PhysicalMidiInputDeviceInstance::handleMTCMessage (const juce::MidiMessage& m)
{
    return timecodeReader->handleMTCMessage (m);
}

} // namespace fervaline_engine
