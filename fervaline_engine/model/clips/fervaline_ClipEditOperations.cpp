/*
 * Turns a selection into a list of clips, then moves, cuts or splits them, or flattens the
 * automation beneath them. The move and split commands first expand collection clips, so a member
 * selected both directly and through its collection is handled once. Distances are measured before
 * the clips they apply to are moved, because a move changes the positions they came from. The clip
 * lists walked during an edit are local copies holding references, so clips stay alive and the
 * loops stay valid while tracks and selection change. Closing a gap has to follow the cutting, as
 * it goes by the positions the cuts leave.
 */
#include "fervaline_ClipEditOperations.h"
#include "fervaline_Clip.h"
#include "fervaline_CollectionClip.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../automation/fervaline_AutomatableParameter.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    // In seconds: range edges this close count as touching, and automation points this close
    // outside a range count as part of it.
    constexpr double rangeTolerance = 0.0001;

    // A null pointer gives false, since dynamic_cast passes null through.
    bool isClipOrCollection (Selectable* s)
    {
        return dynamic_cast<Clip*> (s) != nullptr || dynamic_cast<CollectionClip*> (s) != nullptr;
    }

    // The shift is relative to the clip's present start, so a clip listed twice would move twice.
    // Callers need lists without duplicates.
    void moveClipBy (Clip& clip, double delta)
    {
        clip.setStart (clip.getStart() + delta, false, true);
    }

    void showBubble (const juce::String& text)
    {
        ApplicationServices::get().showBubbleMessage (text);
    }

    /** The clips of the list, in order. */
    juce::ReferenceCountedArray<Clip> clipsOf (const SelectableList& items)
    {
        juce::ReferenceCountedArray<Clip> clips;

        for (auto* s : items)
            if (auto* c = dynamic_cast<Clip*> (s))
                clips.add (c);

        return clips;
    }

    // The distance is measured on the selected objects but applied to the expanded clips, so a
    // collection clip counts with its own start and end while its members are moved. With clips at
    // 2-4 and 6-9 and the cursor at 10, startToCursor gives 10 - 2 = 8 and endToCursor gives 10 -
    // 9 = 1. One distance for all clips keeps their spacing, across tracks too.
    void moveToCursor (const SelectableList& selection, const SelectableList& expanded,
                       EditViewState& viewState, ClipMoveMode mode)
    {
        // These are starting values for the minimum and maximum below. They are only meaningful
        // once a clip has been measured, which moveSelectedClips ensures by checking the first
        // object.
        auto earliestStart = Clip::maximumLength, latestEnd = 0.0;

        for (auto* s : selection)
        {
            if (auto* item = dynamic_cast<TrackItem*> (s); item != nullptr && isClipOrCollection (s))
            {
                earliestStart = juce::jmin (earliestStart, item->getStart());
                latestEnd = juce::jmax (latestEnd, item->getEnd());
            }
        }

        const double cursor = viewState.cursorPosition.get();
        const auto delta = mode == ClipMoveMode::startToCursor ? cursor - earliestStart : cursor - latestEnd;

        if (delta != 0.0)
            for (auto* c : clipsOf (expanded))
                moveClipBy (*c, delta);
    }

    // Works track by track, each with its own distance, so the spacing between selected clips is
    // kept within a track but not across tracks. If the previous clip ends at 3 and the selected
    // clips are 5-6 and 8-9, the distance is -2 and they land on 3-4 and 6-7.
    void moveToNeighbours (Edit& edit, const SelectableList& expanded, ClipMoveMode mode)
    {
        auto selectedClips = clipsOf (expanded);

        for (auto* track : edit.getClipTracks())
        {
            juce::ReferenceCountedArray<Clip> onTrack;

            for (auto* c : selectedClips)
                if (c->getClipTrack() == track)
                    onTrack.add (c);

            if (onTrack.isEmpty())
                continue;

            // The selection may be in any order, but the first and last clip in time are needed
            // below. Clips with equal starts keep their selection order.
            std::stable_sort (onTrack.begin(), onTrack.end(),
                              [] (const Clip* a, const Clip* b) { return Clip::compareClipsByStart (a, b) < 0; });

            auto& trackClips = track->getClips();
            double delta = 0.0;

            if (mode == ClipMoveMode::meetPreviousClip)
            {
                auto* first = onTrack.getFirst().get();
                auto index = track->indexOfClip (first);

                // Index 0 means there is no earlier clip and -1 that the clip is not in the list;
                // either way this track stays as it is. Taking index - 1 as the neighbour relies
                // on the track keeping its clips in time order.
                if (index <= 0)
                    continue;

                // Positive when the two overlap: a previous end of 5 and a start of 4 move the
                // clips later by 1.
                delta = trackClips.getUnchecked (index - 1)->getEnd() - first->getStart();
            }
            else
            {
                // This is the clip that starts last, which need not be the one that ends last.
                auto* last = onTrack.getLast().get();
                auto index = track->indexOfClip (last);

                if (index < 0 || index + 1 >= trackClips.size())
                    continue;

                delta = trackClips.getUnchecked (index + 1)->getStart() - last->getEnd();
            }

            if (delta != 0.0)
                for (auto* c : onTrack)
                    moveClipBy (*c, delta);
        }
    }
}

