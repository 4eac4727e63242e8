// The parts of EditViewState that deal with tracks rather than time: the vertical layout, the
// height presets, the insert point, the view history and the marker mode.

#include "fervaline_EditViewState.h"
#include "../edit/fervaline_Edit.h"
#include "fervaline_TrackManager.h"
#include "fervaline_ViewStateHistory.h"
#include "../edit/fervaline_ClipSetEntries.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../tracks/fervaline_TrackItem.h"
#include "../tracks/fervaline_TrackInsertPoint.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../../selection/fervaline_Clipboard.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    // A track under largeHeight counts as unexpanded. Only such a height, or that of a frozen
    // track, is remembered by expandTrack before it is overwritten.
    constexpr double expandedHeight = 270.0, doubleExpandedHeight = 540.0, largeHeight = 180.0;

    // The callers subtract margins of 10 to 50 pixels from the view height or divide it among
    // tracks, so they give up on views this small.
    bool isTinyView (int visibleHeight) noexcept        { return visibleHeight <= 10; }

    /** Scrolled values stay in (-100000, 0]; beyond that the list starts again at the top. */
    double limitScaledTrackTop (double top) noexcept
    {
        // NaN fails both comparisons, so it needs its own test to end up at 0.
        return (top > 0.0 || top <= -100000.0 || std::isnan (top)) ? 0.0 : top;
    }

    bool isMarkerOrTempoTrack (const Track& t) noexcept
    {
        auto k = t.getKind();
        return k == Track::markerTrackKind || k == Track::barsBeatsMarkerTrackKind
                || k == Track::timecodeMarkerTrackKind || k == Track::tempoTrackKind;
    }
}

//==============================================================================
juce::Array<double> EditViewState::getTrackTopPositions()
{
    auto tracks = collectAllTracks (edit);

    // Runs at most twice. Once "tracktop" has been put back at 0, the condition for another pass
    // can no longer hold.
    for (;;)
    {
        juce::Array<double> result;
        auto y = trackTop.get();

        for (auto* t : tracks)
        {
            // Added before the visibility test, so that result[i] belongs to track i even when it
            // is hidden. A hidden track therefore has the same top as the track after it.
            result.add (y);

            if (trackManager->isTrackShown (*t))
                y += t->getHeight();
        }

        // With this extra entry the result has one element more than there are tracks, and
        // trackPositionToY can use the position "number of tracks" as the list's bottom.
        result.add (y);

        // The whole list has scrolled away above the view (or the top below it): start again at 0.
        if ((trackTop.get() > 0.0 || y < 0.0) && trackTop.get() != 0.0)
        {
            trackTop = 0.0;
            continue;
        }

        return result;
    }
}

double EditViewState::trackPositionToY (double position)
{
    // Written as a negation so that NaN also takes this exit. Position 0 is simply "tracktop",
    // read without the reset that getTrackTopPositions may do.
    if (! (position > 0.0))
        return trackTop.get();

    auto positions = getTrackTopPositions();
    // Positions beyond the last track are held at the last entry, the list's bottom.
    auto i = (int) juce::jmin ((double) positions.size() - 1, std::floor (position));
    auto a = positions[i];
    auto b = positions[i + 1];      // 0 past the end

    // With tops 0, 100 and 150, position 1.5 gives i = 1 and 100 + 0.5 * 50 = 125. For a hidden
    // track a equals b, and for the bottom entry b is 0, so both return a without interpolating.
    return a < b ? a + (position - i) * (b - a) : a;
}

double EditViewState::yToTrackPosition (int y)
{
    auto tracks = collectAllTracks (edit);
    auto y0 = trackTop.get();

    for (int i = 0; i < tracks.size(); ++i)
    {
        auto& t = *tracks.getUnchecked (i);

        if (! trackManager->isTrackShown (t))
            continue;

        auto h = t.getHeight();

        // The half pixel measures from the middle of the pixel row: row 0 of a 100 pixel track
        // with index 2 gives 2.005. The half-open test gives a shared boundary to the lower track.
        if (y0 <= y && y < y0 + h)
            return i + (y - y0 + 0.5) / h;

        y0 += h;
    }

    // Reached for a y above the list as well as below it, so the result alone does not tell which.
    return tracks.size();
}

