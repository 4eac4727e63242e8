#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

class VolumeAndPanFilter;

//==============================================================================
/**
    A plug-in chain over the FILTER children of one node (a track, a clip, MASTERFILTERS),
    in node order. The objects come from the Edit's plug-in cache, so a plug-in moved between
    chains keeps its identity. FILTER nodes of unknown types are kept without an object.

    Owned by its track, clip or Edit; message thread.
*/
class AudioFilterList
{
public:
    explicit AudioFilterList (Edit&);
    ~AudioFilterList();

    /** Starts following the node's FILTER children (replacing an earlier node). */
    void initialise (const juce::ValueTree& parentNode);

    /** The plug-ins in chain order. */
    juce::Array<AudioFilter*> getFilters() const;
    int size() const;

    /** Appends counted references in chain order. */
    void addFiltersTo (juce::ReferenceCountedArray<AudioFilter>&) const;

    bool contains (const AudioFilter*) const;
    VolumeAndPanFilter* getVolumeAndPanFilter() const;

    /** Inserts a copy-free FILTER node at the index (-1 appends); the new plug-in, or null. */
    AudioFilter* insertFilter (const juce::ValueTree& filterState, int index);

    juce::ValueTree getState() const        { return state; }

private:
    struct ObjectList;
    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<ObjectList> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilterList)
};

} // namespace fervaline_engine
