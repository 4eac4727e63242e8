#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The Edit's live plug-ins: one object per FILTER node, made by the plug-in manager when the
    node is first asked for and found again by node or by id, so that a plug-in keeps its
    identity when its node moves (undo, drags between chains). Once a second, plug-ins that only
    the cache still holds are released.

    Owned by the Edit. The lock guards the list in every operation and is held across creation,
    so two threads asking for one node get one object; plug-ins are deleted outside the lock.
    The purge runs on the message thread.
*/
class AudioFilterCache  : private juce::Timer
{
public:
    explicit AudioFilterCache (Edit&);
    ~AudioFilterCache() override;

    static constexpr int purgeIntervalMs = 1000;

    /** The cached plug-in viewing this very node, or null. */
    AudioFilter::Ptr getFilterFor (const juce::ValueTree& filterState) const;

    /** The cached plug-in for this node, or a new one of the class its "type" names; null when
        nothing makes the type (the node stays in the tree as it came). */
    AudioFilter::Ptr getOrCreateFilterFor (const juce::ValueTree& filterState);

    /** Null for a zero id or when no cached plug-in's node has that id. */
    AudioFilter::Ptr getFilterForID (ProjectItemID) const;

    /** A new plug-in on a new node, for insertion (see FilterManager::createNewFilter), cached. */
    AudioFilter::Ptr createNewFilter (const juce::String& type, const juce::PluginDescription&);

    /** Caches the plug-in; when one for the same node is cached already, that one is kept and
        returned and the given one released. */
    AudioFilter::Ptr addFilter (const AudioFilter::Ptr&);

    /** Every live plug-in of the Edit. */
    juce::ReferenceCountedArray<AudioFilter> getAllFilters() const;

    /** Releases the plug-ins only the cache holds now (what the timer does each second). */
    void purgeUnusedFilters();

    /** Releases every instance (the Edit's teardown). */
    void clear();

private:
    Edit& edit;
    juce::ReferenceCountedArray<AudioFilter> activeFilters;
    juce::CriticalSection lock;

    AudioFilter::Ptr findFilterFor (const juce::ValueTree&) const;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilterCache)
};

} // namespace fervaline_engine
