/*
 * Fixes a marker track's kind from its node, adds that kind to the shown name, and gathers the
 * track's marker clips in start order.
 */
#include "fervaline_MarkerTrack.h"
#include "../clips/fervaline_MarkerClip.h"

namespace fervaline_engine
{

MarkerTrack::MarkerTrack (Edit& e, const juce::ValueTree& v)
    : ClipTrack (e, v, getKindForNode (v), 40.0, 13.0, 60.0)
{
}

MarkerTrack::~MarkerTrack()
{
    notifyListenersOfDeletion();
}

int MarkerTrack::getKindForNode (const juce::ValueTree& v)
{
    // A missing trackType reads as 0 and so ends up as the plain kind, as does a value such as 7.
    auto t = static_cast<int> (v[IDs::trackType]);
    return (t == 1 || t == 2) ? t : markerTrackKind;
}

juce::String MarkerTrack::getName()
{
    auto n = Track::getName();

    if (getKind() == barsBeatsMarkerTrackKind)  return n + " - B&B";
    if (getKind() == timecodeMarkerTrackKind)   return n + " - TC";

    return n;
}

juce::String MarkerTrack::getDescription()
{
    return TRANS ("Marker Track") + " - \"" + getName() + "\"";
}

void MarkerTrack::collectMarkerClips (juce::Array<MarkerClip*>& result) const
{
    for (auto* c : getClips())
    {
        if (auto* m = dynamic_cast<MarkerClip*> (c))
        {
            // Binary search for the first entry that starts later: equal starts go after.
            int lo = 0, hi = result.size();

            while (lo < hi)
            {
                auto mid = (lo + hi) / 2;

                if (result.getUnchecked (mid)->getStart() <= m->getStart())
                    lo = mid + 1;
                else
                    hi = mid;
            }

            // With starts 1, 4, 4 in the list, a clip at 4 ends the search with lo at 3 and goes
            // in last. Entries already in the caller's array must be sorted by start.
            result.insert (lo, m);
        }
    }
}

} // namespace fervaline_engine
