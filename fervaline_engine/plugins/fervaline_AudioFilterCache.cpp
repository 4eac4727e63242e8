#include "fervaline_AudioFilterCache.h"
#include "fervaline_VolumeAndPanFilter.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

AudioFilterCache::AudioFilterCache (Edit& e) : edit (e) {}

AudioFilterCache::~AudioFilterCache()
{
    clear();
}

AudioFilter::Ptr AudioFilterCache::getOrCreateFilterFor (const juce::ValueTree& v)
{
    if (! v.hasType (IDs::FILTER))
        return {};

    {
        const juce::ScopedLock sl (lock);

        for (auto* f : filters)
            if (f->state == v)
                return *f;
    }

    auto f = createNewFilter (v);

    if (f != nullptr)
    {
        const juce::ScopedLock sl (lock);

        filters.add (f);
    }

    return f;
}

AudioFilter::Ptr AudioFilterCache::createNewFilter (const juce::ValueTree& v)
{
    auto type = v[IDs::type].toString();

    if (type == VolumeAndPanFilter::getPluginName())
        return new VolumeAndPanFilter (edit, v, false);

    return {};
}

AudioFilter::Ptr AudioFilterCache::getFilterForID (ProjectItemID id) const
{
    if (id.isInvalid())
        return {};

    const juce::ScopedLock sl (lock);

    for (auto* f : filters)
        if (f->getID() == id)
            return *f;

    return {};
}

juce::ReferenceCountedArray<AudioFilter> AudioFilterCache::getAllFilters() const
{
    const juce::ScopedLock sl (lock);
    return filters;
}

void AudioFilterCache::clear()
{
    juce::ReferenceCountedArray<AudioFilter> old;

    {
        const juce::ScopedLock sl (lock);
        old.swapWith (filters);
    }
}

} // namespace fervaline_engine
