/*
 * Keeps a device's display alias in step with the engine settings, under a key built from the type
 * name and the name. The constructor loads the alias, setAlias writes or removes it, and getAlias
 * falls back to the name.
 */
#include "fervaline_OutputDevice.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

OutputDevice::OutputDevice (const juce::String& type, const juce::String& n)
    : typeName (type), name (n), defaultAlias (n)
{
    alias = GlobalFunctions::getSettingValue (getAliasPropertyName()).toString();
}

OutputDevice::~OutputDevice()
{
    // Listeners are told while weak references to the device still resolve; after the clear they
    // give null.
    notifyListenersOfDeletion();
    masterReference.clear();
}

juce::String OutputDevice::getDescription()
{
    return getName() + " (" + TRANS (typeName) + ")";
}

EngineSetting OutputDevice::getAliasPropertyName() const
{
    return SettingKeys::deviceAlias (typeName + "out_" + name);
}

juce::String OutputDevice::getAlias() const
{
    // Trimming only decides whether the alias is blank; the text is returned with its spaces.
    return alias.trim().isNotEmpty() ? alias : defaultAlias;
}

void OutputDevice::setAlias (const juce::String& newAlias)
{
    if (newAlias == alias)
        return;

    if (newAlias != defaultAlias)
    {
        alias = newAlias.substring (0, 20);
        GlobalFunctions::setSettingValue (getAliasPropertyName(), newAlias);
    }
    else
    {
        alias = {};
        GlobalFunctions::removeSettingValue (getAliasPropertyName());
    }

    markChanged();
}

juce::String OutputDevice::makeDeviceID (const juce::String& name, const juce::String& kind)
{
    // The hash is printed as its unsigned bit pattern, so -1 gives ffffffff and no minus sign
    // appears.
    return juce::String::toHexString ((int) (juce::uint32) (name + kind).hashCode()).toLowerCase();
}

} // namespace fervaline_engine
