#include "fervaline_PluginLookAndFeelInstances.h"
#include "fervaline_DarkPluginLookAndFeel.h"
#include "fervaline_LightPluginLookAndFeel.h"

namespace fervaline
{

std::atomic<PluginLookAndFeelInstances*> PluginLookAndFeelInstances::instance { nullptr };
juce::CriticalSection PluginLookAndFeelInstances::creationLock;
bool PluginLookAndFeelInstances::underConstruction = false;

PluginLookAndFeelInstances* PluginLookAndFeelInstances::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    // The second test under the lock, so that editors made on two threads cannot make two; a call
    // from inside the construction (the look-and-feels asking for the pictures) gets null.
    const juce::ScopedLock sl (creationLock);

    if (instance.load() == nullptr && ! underConstruction)
    {
        underConstruction = true;
        auto* made = new PluginLookAndFeelInstances();
        underConstruction = false;
        instance = made;
    }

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