double EditViewState::getTrackY (const Track& track)
{
    auto y = trackTop.get();

    for (auto* t : collectAllTracks (edit))
    {
        // Tested before the visibility check, so a hidden track also gets a y: the place where it
        // would appear.
        if (t == &track)
            return y;

        if (trackManager->isTrackShown (*t))
            y += t->getHeight();
    }

    return 0.0;
}

Track* EditViewState::getTrackAtY (int y)
{
    auto y0 = trackTop.get();

    for (auto* t : collectAllTracks (edit))
    {
        if (! trackManager->isTrackShown (*t))
            continue;

        auto h = t->getHeight();

        if (y0 <= y && y < y0 + h)
            return t;

        y0 += h;
    }

    return nullptr;
}

double EditViewState::getTrackListBottom()
{
    // getTrackTopPositions would return just "tracktop" for an empty Edit. Otherwise the call
    // below may put "tracktop" back at 0 as a side effect.
    if (edit.getTotalNumTracks() == 0)
        return 0.0;

    return getTrackTopPositions().getLast();
}

double EditViewState::getPinnedTracksHeight()
{
    double total = 0.0;

    // Track::getHeight is 15 for a frozen track and the clamped height otherwise.
    for (auto* t : collectAllTracks (edit))
        if (t->isPinnedTrack() && trackManager->isTrackShown (*t))
            total += t->getHeight();

    return total;
}

//==============================================================================
void EditViewState::moveTrackToY (int trackIndex, bool allowResize, double targetY)
{
    if (! std::isfinite (targetY))
        return;

    // An index equal to the number of tracks means the bottom of the list, which
    // scrollTracksVertically relies on. The lookup may itself reset "tracktop", so that is read
    // again afterwards.
    auto y = trackPositionToY (trackIndex);

    if (y == targetY)
        return;

    auto tracks = collectAllTracks (edit);

    // Within 10 pixels of the list's top there is too little height above the track to scale, so
    // the list scrolls even when resizing is allowed.
    if (! allowResize || y <= trackTop.get() + 10.0)
    {
        // Moves the whole list by the distance the track has to travel: with "tracktop" at -50, a
        // track at 120 and a target of 80, it becomes -90. The upper limit of 0 keeps a gap from
        // opening above the first track.
        auto v = juce::jmin (0.0, trackTop.get() + targetY - y);

        if (v <= -100000.0)
            v = 0.0;

        if (v != trackTop.get())
            trackTop = v;
    }
    else
    {
        // An index outside the list yields null here, which is treated as an unpinned target.
        auto* target = tracks[trackIndex];
        auto pinned = target != nullptr && target->isPinnedTrack();
        auto base = 0.0;

        if (! pinned)
        {
            // Scaling unpinned tracks leaves the pinned ones above them alone, so the distances
            // are measured from the top of the first unpinned track, or from 0 when that has
            // scrolled above the view.
            auto positions = getTrackTopPositions();

            for (int i = 0; i < tracks.size(); ++i)
            {
                if (! tracks.getUnchecked (i)->isPinnedTrack())
                {
                    base = juce::jmax (0.0, positions[i]);
                    break;
                }
            }
        }

        // With base 40, a track at 240 and a target of 340, the factor is 300 / 200 = 1.5.
        auto factor = (targetY - base) / (y - base);

        // Also rejects the negative, infinite or NaN factors that arise when the target lies above
        // base or y equals base.
        if (factor > 0.01 && factor < 100.0)
        {
            // The scroll offset scales with the heights; only tracks of the target's own group,
            // pinned or unpinned, are resized below.
            trackTop = limitScaledTrackTop (trackTop.get() * factor);

            for (auto* t : tracks)
                if (t->isPinnedTrack() == pinned)
                    t->setHeight (t->getHeight() * factor);
        }
    }

    // The last track's top stays at or below y 0.
    auto lastTop = trackPositionToY (tracks.size() - 1);

    // With "tracktop" at -500 and the last track's top at -60, "tracktop" becomes -440 and that
    // track starts at 0.
    if (lastTop < 0.0)
        trackTop = limitTrackTop (trackTop.get() - lastTop);
}

