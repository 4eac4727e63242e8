#pragma once

#include "fervaline_Track.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The Edit's single lane for time-signature and key changes (node TEMPOTRACK). The settings
    are owned by the tempo and pitch sequences; the track's items view them (TempoTrackItem).
    The list is gathered afresh on every query, so an edit of the sequences is seen at once; an
    item that views a setting still in a sequence is kept, so its pointer stays the same.

    Reference counted; message thread.
*/
class TempoTrack  : public Track
{
public:
    TempoTrack (Edit&, const juce::ValueTree&);
    ~TempoTrack() override;

    juce::String getName() override                 { return TRANS ("Tempo"); }
    juce::String getDescription() override          { return TRANS ("Global Track"); }

    bool canContainPlugin (const AudioFilter*) const override  { return false; }
    bool isAudioOrFolderTrack() const override      { return false; }
    bool isPinnedTrack() const override             { return true; }

    /** The time signatures, then the key changes, sorted by start (time signatures first at equal starts). */
    juce::Array<TrackItem*> getTempoItems() const;

    int getNumTrackItems() const override;
    TrackItem* getTrackItem (int) const override;
    int indexOfTrackItem (TrackItem*) const override;
    int getIndexOfNextTrackItemAt (double) override;
    bool containsTrackItem (const TrackItem*) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoTrack)
};

} // namespace fervaline_engine
