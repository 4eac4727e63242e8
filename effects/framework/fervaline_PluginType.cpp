#include "fervaline_PluginType.h"

namespace fervaline
{

PluginTypeBase::PluginTypeBase (const ProcessorInfo& info, const juce::PluginDescription& d)
    : name (info.name), description (d)
{
    getRegistry().add (this);
}

PluginTypeBase::~PluginTypeBase()
{
    getRegistry().removeFirstMatchingValue (this);
}

juce::Array<PluginTypeBase*>& PluginTypeBase::getRegistry()
{
    // Made before any type object (each one's constructor asks for it), so it outlives them all.
    static juce::Array<PluginTypeBase*> types;
    return types;
}

const juce::Array<PluginTypeBase*>& PluginTypeBase::getAllTypes()
{
    // Apart from the registry itself: the type objects that this makes ask for the registry.
    static const bool made = (createEffectTypes(), true);
    juce::ignoreUnused (made);
    return getRegistry();
}

PluginTypeBase* PluginTypeBase::findType (const juce::String& typeName)
{
    for (auto* type : getAllTypes())
        if (type->getName() == typeName)
            return type;

    return nullptr;
}

} // namespace fervaline