void EditViewState::scrollTracksVertically (double delta, int visibleHeight)
{
    if (delta == 0.0 || ! std::isfinite (delta) || isTinyView (visibleHeight))
        return;

    auto bottom = getTrackListBottom();
    // Moves the list's bottom rather than a track. In a 400 pixel view with the bottom at 600, a
    // delta of -300 asks for 300 but gets 350. A list shorter than the view stays put, because
    // moveTrackToY does not let "tracktop" exceed 0.
    moveTrackToY (edit.getTotalNumTracks(), false, juce::jmax (visibleHeight - 50.0, bottom + delta));
}

void EditViewState::scrollToShowTrack (Track* track, int visibleHeight)
{
    if (isTinyView (visibleHeight) || track == nullptr || track->isPinnedTrack())
        return;

    auto index = track->getIndexInEditTrackList();

    // getTrackY returns 0 for a track that is in no list, which looks like a real position, so
    // such a track has to be caught here.
    if (index < 0)
        return;

    auto y = getTrackY (*track);
    auto h = track->getHeight();
    // A track that would end below the 10 pixel bottom margin is aligned to it: in a 500 pixel
    // view, a 100 pixel track at 450 goes to 390.
    auto target = y + h <= visibleHeight - 10.0 ? y : (visibleHeight - 10.0) - h;
    // Applied last so that it wins for a track taller than the space: its top is shown below the
    // pinned tracks and its bottom is cut off.
    target = juce::jmax (target, getPinnedTracksHeight() + 10.0);

    // Differences of up to 2 pixels are ignored, so a track that is practically in place causes no
    // scrolling.
    if (std::abs (target - y) > 2.0)
        moveTrackToY (index, false, target);
}

void EditViewState::showTrackAndTimeRange (int firstTrack, int lastTrack, int visibleHeight, double start, double end)
{
    if (isTinyView (visibleHeight))
        return;

    auto left = viewLeft.get(), right = viewRight.get();

    // Only a range entirely outside the view scrolls it; a partly visible one leaves the time
    // range alone.
    if (start > right || end < left)
    {
        auto width = right - left;

        // A range wider than the view is shown whole, which zooms out. Otherwise the width is kept
        // and the range is aligned to the nearer edge: with 10 to 20 visible, 30 to 32 gives 22 to
        // 32.
        if (end - start > width)    setVisibleTimeRange (start, end, scrollWhenPlaying.get());
        else if (start < left)      setVisibleTimeRange (start, start + width, scrollWhenPlaying.get());
        else if (end > right)       setVisibleTimeRange (end - width, end, scrollWhenPlaying.get());
    }

    auto tracks = collectAllTracks (edit);
    double top = 0.0;

    // Adds up the shown pinned tracks that lead the list, giving the y where the scrolling area
    // begins, and stops at the first unpinned track.
    for (int k = 0; k < tracks.size(); ++k)
    {
        auto& t = *tracks.getUnchecked (k);

        if (! t.isPinnedTrack())
        {
            // The requested range ends before the first unpinned track, so scrolling has nothing
            // to bring into view.
            if (lastTrack < k)
                return;

            firstTrack = juce::jmax (firstTrack, k);
            break;
        }

        if (trackManager->isTrackShown (t))
            top += std::round (t.getHeight());
    }

    // Adding 0.99 rounds up unless the position lies in the first hundredth of a track: 3.005
    // gives 3, but 3.4 gives 4, so a track cut off at the top does not count as visible. At the
    // bottom, 7.3 gives 8 - 1 = 7, the track that the edge cuts.
    auto firstVisible = (int) (yToTrackPosition ((int) top) + 0.99);
    auto lastVisible = (int) (yToTrackPosition (visibleHeight) + 0.99) - 1;

    if (firstTrack < 0 || lastTrack < 0)
        return;

    // A range above the view is brought down to just under the pinned tracks. One at or below the
    // last visible track is brought up until the top of the track after it, which is its own
    // bottom, meets the bottom of the view.
    if (lastTrack < firstVisible)
        moveTrackToY (firstTrack, false, top);
    else if (firstTrack >= lastVisible)
        moveTrackToY (lastTrack + 1, false, visibleHeight);
}

