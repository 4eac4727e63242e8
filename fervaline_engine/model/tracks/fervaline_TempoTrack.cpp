/*
 * Presents the Edit's time signatures and key changes as one list of items ordered by start. Each
 * item query goes through getTempoItems, which reads both sequences and sorts the result anew, so
 * nothing is cached here. An index therefore holds only until a sequence changes, and a loop over
 * getTrackItem pays for one gathering and one sort per call.
 */
#include "fervaline_TempoTrack.h"
#include "fervaline_TrackItem.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "../tempo/fervaline_PitchSetting.h"
#include "../tempo/fervaline_PitchSequence.h"

namespace fervaline_engine
{

TempoTrack::TempoTrack (Edit& e, const juce::ValueTree& v)
    : Track (e, v, tempoTrackKind, 40.0, 13.0, 200.0)
{
}

TempoTrack::~TempoTrack()
{
    notifyListenersOfDeletion();
}

juce::Array<TrackItem*> TempoTrack::getTempoItems() const
{
    juce::Array<TrackItem*> result;

    for (auto* ts : edit.getTempoSequence().getTimeSigs())
        if (ts != nullptr)
            result.add (ts);

    auto& pitches = edit.getPitchSequence();

    for (int i = 0; i < pitches.getNumPitches(); ++i)
        if (auto* p = pitches.getPitch (i))
            result.add (p);

    // Stable, so that equal starts keep time signatures (gathered first) before key changes.
    std::stable_sort (result.begin(), result.end(), [] (TrackItem* a, TrackItem* b)
    {
        return a->getStart() < b->getStart();
    });

    return result;
}

int TempoTrack::getNumTrackItems() const                    { return getTempoItems().size(); }
// An index out of range gives null, as juce::Array's operator[] returns a default value there.
TrackItem* TempoTrack::getTrackItem (int index) const       { return getTempoItems()[index]; }
int TempoTrack::indexOfTrackItem (TrackItem* t) const       { return getTempoItems().indexOf (t); }
bool TempoTrack::containsTrackItem (const TrackItem* t) const { return getTempoItems().contains (const_cast<TrackItem*> (t)); }

int TempoTrack::getIndexOfNextTrackItemAt (double time)
{
    return TrackItem::findIndexOfNextItemAt (getTempoItems(), time);
}

} // namespace fervaline_engine
