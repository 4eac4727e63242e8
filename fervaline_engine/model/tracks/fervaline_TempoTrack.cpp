#include "fervaline_TempoTrack.h"
#include "fervaline_TrackItem.h"
#include "../edit/fervaline_Edit.h"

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
    auto items = edit.getTimeSigAndPitchItems();

    // Stable, so that equal starts keep time signatures (gathered first) before key changes.
    std::stable_sort (items.begin(), items.end(), [] (TrackItem* a, TrackItem* b)
    {
        return a->getStart() < b->getStart();
    });

    return items;
}

int TempoTrack::getNumTrackItems() const                    { return getTempoItems().size(); }
TrackItem* TempoTrack::getTrackItem (int index) const       { return getTempoItems()[index]; }
int TempoTrack::indexOfTrackItem (TrackItem* t) const       { return getTempoItems().indexOf (t); }
bool TempoTrack::containsTrackItem (const TrackItem* t) const { return getTempoItems().contains (const_cast<TrackItem*> (t)); }

int TempoTrack::getIndexOfNextTrackItemAt (double time)
{
    auto items = getTempoItems();

    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->getStart() < time)
            return time < items.getUnchecked (i)->getEnd() ? i : i + 1;

    return 0;
}

TrackItem* TempoTrack::getNextTrackItemAt (double time)
{
    auto items = getTempoItems();

    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->getStart() < time)
            return time < items.getUnchecked (i)->getEnd() ? items.getUnchecked (i) : items[i + 1];

    return items.isEmpty() ? nullptr : items.getFirst();
}

} // namespace fervaline_engine