//==============================================================================
void EditViewState::scaleAllTrackHeights (float factor)
{
    // The negated comparison also turns away NaN, which would otherwise spread into the track
    // heights.
    if (! (factor > 0.0f) || ! std::isfinite (factor))
        return;

    for (auto* t : collectAllTracks (edit))
        if (! t->isPinnedTrack())
            t->setHeight (t->getHeight() * factor);

    trackTop = limitScaledTrackTop (trackTop.get() * factor);
}

void EditViewState::fitTracksToHeight (int visibleHeight)
{
    if (isTinyView (visibleHeight))
        return;

    auto tracks = collectAllTracks (edit);
    int numShown = 0, numShownPinned = 0;

    for (auto* t : tracks)
    {
        if (trackManager->isTrackShown (*t))
        {
            ++numShown;

            if (t->isPinnedTrack())
                ++numShownPinned;
        }
    }

    // Nothing to share the height among.
    if (numShown - numShownPinned > 0)
    {
        // With a 600 pixel view, 60 pixels of pinned tracks and 5 other shown tracks, each gets
        // 108. Hidden tracks are not counted but receive the same height, so they match when shown
        // again.
        auto each = (visibleHeight - getPinnedTracksHeight()) / (numShown - numShownPinned);

        for (auto* t : tracks)
            if (! t->isPinnedTrack())
                t->setHeight (each);
    }

    // Position 0 is "tracktop" itself, so this scrolls the list back to its top.
    moveTrackToY (0, false, 0.0);
}

void EditViewState::fitTrackRangeToHeight (int firstTrack, int count, int visibleHeight)
{
    if (isTinyView (visibleHeight))
        return;

    auto tracks = collectAllTracks (edit);
    auto available = visibleHeight - getPinnedTracksHeight();
    double total = 0.0;

    for (int i = juce::jmax (0, firstTrack); i < juce::jmin (tracks.size(), firstTrack + count); ++i)
        if (trackManager->isTrackShown (*tracks.getUnchecked (i)))
            total += tracks.getUnchecked (i)->getHeight();

    if (total > 0.0)
    {
        // The factor is derived from the range but applied to every unpinned track, so proportions
        // across the Edit are kept. If the pinned tracks leave no room, the factor is not positive
        // and scaleAllTrackHeights ignores it.
        scaleAllTrackHeights ((float) (available / total));
        moveTrackToY (firstTrack, false, getPinnedTracksHeight());
    }
}

//==============================================================================
void EditViewState::expandTrack (Track& track)
{
    if (! edit.containsTrack (&track))
        return;

    auto frozen = track.isFrozen (Track::groupFreeze);
    auto current = track.getHeight();   // 15 when frozen

    // Heights of 180 and more are not remembered, so expanding a track a second time does not
    // replace its original height with the expanded one.
    if (frozen || current < largeHeight)
        rememberedTrackHeights[track.itemID] = juce::jmax (current, 10.0);

    auto shown = trackManager->isTrackShown (track);
    // The first call gives 270 and a second one 540, which toggleTrackExpansion uses to reach the
    // larger size at once. A hidden track gets 270 whatever its stored height.
    track.setHeight (shown && track.getHeight() >= expandedHeight ? doubleExpandedHeight : expandedHeight);
}

void EditViewState::restoreTrackHeight (Track& track)
{
    if (! edit.containsTrack (&track))
        return;

    // A hidden track counts as 0 high, so restoring it never scrolls the list.
    auto oldHeight = trackManager->isTrackShown (track) ? track.getHeight() : 0.0;
    auto remembered = rememberedTrackHeights.find (track.itemID);
    auto newHeight = remembered != rememberedTrackHeights.end() ? remembered->second : track.defaultHeight;

    // The old height was read before this, as the scroll below needs the difference: going from
    // 270 to 70 moves "tracktop" down by 100, half of what was lost, unless the limit of 0 stops
    // it.
    track.setHeight (newHeight);

    // Keeps the middle of a large track where it was.
    if (oldHeight >= largeHeight)
        moveTrackToY (0, false, trackTop.get() + (oldHeight - newHeight) * 0.5);
}

