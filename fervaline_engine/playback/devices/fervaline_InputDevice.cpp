#include "fervaline_InputDevice.h"

namespace fervaline_engine
{

InputDevice::InputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : deviceID (id), name (n), type (t)
{
}

InputDevice::~InputDevice()
{
    masterReference.clear();
}

void InputDevice::setAlias (const juce::String& newAlias)
{
    alias = newAlias.substring (0, 20).trim();
}

juce::String InputDevice::getAlias() const
{
    return alias.isNotEmpty() ? alias : name;
}

void InputDevice::setEnabled (bool b)
{
    enabled = b;
}

} // namespace fervaline_engine
