#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A source a track can record from: a physical wave or MIDI input, or one of the two inputs
    every audio track offers so that other tracks can record what it plays. Input slots of audio
    tracks hold these; the slot's stored text is the device's name (or, for a track's own
    device, its id).

    Owned by the device manager (physical inputs) or by the audio track that offers it.
    Message thread.
*/
class InputDevice
{
public:
    /** The kinds getDeviceType answers. */
    enum DeviceType
    {
        waveDevice          = 0,
        trackWaveDevice     = 1,
        physicalMidiDevice  = 2,
        virtualMidiDevice   = 3,
        trackMidiDevice     = 4
    };

    InputDevice (const juce::String& deviceID, const juce::String& name, DeviceType);
    virtual ~InputDevice();

    const juce::String& getDeviceID() const noexcept    { return deviceID; }
    const juce::String& getName() const noexcept        { return name; }
    DeviceType getDeviceType() const noexcept           { return type; }

    virtual bool isMidi() const = 0;

    /** True for the two kinds that each audio track owns. */
    bool isTrackDevice() const noexcept     { return type == trackWaveDevice || type == trackMidiDevice; }

    /** Cut to 20 characters and trimmed; the device's name when it is empty. */
    void setAlias (const juce::String&);
    juce::String getAlias() const;

    bool isEnabled() const noexcept         { return enabled; }
    virtual void setEnabled (bool);

private:
    const juce::String deviceID, name;
    const DeviceType type;
    juce::String alias;
    bool enabled = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InputDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputDevice)
};

} // namespace fervaline_engine
