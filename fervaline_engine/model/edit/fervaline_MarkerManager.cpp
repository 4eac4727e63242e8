#include "fervaline_MarkerManager.h"
#include "fervaline_Edit.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../tracks/fervaline_MarkerTrack.h"

namespace fervaline_engine
{

MarkerManager::MarkerManager (Edit& e) : edit (e) {}
MarkerManager::~MarkerManager() = default;

juce::Array<MarkerClip*> MarkerManager::getMarkers() const
{
    juce::Array<MarkerClip*> result;

    edit.forEachTrack ([&] (Track& t)
    {
        if (auto* mt = dynamic_cast<MarkerTrack*> (&t))
            mt->collectMarkerClips (result);

        return true;
    });

    std::stable_sort (result.begin(), result.end(), [] (MarkerClip* a, MarkerClip* b)
    {
        return a->getStart() < b->getStart();
    });

    return result;
}

int MarkerManager::getNextUniqueID (int start) const
{
    juce::SortedSet<int> used;

    for (auto* m : getMarkers())
        used.add (m->getMarkerID());

    auto n = juce::jmax (1, start);

    while (used.contains (n))
        ++n;

    return n;
}

} // namespace fervaline_engine