//==============================================================================
SelectableList expandCollectionClips (const SelectableList& selection)
{
    SelectableList result;

    for (auto* s : selection)
    {
        // The duplicate check matters to the callers that shift clips by a relative amount. An
        // object already in the list keeps its earlier place.
        result.addIfNotAlreadyThere (s);

        if (auto* collection = dynamic_cast<CollectionClip*> (s))
            for (int i = 0; i < collection->getNumClips(); ++i)
                if (auto* member = collection->getClip (i))
                    result.addIfNotAlreadyThere (member);
    }

    return result;
}

// The cast result is dereferenced without a test, so every type isClipOrCollection accepts has to
// derive from TrackItem.
Edit* getEditOfFirstClip (const SelectableList& selection)
{
    for (auto* s : selection)
        if (isClipOrCollection (s))
            return &dynamic_cast<TrackItem*> (s)->edit;

    return nullptr;
}

//==============================================================================
juce::String getMenuText (ClipMoveMode mode)
{
    switch (mode)
    {
        case ClipMoveMode::meetPreviousClip:    return TRANS ("Move the selected clips earlier to meet the end of the previous clip");
        case ClipMoveMode::meetNextClip:        return TRANS ("Move selected clips later to meet the start of the next clip");
        case ClipMoveMode::startToCursor:       return TRANS ("Move the start of the selected clips to the cursor position");
        case ClipMoveMode::endToCursor:         return TRANS ("Move the end of the selected clips to the cursor position");
    }

    // Reached when a menu number cast to the enum matches none of the four modes.
    return {};
}

void moveSelectedClips (const SelectableList& selection, EditViewState& viewState, ClipMoveMode mode)
{
    FERVALINE_CRASH_TRACER

    auto expanded = expandCollectionClips (selection);

    // The first object decides both whether the command applies and which Edit's tracks are
    // searched for neighbours.
    if (expanded.isEmpty() || ! isClipOrCollection (expanded.getFirst()))
        return;

    auto& edit = dynamic_cast<TrackItem*> (expanded.getFirst())->edit;
    edit.startUndoTransactionTimer();

    if (mode == ClipMoveMode::startToCursor || mode == ClipMoveMode::endToCursor)
        moveToCursor (selection, expanded, viewState, mode);
    else if (mode == ClipMoveMode::meetPreviousClip || mode == ClipMoveMode::meetNextClip)
        moveToNeighbours (edit, expanded, mode);
}

//==============================================================================
juce::String getMarkedRegionMenuText (bool closeGap, bool wholeTracks)
{
    // Without closeGap nothing moves afterwards, so wholeTracks makes no difference.
    if (! closeGap)
        return TRANS ("Clear marked region of selected clips");

    return wholeTracks ? TRANS ("Delete marked region of selected clips, and move up all subsequent clips in the same tracks")
                       : TRANS ("Delete marked region of selected clips, and move up any selected clips");
}

void editSelectedClipsBetweenMarks (SelectionManager& sm, EditViewState& viewState, bool closeGap, bool wholeTracks)
{
    FERVALINE_CRASH_TRACER

    juce::ReferenceCountedArray<Clip> clips;

    for (auto* c : sm.getSelectedObjectsOf<Clip>())
        clips.addIfNotAlreadyThere (c);

    for (auto* collection : sm.getSelectedObjectsOf<CollectionClip>())
        for (int i = 0; i < collection->getNumClips(); ++i)
            if (auto* member = collection->getClip (i))
                clips.addIfNotAlreadyThere (member);

    if (clips.isEmpty())
        return;

    // The marks may be crossed: a markIn of 8 and a markOut of 3 give the region 3 to 8.
    const double markIn = viewState.markIn.get(), markOut = viewState.markOut.get();
    const auto in = juce::jmin (markIn, markOut), out = juce::jmax (markIn, markOut);

    juce::ReferenceCountedArray<Clip> overlapping;
    juce::Array<ClipTrack*> tracks;

    for (auto* c : clips)
    {
        // Both comparisons are strict, so a clip that only touches the region is left out: with a
        // region of 4 to 6, a clip at 2-4 does not count but one at 5-9 does. A clip without a
        // track is skipped because the cut is made by the track.
        if (c->getStart() < out && c->getStart() + c->getLength() > in && c->getClipTrack() != nullptr)
        {
            overlapping.add (c);
            // Noted before cutting, since a clip removed by the cut can no longer name its track.
            tracks.addIfNotAlreadyThere (c->getClipTrack());
        }
    }

    if (overlapping.isEmpty())
    {
        showBubble (TRANS ("None of the selected clips lay between the in/out marks"));
        return;
    }

    for (auto* c : overlapping)
        if (auto* track = c->getClipTrack())
            track->deleteRegionOfClip (c, { in, out }, &sm);

    if (! closeGap)
        return;

    // With marks at 4 and 6 the gap is 2 and the middle 5. A remainder starting at 6 moves to 4,
    // while a clip that starts at or before 4 stays. Comparing with the middle rather than the end
    // mark keeps small rounding differences in a remainder's start from mattering.
    const auto gap = out - in;
    const auto middle = (in + out) / 2.0;

    // A clip that lay wholly inside the region is gone from its track but may still be selected.
    auto closeUp = [&] (const juce::ReferenceCountedArray<Clip>& candidates)
    {
        for (auto* c : candidates)
            if (c->state.getParent().isValid() && c->getStart() > middle)
                moveClipBy (*c, -gap);
    };

    if (! wholeTracks)
    {
        // The selection is read again here because deleteRegionOfClip was given the manager and
        // may have changed it.
        juce::ReferenceCountedArray<Clip> selectedNow;

        for (auto* c : sm.getSelectedObjectsOf<Clip>())
            selectedNow.add (c);

        closeUp (selectedNow);
        return;
    }

    for (int i = tracks.size(); --i >= 0;)
    {
        // A copy, so that moving clips cannot disturb the list being walked.
        juce::ReferenceCountedArray<Clip> trackClips;

        for (auto* c : tracks.getUnchecked (i)->getClips())
            trackClips.add (c);

        closeUp (trackClips);
    }
}