void EditViewState::toggleTrackExpansion (Track& track)
{
    if (! edit.containsTrack (&track))
        return;

    auto mode = (int) GlobalFunctions::getUserSetting (SettingKeys::trackExpansionMode);
    auto h = trackManager->isTrackShown (track) ? track.getHeight() : 0.0;

    if (isMarkerOrTempoTrack (track))
    {
        // Marker and tempo tracks do not take part in the expansion cycle; they are only raised to
        // their default height, never lowered.
        if (h < track.defaultHeight)
            track.setHeight (track.defaultHeight);

        return;
    }

    // Mode 0 alternates between 270 and the restored height. Mode 1 goes straight to 540 and then
    // back. Any other mode steps through 270 and 540 before restoring; the limit of 360 lies
    // between those two heights.
    if (mode == 0)
    {
        if (h < largeHeight)    expandTrack (track);
        else                    restoreTrackHeight (track);
    }
    else if (h < 360.0)
    {
        expandTrack (track);

        if (mode == 1)
            expandTrack (track);
    }
    else
    {
        restoreTrackHeight (track);
    }
}

void EditViewState::increaseTrackHeight (Track& track)
{
    if (! edit.containsTrack (&track))
        return;

    auto h = trackManager->isTrackShown (track) ? track.getHeight() : 0.0;

    // Repeated calls climb from below the default to the default, then 220, then 500. A hidden
    // track counts as 0 and so starts at the default.
    if (h > largeHeight)                track.setHeight (500.0);
    else if (h < track.defaultHeight)   track.setHeight (track.defaultHeight);
    else                                track.setHeight (220.0);
}

void EditViewState::decreaseTrackHeight (Track& track)
{
    if (! edit.containsTrack (&track))
        return;

    auto h = trackManager->isTrackShown (track) ? track.getHeight() : 0.0;

    // The way down from 500 is 180, the default height, then the minimum. A track at exactly 220
    // goes directly to the default.
    if (h > 220.0)                      track.setHeight (largeHeight);
    else if (h > track.defaultHeight)   track.setHeight (track.defaultHeight);
    else                                track.setHeight (track.minHeight);
}

//==============================================================================
SelectionManager* EditViewState::findSelectionManager() const
{
    return SelectionManager::findManagerForEdit (const_cast<EditViewState*> (this));
}

void EditViewState::setInsertPoint (Track* track, double time)
{
    if (insertPointLock > 0)
        return;

    insertPointTime = std::isfinite (time) ? juce::jmax (time, 0.0) : 0.0;
    insertAfterSelection = false;
    // Stored as an ID rather than a pointer, so a track deleted later is simply not found and
    // chooseInsertPoint falls back to another.
    insertPointTrack = track != nullptr ? track->itemID : ProjectItemID();
}

