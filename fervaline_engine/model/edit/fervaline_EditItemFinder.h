#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Finds what the tracks of an Edit hold: clips and other track items, plug-ins, LFOs and
    automatable parameters (with the master's and the racks'), and answers what the clips give
    together: the project items they use and the clip edges that editing snaps to.

    Owned by its Edit, which forwards its public calls here. Message thread.
*/
class Edit::ItemFinder
{
public:
    explicit ItemFinder (const Edit& e) : edit (e) {}

    void visitAllTrackItems (const std::function<bool (TrackItem&)>&) const;
    Clip* findClipForState (const juce::ValueTree&) const;
    TrackItem* findTrackItemForID (ProjectItemID) const;
    bool referencesProjectItem (ProjectItemID) const;

    /** Everything of the Edit that may name project items: the clips of the audio tracks, their
        plug-ins, every track's plug-ins and the master plug-ins. */
    juce::Array<Exportable*> getAllExportables() const;

    double getFirstClipStart() const;
    double getPreviousClipEdge (double time) const;
    double getNextClipEdge (double time) const;

    void findAllFilters (juce::ReferenceCountedArray<AudioFilter>&, bool includeMasterVolume) const;

    /** The plug-ins that belong to no track: the master list's, the racks', the master volume. */
    void findFiltersOutsideTracks (juce::ReferenceCountedArray<AudioFilter>&, bool includeMasterVolume) const;
    juce::ReferenceCountedArray<AudioFilter> getAllFilters (bool includeMasterVolume) const;
    juce::ReferenceCountedObjectPtr<AudioFilter> findPluginForState (const juce::ValueTree&) const;
    juce::ReferenceCountedArray<LFO> getAllLFOs() const;
    Track* findTrackForLFO (const LFO*) const;
    juce::Array<AutomatableEditElement*> getAllAutomatableEditElements() const;
    juce::Array<AutomatableParameter*> getAllAutomatableParameters (bool includeTrackParameters) const;
    void collectAllAutomatableParameters (juce::Array<AutomatableParameter*>&, bool includeTrackParameters) const;

private:
    const Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemFinder)
};

} // namespace fervaline_engine
