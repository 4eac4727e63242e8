#pragma once

#include "fervaline_InputDevice.h"

namespace fervaline_engine
{

class Edit;
class AudioTrack;

//==============================================================================
/**
    A MIDI input: a port of the system (device type 2), or, as VirtualMidiInputDevice, a virtual
    input (3) or the MIDI an audio track plays (4). Holds the user's settings for the input
    (timing adjustment, velocity, channel filter, program and bank to select); the MIDI input
    work adds the port, time-stamping, recording and the settings' storage (saveSettings).

    Owned by the device manager or by its audio track; message thread, except masterTimeUpdate.
*/
class MidiInputDevice  : public InputDevice
{
public:
    MidiInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType);
    ~MidiInputDevice() override;

    bool isMidi() const override    { return true; }

    /** Audio thread, every block while enabled: the stream time at which the device's output
        is heard, against which incoming messages are stamped. */
    virtual void masterTimeUpdate (double streamTime) noexcept;

    /** The track this device's instance in the Edit's playback context records to, or null.
        The caller passes the Edit the user is working on. */
    AudioTrack* getTargetTrack (const Edit* activeEdit) const;

    //==============================================================================
    double getAdjustmentValue() const noexcept      { return adjustmentMs; }
    bool isUsingFullVelocity() const noexcept       { return useFullVelocity; }
    int getChannelToUse() const noexcept            { return channelToUse; }
    bool isChannelEnabled (int channel1to16) const  { return ! disallowedChannels[channel1to16 - 1]; }
    int getProgramToSelect() const noexcept         { return programToSelect; }
    int getBankToSelect() const noexcept            { return bankToSelect; }

    // Each setter stores and saves a changed value ("manualAdjustMs", ...).
    void setAdjustmentValue (double ms);
    void setUseFullVelocity (bool);
    void setChannelToUse (int);
    void setEndToEnd (bool);
    void setChannelEnabled (int channel1to16, bool enabled);

    /** Within 0..128; not saved. */
    void setProgramToSelect (int);

    /** Not saved. */
    void setBankToSelect (int);

protected:
    /** Writes the settings; the MIDI input work gives their keys. */
    virtual void saveSettings()     {}

    double adjustmentMs = 0.0;
    bool useFullVelocity = false;
    int channelToUse = 0, programToSelect = 0, bankToSelect = 0;
    juce::BigInteger disallowedChannels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDevice)
};

} // namespace fervaline_engine
