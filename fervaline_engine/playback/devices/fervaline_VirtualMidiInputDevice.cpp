#include "fervaline_VirtualMidiInputDevice.h"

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

VirtualMidiInputDevice::VirtualMidiInputDevice (const juce::String& n, DeviceType t)
    : MidiInputDevice (n, n, virtualType (t))
{
    VirtualMidiDeviceList::get().add (this);
}

VirtualMidiInputDevice::~VirtualMidiInputDevice()
{
    VirtualMidiDeviceList::get().remove (this);
}

juce::Array<VirtualMidiInputDevice*> VirtualMidiInputDevice::getAllVirtualDevices()
{
    auto& list = VirtualMidiDeviceList::get();
    const juce::ScopedLock sl (list.lock);
    return juce::Array<VirtualMidiInputDevice*> (list.devices.data(), (int) list.devices.size());
}

size_t VirtualMidiInputDevice::getListCapacityForTests()
{
    auto& list = VirtualMidiDeviceList::get();
    const juce::ScopedLock sl (list.lock);
    return list.devices.capacity();
}

} // namespace fervaline_engine
