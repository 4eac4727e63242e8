/*
 * Moves or extends the selection among the items on an Edit's tracks, and scrolls the Edit tab to
 * the selected ones. selectOtherObjects gathers the selected items that have a track, finds the
 * ones at the edges of the selection and looks from the fitting edge for a target. Selecting all,
 * and adding up to a track's first or last item, select directly and return early.
 * keepSelectedObjectOnScreen leaves the selection as it is and only passes its time and track
 * range to the view state.
 */
#include "TrackItemSelectableClass.h"
#include "SelectedObjects.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackComponentHolder.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <optional>

using namespace fervaline_engine;

namespace
{
    juce::Array<TrackItem*> getItemsOfTrack (const Track& track)
    {
        // Null entries are left out, so a position in this array can differ from the track's own
        // item index.
        juce::Array<TrackItem*> items;

        for (int i = 0; i < track.getNumTrackItems(); ++i)
            if (auto* item = track.getTrackItem (i))
                items.add (item);

        return items;
    }

    /** The first selected item by a comparison, the first in selection order on ties. */
    template <typename IsBetter>
    TrackItem* findBest (const juce::Array<TrackItem*>& items, IsBetter isBetter)
    {
        // An empty list gives null. The comparison has to be strict for ties to keep the earlier
        // item: with starts 4, 2, 2 the second item wins.
        TrackItem* best = nullptr;

        for (auto* item : items)
            if (best == nullptr || isBetter (*item, *best))
                best = item;

        return best;
    }

    bool overlapsInTime (const TrackItem& a, const TrackItem& b)
    {
        // Both tests are strict, so items that only touch do not overlap: 0 to 4 and 4 to 8 fail
        // on 4 > 4, while 0 to 4 and 3 to 8 pass.
        return a.getEnd() > b.getStart() && b.getEnd() > a.getStart();
    }
}

//==============================================================================
bool TrackItemSelectableClass::areCompatible (Selectable& first, Selectable& other)
{
    // The first object's class is the one asked, so the order of the arguments can matter. An
    // object without a class is compatible with nothing.
    auto* firstClass = SelectableClass::findClassFor (&first);
    auto* otherClass = SelectableClass::findClassFor (&other);
    return firstClass != nullptr && otherClass != nullptr && firstClass->isCompatibleWith (*otherClass);
}

bool TrackItemSelectableClass::areAllItemsOfTracksSelected (const SelectableList& selection)
{
    // When no selected item has a track there is nothing to check and the result is true, which is
    // why select-all also tests its reference item for null.
    juce::Array<Track*> tracks;

    for (auto* item : getSelectedObjectsOfType<TrackItem> (selection))
        if (auto* t = item->getTrack())
            tracks.addIfNotAlreadyThere (t);

    for (auto* t : tracks)
        for (auto* item : getItemsOfTrack (*t))
            if (! item->isGrouped() && ! selection.contains (item))
                return false;

    return true;
}

void TrackItemSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& p)
{
    auto* first = dynamic_cast<TrackItem*> (p.items.getFirst());

    if (first == nullptr || p.editViewState == nullptr || p.selectionManager == nullptr)
        return;

    auto& manager = *p.selectionManager;
    auto& edit = first->edit;
    auto& trackManager = p.editViewState->getTrackManager();
    const bool add = p.addToSelection;

    // Items without a track are dropped here; the getTrack() calls on these items further down
    // rely on it and do not test for null.
    juce::Array<TrackItem*> items;

    for (auto* item : getSelectedObjectsOfType<TrackItem> (p.items))
        if (item->getTrack() != nullptr)
            items.add (item);

    if (p.relationship == 6)
    {
        auto* reference = items.getFirst();

        // Select-all widens in two stages. With one of a track's three ungrouped clips selected,
        // the first request takes the else branch and selects all three; the next finds the track
        // complete and goes on to the compatible items of every shown track.
        if (areAllItemsOfTracksSelected (p.items) && reference != nullptr)
        {
            for (auto* t : collectAllTracks (edit))
                if (trackManager.isTrackShown (*t))
                    for (auto* item : getItemsOfTrack (*t))
                        if (! item->isGrouped() && areCompatible (*reference, *item))
                            manager.select (item, true);
        }
        else
        {
            juce::Array<Track*> tracks;

            for (auto* item : items)
                tracks.addIfNotAlreadyThere (item->getTrack());

            for (auto* t : tracks)
            {
                const auto trackItems = getItemsOfTrack (*t);

                for (int i = trackItems.size(); --i >= 0;)
                    if (! trackItems[i]->isGrouped())
                        manager.select (trackItems[i], true);
            }
        }

        return;
    }

    // One item can be several of these edges at once. All four are null together, and only when
    // items is empty, so the test of earliest below covers the other three.
    auto* earliest = findBest (items, [] (TrackItem& a, TrackItem& b) { return a.getStart() < b.getStart(); });
    auto* latest = findBest (items, [] (TrackItem& a, TrackItem& b) { return a.getEnd() > b.getEnd(); });
    auto* top = findBest (items, [] (TrackItem& a, TrackItem& b)
                          { return a.getTrack()->getIndexInEditTrackList() < b.getTrack()->getIndexInEditTrackList(); });
    auto* bottom = findBest (items, [] (TrackItem& a, TrackItem& b)
                             { return a.getTrack()->getIndexInEditTrackList() > b.getTrack()->getIndexInEditTrackList(); });

    if (earliest == nullptr)
        return;

    const auto allTracks = collectAllTracks (edit);
    TrackItem* target = nullptr;

    auto findOverlapping = [&] (TrackItem& from, int step)
    {
        // Walks outwards from the neighbouring track: from index 3 with step -1 it visits 2, 1 and
        // 0. The track's own index must count in the same order as allTracks.
        for (int i = from.getTrack()->getIndexInEditTrackList() + step; i >= 0 && i < allTracks.size(); i += step)
        {
            auto* t = allTracks[i];

            if (! trackManager.isTrackShown (*t))
                continue;

            // The probe lies 0.001 past the item's start, and what it finds counts only if it
            // really overlaps; otherwise the search goes on to the next track.
            if (auto* x = t->getNextTrackItemAt (from.getStart() + 0.001))
                if (overlapsInTime (from, *x))
                    return x;
        }

        // The cast gives both returns the same type; with a bare nullptr the lambda's return type
        // could not be deduced.
        return (TrackItem*) nullptr;
    };

    switch (p.relationship)
    {
        case 0:     target = findOverlapping (*top, -1); break;
        case 1:     target = findOverlapping (*bottom, 1); break;

        case 2:
        {
            const auto trackItems = getItemsOfTrack (*earliest->getTrack());
            // For the track's first item the index is -1, and juce::Array's operator[] gives null
            // outside its range, so the selection stays as it is.
            target = trackItems[trackItems.indexOf (earliest) - 1];
            break;
        }

        case 3:
        {
            const auto trackItems = getItemsOfTrack (*latest->getTrack());
            const auto index = trackItems.indexOf (latest);
            // An item that is not found has index -1, and -1 + 1 would wrongly pick the track's
            // first item, hence the test. Past the last item operator[] gives null.
            target = index >= 0 ? trackItems[index + 1] : nullptr;
            break;
        }

        case 4:
        {
            const auto trackItems = getItemsOfTrack (*earliest->getTrack());

            if (! add)
            {
                target = trackItems.getFirst();
                break;
            }

            // Stops before the earliest item, which is selected already: with A, B, C, D on the
            // track and C the earliest, A and B are added.
            for (auto* item : trackItems)
            {
                if (item == earliest)
                    break;

                manager.select (item, true);
            }

            return;
        }

        case 5:
        {
            const auto trackItems = getItemsOfTrack (*latest->getTrack());

            if (! add)
            {
                target = trackItems.getLast();
                break;
            }

            // The latest item is included here. jmax turns a not-found index of -1 into 0, so the
            // loop starts inside the array.
            for (int i = juce::jmax (0, trackItems.indexOf (latest)); i < trackItems.size(); ++i)
                manager.select (trackItems[i], true);

            return;
        }

        default:    break;
    }

    if (target == nullptr)
        return;

    // The old selection is cleared only once a target is known, so a move that leads nowhere keeps
    // it.
    if (! add)
        manager.deselectAll();

    // A grouped item is represented by its group clip; if it has none, the item itself is
    // selected.
    if (target->isGrouped())
        if (auto* group = target->getGroupClip())
            target = group;

    manager.select (target, add);
}

void TrackItemSelectableClass::keepSelectedObjectOnScreen (const SelectableList& selection)
{
    const auto items = getSelectedObjectsOfType<TrackItem> (selection);

    if (items.isEmpty())
        return;

    // Optional bounds, so that items late in a 48-hour Edit and Edits of any size still scroll.
    std::optional<double> start, end;
    std::optional<int> firstIndex, lastIndex;

    // value_or supplies the item's own value on the first pass, so no starting limits are needed:
    // items at 5 to 9 and 2 to 6 give 2 to 9.
    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items[i];
        start = juce::jmin (start.value_or (item->getStart()), item->getStart());
        end = juce::jmax (end.value_or (item->getEnd()), item->getEnd());

        // Items on pinned tracks or without a track still widen the time range, but not the range
        // of tracks.
        if (auto* t = item->getTrack(); t != nullptr && ! t->isPinnedTrack())
        {
            const auto index = t->getIndexInEditTrackList();
            firstIndex = juce::jmin (firstIndex.value_or (index), index);
            lastIndex = juce::jmax (lastIndex.value_or (index), index);
        }
    }

    if (auto* window = MainWindow::getFirstMainWindow())
        if (auto* content = window->getContent())
            if (auto* tab = content->getEditTabFor (items.getFirst()->edit))
                if (auto* viewState = tab->getEditViewState())
                {
                    const auto height = tab->getStripWindow() != nullptr ? tab->getStripWindow()->getTrackStack().getHeight()
                                                                         : tab->getHeight();
                    // Both indexes are -1 when no selected item lies on an unpinned track. The
                    // times are always set here, because the list is not empty.
                    viewState->showTrackAndTimeRange (firstIndex.value_or (-1), lastIndex.value_or (-1), height,
                                                      start.value_or (0.0), end.value_or (0.0));
                }
}
