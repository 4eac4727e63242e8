#include "fervaline_PluginLookAndFeelInstances.h"
#include "fervaline_DarkPluginLookAndFeel.h"
#include "fervaline_LightPluginLookAndFeel.h"

namespace fervaline
{

std::atomic<PluginLookAndFeelInstances*> PluginLookAndFeelInstances::instance { nullptr };
juce::CriticalSection PluginLookAndFeelInstances::creationLock;

PluginLookAndFeelInstances* PluginLookAndFeelInstances::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock sl (creationLock);

    if (instance.load() == nullptr)
        instance = new PluginLookAndFeelInstances();

    return instance.load();
}

PluginLookAndFeelInstances* PluginLookAndFeelInstances::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

PluginLookAndFeelInstances::PluginLookAndFeelInstances()
{
    iconSet = std::make_unique<PluginIconSet>();
    dark = std::make_unique<DarkPluginLookAndFeel>();
    light = std::make_unique<LightPluginLookAndFeel>();
}

PluginLookAndFeelInstances::~PluginLookAndFeelInstances()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);

    iconSet.reset();
    light.reset();
    dark.reset();
}

PluginLookAndFeel& PluginLookAndFeelInstances::getLookAndFeel (bool useDark) const
{
    return useDark ? *dark : *light;
}

} // namespace fervaline
