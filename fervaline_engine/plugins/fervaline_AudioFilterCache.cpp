/*
 * Keeps one live plug-in object per FILTER node of an Edit, so that callers asking for the same
 * node share an instance. Lookups and insertions go through one lock and hand out counted
 * references. A timer periodically drops the plug-ins that nothing but the cache still holds.
 */
#include "fervaline_AudioFilterCache.h"
#include "fervaline_FilterManager.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

AudioFilterCache::AudioFilterCache (Edit& e)  : edit (e)
{
    startTimer (purgeIntervalMs);
}

AudioFilterCache::~AudioFilterCache()
{
    stopTimer();
    clear();
}

AudioFilter::Ptr AudioFilterCache::findFilterFor (const juce::ValueTree& v) const
{
    // ValueTree's == compares the underlying shared node, not its contents, so two nodes with
    // identical properties still count as different plug-ins. The caller must hold the lock.
    for (auto* f : activeFilters)
        if (f->state == v)
            return *f;

    return {};
}

AudioFilter::Ptr AudioFilterCache::getFilterFor (const juce::ValueTree& v) const
{
    const juce::ScopedLock sl (lock);
    return findFilterFor (v);
}

AudioFilter::Ptr AudioFilterCache::getOrCreateFilterFor (const juce::ValueTree& v)
{
    if (! v.hasType (IDs::FILTER))
        return {};

    // Held across both search and creation, so two threads asking for the same node cannot each
    // make a plug-in for it.
    const juce::ScopedLock sl (lock);

    if (auto f = findFilterFor (v))
        return f;

    auto* manager = FilterManager::getInstance();

    if (manager == nullptr)
        return {};

    auto f = manager->createFilter (edit, v);

    if (f != nullptr)
        activeFilters.add (f);

    return f;
}

AudioFilter::Ptr AudioFilterCache::getFilterForID (ProjectItemID id) const
{
    if (id.isInvalid())
        return {};

    const juce::ScopedLock sl (lock);

    for (auto* f : activeFilters)
        if (readProjectItemIDProperty (f->state, IDs::id) == id)
            return *f;

    return {};
}

AudioFilter::Ptr AudioFilterCache::createNewFilter (const juce::String& type, const juce::PluginDescription& description)
{
    const juce::ScopedLock sl (lock);

    if (auto* manager = FilterManager::getInstance())
        return addFilter (manager->createNewFilter (edit, type, description));

    return {};
}

AudioFilter::Ptr AudioFilterCache::addFilter (const AudioFilter::Ptr& f)
{
    if (f == nullptr)
        return {};

    const juce::ScopedLock sl (lock);

    if (auto existing = findFilterFor (f->state))
        return existing;

    activeFilters.add (f);
    return f;
}

juce::ReferenceCountedArray<AudioFilter> AudioFilterCache::getAllFilters() const
{
    const juce::ScopedLock sl (lock);
    // The copy holds its own references, so a purge skips these plug-ins while it exists.
    return activeFilters;
}

void AudioFilterCache::purgeUnusedFilters()
{
    juce::ReferenceCountedArray<AudioFilter> unused;

    {
        const juce::ScopedLock sl (lock);

        for (int i = activeFilters.size(); --i >= 0;)
        {
            // A count of 1 is the cache's own reference. Adding to unused makes it 2, and the
            // removal brings it back to 1, so nothing is deleted inside the loop.
            if (activeFilters.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            {
                unused.add (activeFilters.getObjectPointerUnchecked (i));
                activeFilters.remove (i);
            }
        }
    }

    // Leaving scope here deletes them, outside the lock.
}

void AudioFilterCache::timerCallback()
{
    purgeUnusedFilters();
}

void AudioFilterCache::clear()
{
    juce::ReferenceCountedArray<AudioFilter> old;

    {
        const juce::ScopedLock sl (lock);
        old.swapWith (activeFilters);
    }
}

} // namespace fervaline_engine