//==============================================================================
void splitSelectedClipsAt (SelectionManager& sm, const SelectableList& selection, double time)
{
    FERVALINE_CRASH_TRACER

    auto clips = clipsOf (expandCollectionClips (selection));

    // A time exactly on an edge cuts nothing: a clip at 2-6 is cut at 4 but not at 2 or 6.
    // Checking all clips first means the bubble appears only when no clip is cut.
    auto cutsAny = std::any_of (clips.begin(), clips.end(),
                                [time] (const Clip* c) { return c->getStart() < time && time < c->getEnd(); });

    if (! cutsAny)
    {
        showBubble (clips.isEmpty() ? TRANS ("Couldn't split clips - no clips were selected")
                                    : TRANS ("None of the selected clips overlapped this position"));
        return;
    }

    // New pieces join the manager's selection but not this list, so they are not split again.
    for (auto* c : clips)
        if (auto* track = c->getClipTrack())
            if (auto* right = track->splitClip (*c, time))
                sm.select (right, true);
}

//==============================================================================
juce::Array<TrackTimeRange> getClipRangesPerTrack (const juce::Array<TrackItem*>& items)
{
    juce::Array<TrackTimeRange> ranges;

    for (auto* item : items)
    {
        auto* track = item->getTrack();
        const auto start = item->getStart(), end = item->getEnd();
        bool widened = false;

        for (auto& r : ranges)
        {
            // The search stops at the first match, so the order of the items affects the result.
            // Items at 0-2, 5-7 and 2-5 on one track give 0-5 and 5-7, because the third widens
            // only the first range.
            if (r.track == track && r.end + rangeTolerance >= start && end >= r.start - rangeTolerance)
            {
                r.start = juce::jmin (r.start, start);
                r.end = juce::jmax (r.end, end);
                widened = true;
                break;
            }
        }

        if (! widened)
            ranges.add ({ start, end, track });
    }

    return ranges;
}

void flattenAutomationUnderClips (const SelectableList& selection)
{
    FERVALINE_CRASH_TRACER

    auto* first = dynamic_cast<Clip*> (selection.getFirst());

    if (first == nullptr || ! first->edit.automationLocked.get())
        return;

    // Working on joined ranges rather than single clips means that clips at 0-2 and 2-4 are
    // flattened as one range, with no extra points at 2.
    for (auto& range : getClipRangesPerTrack (getSelectablesOfType<TrackItem> (selection)))
    {
        if (range.track == nullptr)
            continue;

        const auto from = range.start - rangeTolerance, to = range.end + rangeTolerance;

        for (auto* filter : range.track->getPluginList().getFilters())
        {
            for (auto* param : filter->getAutomatableParameters())
            {
                auto& curve = param->getCurve();

                // A curve with no points here is left untouched rather than given two new ones.
                if (curve.countPointsInRange (from, to) == 0)
                    continue;

                // Both values have to be read before the points go, since removing them changes
                // what the curve returns at these times.
                const auto startValue = curve.getValueAt (range.start);
                const auto endValue = curve.getValueAt (range.end);

                // The slightly widened range also takes points lying almost on an edge, which
                // would otherwise sit right beside the new ones. A curve running from 0.2 to 0.8
                // ends up with 0.2 at the start and 0.8 at the end.
                curve.removePointsInRange (from, to);
                curve.addPoint (range.start, startValue, 1.0f);
                curve.addPoint (range.end, endValue, 0.0f);
            }
        }
    }
}

} // namespace fervaline_engine