void EditViewState::chooseInsertPoint (Track::Ptr& track, double& time, bool pasting, bool ignoreSelectedTracks)
{
    track = edit.findTrackForID (insertPointTrack);

    if (track == nullptr)
        track = edit.getOrInsertAudioTrackAt (0);

    time = insertPointTime;

    auto tracks = collectAllTracks (edit);

    auto indexOf = [&tracks] (const Track* t) { return tracks.indexOf (const_cast<Track*> (t)); };

    if (auto* sm = findSelectionManager())
    {
        // The selection can hold items of other Edits, whose times and tracks mean nothing here.
        auto itemsOfThisEdit = [this, sm]
        {
            juce::Array<TrackItem*> result;

            for (auto* item : sm->getSelectedObjectsOf<TrackItem>())
                if (edit.containsTrackItem (item))
                    result.add (item);

            return result;
        };

        bool chosenFromItems = false;

        if (insertAfterSelection || pasting)
        {
            // The selected items give the end of the latest one as the time and the topmost of
            // their tracks as the track. Items on tracks at index 3 and 1 ending at 8 s and 5 s
            // give track 1 at 8 s.
            auto items = itemsOfThisEdit();
            auto latestEnd = 0.0;
            auto topIndex = tracks.size() - 1;

            for (auto* item : items)
            {
                latestEnd = juce::jmax (latestEnd, item->getEnd());

                if (auto* t = item->getTrack(); t != nullptr && indexOf (t) >= 0)
                    topIndex = juce::jmin (topIndex, indexOf (t));
            }

            if (! items.isEmpty())
            {
                time = latestEnd;
                track = tracks[topIndex];
                chosenFromItems = true;
            }
        }

        if (! ignoreSelectedTracks)
        {
            for (auto* t : tracks)
            {
                // The first selected track in visit order overrides the items' track but keeps the
                // time found so far. It returns at once, so neither the snapping nor the search
                // for an audio or folder track below applies.
                if (sm->isSelected (t))
                {
                    track = t;
                    return;
                }
            }
        }

        if (pasting && sm->getNumObjectsSelected() > 0)
        {
            Track* candidate = tracks.getLast();
            auto items = itemsOfThisEdit();

            for (int i = items.size(); --i >= 0;)
            {
                auto* item = items.getUnchecked (i);
                time = juce::jmax (time, item->getEnd());

                if (auto* t = item->getTrack())
                    if (candidate == nullptr || indexOf (candidate) > indexOf (t))
                        candidate = t;
            }

            if (! items.isEmpty())
            {
                track = candidate;
                chosenFromItems = true;
            }
        }

        // With no items to go by, the cursor replaces the stored time, while the stored track is
        // still preferred to the first audio track.
        if (! chosenFromItems)
        {
            time = juce::jmax (cursorPosition.get(), 0.0);
            track = edit.findTrackForID (insertPointTrack);

            if (track == nullptr)
                track = edit.getFirstAudioTrack();
        }
    }

    // A time equal to the cursor is left exact, so that material lands at the cursor even when
    // that is off the grid.
    if (time != cursorPosition.get())
        time = getSnappedTime (time, false);

    while (track != nullptr && dynamic_cast<AudioTrack*> (track.get()) == nullptr
             && dynamic_cast<FolderTrack*> (track.get()) == nullptr)
    {
        auto* next = track->getSiblingTrack (1, false);

        // With no further sibling the search ends and the track stays what it is, so callers can
        // receive one that is neither an audio nor a folder track.
        if (next == nullptr)
            break;

        track = next;
    }
}

void EditViewState::getInsertPointFromSelection (TrackInsertPoint& ip)
{
    if (auto* sm = findSelectionManager())
    {
        Track* lastSelected = nullptr;

        // There is no early exit, so the last selected track in visit order wins.
        for (auto* t : collectAllTracks (edit))
            if (sm->isSelected (t))
                lastSelected = t;

        if (lastSelected != nullptr)
        {
            ip = getTrackInsertPointNextTo (*lastSelected, false);
            return;
        }
    }

    ip = makeTrackInsertPoint (nullptr, edit.getTopLevelTracks().getLast());
}

//==============================================================================
void EditViewState::setMarkerMode (int mode)
{
    auto previous = markerMode.get();

    if (mode != previous)
    {
        markerMode = mode;

        // Mode 2 is not recorded, so lastMarkerMode still tells which layout was in use before it.
        if (previous != 2)
            lastMarkerMode = previous;

        auto moveMarkers = [] (MarkerTrack* from, auto&& chooseTarget)
        {
            if (from == nullptr)
                return;

            // Iterates over a copy, since moving a marker changes the track's own clip list.
            auto clips = from->getClips();

            for (int i = clips.size(); --i >= 0;)
            {
                if (auto* marker = dynamic_cast<MarkerClip*> (clips.getUnchecked (i)))
                {
                    // Holds a reference while the marker changes tracks, so that it cannot be
                    // deleted between leaving one and joining the other.
                    Clip::Ptr keepAlive (marker);

                    // The marker is told of its new track only once that has accepted it. Without
                    // a target track it stays where it was.
                    if (auto* target = chooseTarget (*marker); target != nullptr && target->addClip (marker))
                        marker->setTrack (target);
                }
            }
        };

        auto* plain = edit.findMarkerTrack (0);
        auto* barsBeats = edit.findMarkerTrack (1);
        auto* timecode = edit.findMarkerTrack (2);

        if (mode == 1)
        {
            moveMarkers (plain, [&] (MarkerClip& m) -> MarkerTrack*
            {
                return m.getSyncType() == Clip::syncAbsolute ? timecode : barsBeats;
            });
        }
        else if (mode == 0)
        {
            auto toPlain = [&] (MarkerClip&) -> MarkerTrack* { return plain; };
            moveMarkers (barsBeats, toPlain);
            moveMarkers (timecode, toPlain);
        }

        if (mode == 0 || mode == 1)
            edit.startUndoTransactionTimer();
    }

    // Runs even when the mode did not change. A lone selected marker track may not belong to the
    // new layout, so the selection moves to the plain track for mode 0, the bars-and-beats track
    // for mode 1, or nothing for other modes.
    if (auto* sm = findSelectionManager())
    {
        if (sm->getNumObjectsSelected() == 1
             && dynamic_cast<MarkerTrack*> (sm->getSelectedObject (0)) != nullptr)
        {
            sm->deselectAll();

            if (mode == 0 || mode == 1)
                if (auto* t = edit.findMarkerTrack (mode))
                    sm->selectOnly (t);
        }
    }
}

