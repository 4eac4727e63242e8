/*
 * Merges the messages of several named inputs into one device, and keeps each such device findable
 * through a process-wide list from its constructor to its destructor. A source offers a message
 * under its name; the device takes it when that name is among its merged names and it is enabled,
 * then hands it to the ordinary MIDI input path. One lock guards the list and a spin lock in each
 * device guards its names, since settings and messages come on different threads. The names are
 * saved as one semicolon-separated string.
 */
#include "fervaline_VirtualMidiInputDevice.h"
#include "fervaline_VirtualMidiInputDeviceInstance.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <algorithm>
#include <vector>

namespace fervaline_engine
{

namespace
{
    struct VirtualMidiDeviceList
    {
        juce::CriticalSection lock;
        std::vector<VirtualMidiInputDevice*> devices;

        // Never destroyed: a device owned by a late static may still leave it at exit.
        static VirtualMidiDeviceList& get()
        {
            static auto* list = new VirtualMidiDeviceList();
            return *list;
        }

        void add (VirtualMidiInputDevice* d)
        {
            const juce::ScopedLock sl (lock);
            devices.push_back (d);
        }

        void remove (VirtualMidiInputDevice* d)
        {
            const juce::ScopedLock sl (lock);
            devices.erase (std::remove (devices.begin(), devices.end(), d), devices.end());

            // With room for 32 and 15 devices left, 15 is under half, so the storage is cut down
            // and then brought back to 16. Lists with room for 16 or fewer are left alone, so
            // small changes don't reallocate.
            if (devices.capacity() > 16 && devices.size() < devices.capacity() / 2)
            {
                devices.shrink_to_fit();
                devices.reserve (16);
            }
        }
    };

    InputDevice::DeviceType virtualType (InputDevice::DeviceType t)
    {
        return t == InputDevice::trackMidiDevice ? t : InputDevice::virtualMidiDevice;
    }
}

VirtualMidiInputDevice::VirtualMidiInputDevice (const juce::String& n, DeviceType t, Track* owner)
    : MidiInputDevice (n, n, virtualType (t)), ownerTrack (owner)
{
    VirtualMidiDeviceList::get().add (this);

    // A track's device loads its settings when it is switched on.
    if (! isTrackDevice())
        loadProps();
}

juce::String VirtualMidiInputDevice::getDescription() const
{
    if (getDeviceType() == trackMidiDevice && ownerTrack != nullptr)
        return getName() + " (" + ownerTrack->getName() + ")";

    return MidiInputDevice::getDescription();
}

VirtualMidiInputDevice::~VirtualMidiInputDevice()
{
    VirtualMidiDeviceList::get().remove (this);
}

juce::Array<VirtualMidiInputDevice*> VirtualMidiInputDevice::getAllVirtualDevices()
{
    auto& list = VirtualMidiDeviceList::get();
    const juce::ScopedLock sl (list.lock);
    // The copy is made under the lock, so callers can walk it without holding the lock. The
    // pointers don't own the devices and are good only while those exist.
    return juce::Array<VirtualMidiInputDevice*> (list.devices.data(), (int) list.devices.size());
}

size_t VirtualMidiInputDevice::getListCapacityForTests()
{
    auto& list = VirtualMidiDeviceList::get();
    const juce::ScopedLock sl (list.lock);
    return list.devices.capacity();
}

//==============================================================================
juce::StringArray VirtualMidiInputDevice::getInputDeviceNames() const
{
    const juce::SpinLock::ScopedLockType sl (namesLock);
    return inputDeviceNames;
}

void VirtualMidiInputDevice::setInputDeviceNames (const juce::StringArray& names)
{
    {
        const juce::SpinLock::ScopedLockType sl (namesLock);

        if (names == inputDeviceNames)
            return;

        inputDeviceNames = names;
    }

    // Saved after the inner scope has let go of the lock: writeExtraProps takes namesLock itself,
    // and a juce::SpinLock is not re-entrant, so saving inside the scope could spin forever.
    saveProps();
}

void VirtualMidiInputDevice::handleMessageFromSource (const juce::String& sourceName, const juce::MidiMessage& m)
{
    bool merged = false;

    {
        const juce::SpinLock::ScopedLockType sl (namesLock);
        // Only the look-up needs the lock. The message is handled after it is released, so a slow
        // handler never holds up a change of names.
        merged = inputDeviceNames.contains (sourceName);
    }

    if (merged && isEnabled())
        handleIncomingMidiMessage (m);
}

std::unique_ptr<InputDeviceInstance> VirtualMidiInputDevice::createInstance (EditPlaybackContext& context)
{
    return std::make_unique<VirtualMidiInputDeviceInstance> (*this, context);
}

void VirtualMidiInputDevice::readExtraProps (const juce::XmlElement& xml)
{
    if (getDeviceType() != virtualMidiDevice)
        return;

    // Parsed into a local list first, to keep the time under the spin lock short. "A;;B;" gives A
    // and B, and an absent attribute gives no names.
    juce::StringArray names;
    names.addTokens (xml.getStringAttribute ("inputDevices"), ";", {});
    names.removeEmptyStrings();

    const juce::SpinLock::ScopedLockType sl (namesLock);
    inputDeviceNames = names;
}

void VirtualMidiInputDevice::writeExtraProps (juce::XmlElement& xml) const
{
    const juce::SpinLock::ScopedLockType sl (namesLock);
    xml.setAttribute ("inputDevices", inputDeviceNames.joinIntoString (";"));
}

void VirtualMidiInputDevice::saveAllVirtualMidiDeviceNames()
{
    juce::String list;

    for (auto* d : getAllVirtualDevices())
        if (d->getDeviceType() == virtualMidiDevice)
            list << d->getName() << ";";

    GlobalFunctions::setSettingValue (SettingKeys::virtualMidiDevices, list);
}

} // namespace fervaline_engine
