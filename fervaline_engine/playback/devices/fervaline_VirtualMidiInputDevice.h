#pragma once

#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

class Track;

//==============================================================================
/**
    A MIDI input with no port behind it: a virtual input the user made (type 3), which merges
    the messages of the inputs it names, or the MIDI an audio track plays, offered to other
    tracks (type 4; any other type given reads as 3). Its name is its id. Every one is in a
    process-wide list while it exists (getAllVirtualDevices), through which physical inputs
    pass their messages on.

    Owned by the device manager or its audio track; settings on the message thread, messages on
    the thread of the source that delivers them.
*/
class VirtualMidiInputDevice  : public MidiInputDevice
{
public:
    /** A track's device (type 4) is given the track that owns it, whose name its description shows. */
    VirtualMidiInputDevice (const juce::String& name, DeviceType, Track* ownerTrack = nullptr);
    ~VirtualMidiInputDevice() override;

    /** For a track's device: its name + " (" + the track's name + ")"; otherwise the input's. */
    juce::String getDescription() const override;
    using MidiInputDevice::getDescription;

    /** A copy of the list, in the order the devices were made. Any thread. */
    static juce::Array<VirtualMidiInputDevice*> getAllVirtualDevices();

    /** Entries the list has room for (its storage shrinks when under half full, to no less
        than 16). */
    static size_t getListCapacityForTests();

    /** The names of the inputs merged into this one (type 3). */
    juce::StringArray getInputDeviceNames() const;
    void setInputDeviceNames (const juce::StringArray&);

    /** A message of the named source: taken when the name is one of the merged inputs. */
    void handleMessageFromSource (const juce::String& sourceName, const juce::MidiMessage&);

    std::unique_ptr<InputDeviceInstance> createInstance (EditPlaybackContext&) override;

    /** Writes "virtualmididevices": every virtual input's name followed by ";". */
    static void saveAllVirtualMidiDeviceNames();

protected:
    void readExtraProps (const juce::XmlElement&) override;
    void writeExtraProps (juce::XmlElement&) const override;

private:
    Track* const ownerTrack;
    mutable juce::SpinLock namesLock;
    juce::StringArray inputDeviceNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiInputDevice)
};

} // namespace fervaline_engine
