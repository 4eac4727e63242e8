#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The Edit's register of plug-in instances: one object per FILTER node, found again by its id,
    so that a plug-in keeps its identity when its node moves (undo, drags between chains).

    Owned by the Edit; message thread. Lookups by id take the cache's lock, so the playback side
    may ask too.
*/
class AudioFilterCache
{
public:
    explicit AudioFilterCache (Edit&);
    ~AudioFilterCache();

    /** The cached plug-in for this node, or a new one of the class its "type" names; null when
        no class is known for the type (the node stays in the tree as it came). */
    AudioFilter::Ptr getOrCreateFilterFor (const juce::ValueTree& filterState);

    /** Null for a zero id or when nothing has that id. */
    AudioFilter::Ptr getFilterForID (ProjectItemID) const;

    /** Every live plug-in of the Edit. */
    juce::ReferenceCountedArray<AudioFilter> getAllFilters() const;

    /** Releases every instance (the Edit's teardown). */
    void clear();

private:
    Edit& edit;
    juce::ReferenceCountedArray<AudioFilter> filters;
    juce::CriticalSection lock;

    AudioFilter::Ptr createNewFilter (const juce::ValueTree&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilterCache)
};

} // namespace fervaline_engine
