/*
 * Keeps a back/forward list of edit view layouts: visible time range plus each track's position,
 * height and expansion. Storing appends a snapshot at the current index, and restoring moves that
 * index and writes the snapshot back to the view and tracks. Both work from the same index, so
 * storing after going back discards the forward entries.
 */
#include "fervaline_ViewStateHistory.h"
#include "fervaline_EditViewState.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_AudioTrack.h"

#include <cmath>

namespace fervaline_engine
{

ViewStateHistory::ViewStateHistory (EditViewState& v)  : view (v) {}
ViewStateHistory::~ViewStateHistory() = default;

ViewStateSnapshot ViewStateHistory::takeSnapshot() const
{
    ViewStateSnapshot s;
    s.viewLeft = view.viewLeft.get();
    s.viewRight = view.viewRight.get();

    for (auto* t : collectAllTracks (view.edit))
        s.tracks.add ({ t->itemID, view.getTrackY (*t), t->getHeight(), t->isExpanded() });

    return s;
}

void ViewStateHistory::store()
{
    auto snapshot = takeSnapshot();
    auto currentWidth = juce::isPositiveAndBelow (currentIndex, entries.size())
                          ? entries.getReference (currentIndex).getWidth() : 0.0;

    // Only a changed width earns an entry, so scrolling or resizing tracks alone stores nothing.
    // The negated test also rejects a NaN width.
    if (! (std::abs (snapshot.getWidth() - currentWidth) > 1.0e-4))
        return;

    // With four entries and currentIndex 1, entries 2 and 3 go and the new snapshot becomes index
    // 2.
    entries.removeRange (currentIndex + 1, entries.size());

    if (entries.size() > maximumEntries)
        entries.removeRange (0, entries.size() - maximumEntries);

    entries.add (std::move (snapshot));
    currentIndex = entries.size() - 1;
}

bool ViewStateHistory::restorePrevious()    { return restore (currentIndex - 1); }
bool ViewStateHistory::restoreNext()        { return restore (currentIndex + 1); }

bool ViewStateHistory::restore (int index)
{
    // Stepping past either end leaves currentIndex and the view untouched.
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return false;

    currentIndex = index;
    apply (entries.getReference (index));
    return true;
}

void ViewStateHistory::apply (const ViewStateSnapshot& s)
{
    if (view.viewLeft.get() != s.viewLeft)     view.viewLeft = s.viewLeft;
    if (view.viewRight.get() != s.viewRight)   view.viewRight = s.viewRight;

    for (auto& entry : s.tracks)
    {
        // Tracks deleted since the snapshot are simply skipped.
        auto* track = view.edit.findTrackForID (entry.trackID);

        if (track == nullptr)
            continue;

        track->setHeight (entry.height);
        track->setExpanded (entry.expanded);

        // Other track types get back only their height and expansion.
        if (dynamic_cast<AudioTrack*> (track) != nullptr)
            view.moveTrackToY (track->getIndexInEditTrackList(), false, entry.y);
    }
}

} // namespace fervaline_engine
