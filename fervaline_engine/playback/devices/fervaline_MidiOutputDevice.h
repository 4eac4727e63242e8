#pragma once

#include "fervaline_OutputDevice.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    A MIDI output port. It names programs and banks through the program set the user chose for
    it (MidiProgramManager); without one the General MIDI names apply.

    Owned by the device manager; message thread.
*/
class MidiOutputDevice  : public OutputDevice
{
public:
    /** The output of the port at that index of the port list (-1: no port behind it). */
    explicit MidiOutputDevice (const juce::String& name, int portIndex = -1);
    ~MidiOutputDevice() override;

    bool isMidi() const override    { return true; }

    int getPortIndex() const noexcept   { return portIndex; }
    juce::String getDeviceID() const override;

    const juce::String& getProgramSetName() const noexcept  { return programSetName; }
    void setProgramSetName (const juce::String& s)          { programSetName = s; }

    /** The 1-based index of the program set in the program manager; 0 when it has none. */
    int getProgramSetIndex() const;

    juce::String getProgramName (int program, int bank) const;
    juce::String getBankName (int bank) const;

    /** True when the program manager knows the set and it counts programs from 0. */
    bool areProgramsZeroBased() const;

    /** Set from the Edit's MIDI sync settings: the transport sends its machine control here. */
    void setSendingMachineControl (bool b) noexcept     { sendingMachineControl = b; }
    bool isSendingMachineControl() const noexcept       { return sendingMachineControl; }

    /** The Edit whose frame rate and timecode offset the timecode this output sends follows;
        the MIDI timecode output takes them from here (null: 24 frames, no offset). */
    void setTimecodeSourceEdit (Edit* e) noexcept       { timecodeSourceEdit = e; }
    Edit* getTimecodeSourceEdit() const noexcept        { return timecodeSourceEdit; }

private:
    const int portIndex;
    juce::String programSetName;
    bool sendingMachineControl = false;
    Edit* timecodeSourceEdit = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};

} // namespace fervaline_engine