//==============================================================================
void EditViewState::pasteClipSetOntoSelectedTracks()
{
    auto* sm = findSelectionManager();

    if (sm == nullptr)
        return;

    juce::Array<Track*> tracks;

    for (auto* t : sm->getSelectedObjectsOf<ClipTrack>())
        tracks.addIfNotAlreadyThere (t);

    auto folders = sm->getSelectedObjectsOf<FolderTrack>();

    for (auto* f : folders)
        for (auto* t : f->getAllSubTracks (true))
            tracks.addIfNotAlreadyThere (t);

    for (auto* c : sm->getSelectedObjectsOf<Clip>())
    {
        if (auto* t = c->getTrack())
        {
            tracks.addIfNotAlreadyThere (t);
            // Each selected clip moves the insert point to its track, so the last one decides,
            // unless the insert point is locked.
            setInsertPoint (t, cursorPosition.get());
        }
    }

    // A selected folder without subtracks does not count as "nothing selected", so it does not
    // open a gap on every clip track.
    if (tracks.isEmpty() && folders.isEmpty())
        for (auto* t : edit.getClipTracks())
            tracks.add (t);

    // Start reversed, so that a clipboard without usable clips leaves a span that is not positive.
    // Clips from 4 to 6 s and from 10 to 13 s give 13 - 4 = 9 s.
    double lowest = wholeTimelineEnd, highest = 0.0;

    if (auto* clipboard = Clipboard::getInstance())
    {
        for (int i = 0; i < clipboard->getNumEntries(); ++i)
        {
            auto& entry = *clipboard->getEntry (i);

            if (! entry.getTagName().equalsIgnoreCase ("CLIPSET"))
                continue;

            for (auto* clip : entry.getChildWithTagNameIterator ("CLIP"))
            {
                auto start = clip->getDoubleAttribute ("start", 0.0);
                auto length = clip->getDoubleAttribute ("length", 0.0);

                // One non-finite value would spoil the limits for the whole clipboard, so such a
                // clip is left out of the measurement.
                if (std::isfinite (start) && std::isfinite (length))
                {
                    lowest = juce::jmin (lowest, start);
                    highest = juce::jmax (highest, start + length);
                }
            }
        }
    }

    auto span = highest - lowest;

    if (! (span > 0.0))
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Nothing to paste"));
        return;
    }

    auto t = cursorPosition.get();

    for (int i = tracks.size(); --i >= 0;)
    {
        auto* track = tracks.getUnchecked (i);

        // Splitting comes before the gap is inserted, so that a clip lying across the cursor is
        // cut there and only its later part has to move.
        if (auto* ct = dynamic_cast<ClipTrack*> (track))
            ct->splitAt (t);

        track->insertSpaceIntoTrack (t, span);
    }

    // Done after every gap is open, so that the pasted clips find room on each of the tracks.
    edit.paste (*this, { .noDialogs = true, .movePlayheadToEnd = true });
    edit.startUndoTransactionTimer();
}

//==============================================================================
void EditViewState::storeViewState()            { viewHistory->store(); }
void EditViewState::restorePreviousViewState()  { viewHistory->restorePrevious(); }
void EditViewState::restoreNextViewState()      { viewHistory->restoreNext(); }

} // namespace fervaline_engine
