#pragma once

#include "fervaline_OutputDevice.h"

namespace fervaline_engine
{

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

private:
    const int portIndex;
    juce::String programSetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};

} // namespace fervaline_engine
