#include "fervaline_PluginProcessManager.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    juce::SpinLock sharedLock;
    std::weak_ptr<PluginProcessManager> sharedManager;
    std::atomic<bool> managerExists { false };
}

PluginProcessManager::Ptr PluginProcessManager::getShared()
{
    const juce::SpinLock::ScopedLockType sl (sharedLock);

    if (auto existing = sharedManager.lock())
        return existing;

    Ptr manager (new PluginProcessManager());
    sharedManager = manager;
    managerExists = true;
    return manager;
}

bool PluginProcessManager::exists() noexcept
{
    return managerExists.load();
}

PluginProcessManager::~PluginProcessManager()
{
    managerExists = false;
}

//==============================================================================
void PluginProcessManager::createPlugin (const juce::PluginDescription&, int, juce::String& errorMessage,
                                         double, juce::int64 pluginID, AudioFilter& owner)
{
    getOrCreateEntry (pluginID, owner);

    // Without a hosting child nothing makes the instance; say so rather than fail silently.
    if (errorMessage.isEmpty())
        errorMessage = "No plug-in hosting process is running";
}

void PluginProcessManager::removePlugin (juce::int64 pluginID)
{
    for (auto i = (int) entries.size(); --i >= 0;)
        if (entries[(size_t) i]->pluginID == pluginID)
            entries.erase (entries.begin() + i);
}

bool PluginProcessManager::hasEntry (juce::int64 pluginID) const
{
    return findEntry (pluginID) != nullptr;
}

bool PluginProcessManager::isPluginInChildProcess (juce::int64) const
{
    return false;
}

//==============================================================================
void PluginProcessManager::setPlayHead (juce::int64 pluginID, juce::AudioPlayHead* playHead)
{
    if (auto* e = findEntry (pluginID))
        e->playHead = playHead;
}

juce::AudioPlayHead* PluginProcessManager::getPlayHead (juce::int64 pluginID) const
{
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->playHead : nullptr;
}

void PluginProcessManager::setExtraFunctions (juce::int64 pluginID, std::unique_ptr<ExtraVSTCallbacks> callbacks)
{
    auto* e = findEntry (pluginID);

    if (e == nullptr)
        return;     // the object goes with `callbacks`

    if (e->extraFunctions.get() == callbacks.get())
    {
        callbacks.release();    // it is already the entry's own
        return;
    }

    e->extraFunctions = std::move (callbacks);
}

ExtraVSTCallbacks* PluginProcessManager::getExtraFunctions (juce::int64 pluginID) const
{
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->extraFunctions.get() : nullptr;
}

void PluginProcessManager::addListener (juce::int64 pluginID, PluginListener* listener)
{
    if (auto* e = findEntry (pluginID); e != nullptr && listener != nullptr)
        e->listeners.addIfNotAlreadyThere (listener);
}

void PluginProcessManager::removeListener (juce::int64 pluginID, PluginListener* listener)
{
    if (auto* e = findEntry (pluginID))
        e->listeners.removeFirstMatchingValue (listener);
}

int PluginProcessManager::getNumListeners (juce::int64 pluginID) const
{
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->listeners.size() : 0;
}

void PluginProcessManager::parameterChanged (juce::int64 pluginID, int parameterIndex, float value)
{
    auto* e = findEntry (pluginID);

    if (e == nullptr)
        return;

    for (int i = e->listeners.size(); --i >= 0;)
        if (i < e->listeners.size())
            e->listeners.getUnchecked (i)->audioProcessorParameterChanged (nullptr, parameterIndex, value);
}

//==============================================================================
PluginProcessManager::Entry* PluginProcessManager::findEntry (juce::int64 pluginID) const
{
    for (auto& e : entries)
        if (e->pluginID == pluginID)
            return e.get();

    return nullptr;
}

PluginProcessManager::Entry& PluginProcessManager::getOrCreateEntry (juce::int64 pluginID, AudioFilter& owner)
{
    if (auto* e = findEntry (pluginID))
        return *e;

    auto& e = entries.emplace_back (std::make_unique<Entry>());
    e->pluginID = pluginID;
    e->owner = &owner;
    return *e;
}

} // namespace fervaline_engine
