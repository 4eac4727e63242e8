/*
 * Maps times to x positions over a visible time range and turns mouse drags into zooming,
 * scrolling and cursor moves. beginDrag opens a cursor drag and beginViewDrag a zoom or scroll;
 * both record where the mouse, the view and an anchor stood. The drag methods work from that
 * record and do nothing while no drag is open. Their results go to the EditViewState and the
 * transport, while the conversions read the range stored here, which setVisibleRange replaces.
 */
#include "TimeWindow.h"
#include "DragStepYield.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

namespace
{
    /** Rounds to the nearest integer, halves to even (the default rounding mode), and keeps
        what no pixel can be (not a number, far off screen) from an undefined int conversion. */
    int roundHalfEvenToPixel (double value) noexcept
    {
        if (! std::isfinite (value))
            return 0;

        // Fits a 32-bit int, whose limit is about 2.1e9.
        constexpr double farthest = 1.0e9;
        return static_cast<int> (std::nearbyint (juce::jlimit (-farthest, farthest, value)));
    }

    bool isFinite (double a, double b) noexcept
    {
        return std::isfinite (a) && std::isfinite (b);
    }

    /** A clip time farther than this from a cursor drag never wins over the grid. */
    constexpr int clipSnapDistancePixels = 50;

    /** The dead zone around the zoom anchor, on either side. */
    constexpr int zoomDeadZonePixels = 10;
}

TimeWindow::TimeWindow (fervaline_engine::EditViewState& viewState)
    : edit (viewState.edit),
      editViewState (viewState)
{
    // Gives the conversions a range from the start, before anyone sets one.
    updateVisibleRangeFromView();
}

TimeWindow::~TimeWindow() = default;

//==============================================================================
int TimeWindow::timeToX (double time) const noexcept
{
    // Written as a negated test so that a length that is not a number is caught along with zero
    // and negative ones.
    if (! (visibleLength > 0.0))
        return 0;

    // With 10 to 20 s over 1000 pixels, 12.5 s lands at 2.5 * 1000 / 10 = 250. Times outside the
    // range give an x below 0 or beyond the width.
    return roundHalfEvenToPixel ((time - visibleStart) * getWidth() / visibleLength);
}

double TimeWindow::xToTime (double x) const noexcept
{
    // Without a width there is nothing to divide by, so each x stands for the start.
    if (getWidth() <= 0)
        return visibleStart;

    return x * visibleLength / getWidth() + visibleStart;
}

int TimeWindow::durationToWidth (double duration) const noexcept
{
    if (! (visibleLength > 0.0))
        return 0;

    // Rounded on its own, so it can differ by a pixel from the distance between two timeToX
    // results.
    return roundHalfEvenToPixel (getWidth() * duration / visibleLength);
}

double TimeWindow::getSecondsPerPixel() const noexcept
{
    // 0 means that there is no usable scale; the drag methods test for it before they move
    // anything.
    return getWidth() > 0 && visibleLength > 0.0 ? visibleLength / getWidth() : 0.0;
}

void TimeWindow::setVisibleRange (double start, double end) noexcept
{
    // A range that cannot be shown leaves the last good one: every conversion stays finite.
    if (! isFinite (start, end))
        return;

    visibleStart = start;
    visibleEnd = end;
    // An empty or reversed range is stored too; timeToX and durationToWidth answer it with 0.
    visibleLength = end - start;
}

void TimeWindow::updateVisibleRangeFromView()
{
    setVisibleRange (editViewState.viewLeft.get(), editViewState.viewRight.get());
}

//==============================================================================
void TimeWindow::noteViewAtDragStart()
{
    // Read from the view state once per drag, so that each step starts from the same view and
    // keeps its length.
    viewStartAtDragStart = editViewState.viewLeft.get();
    viewLengthAtDragStart = editViewState.viewRight.get() - viewStartAtDragStart;
}

void TimeWindow::beginDrag (int x, bool shouldDragMoveView)
{
    dragStartX = x;
    isDragging = true;
    timeAtDragStartX = xToTime (x);
    noteViewAtDragStart();

    // The cursor's x, which may lie off screen.
    anchorX = timeToX (editViewState.cursorPosition.get());
    dragMovesView = shouldDragMoveView;

    // endDrag takes this back, so a drag begun here has to end there.
    edit.getTransport().setUserDragging (true);
}

// newAnchorTime is the time that keeps its x while zooming. Unlike beginDrag, this leaves the
// transport's dragging state alone. The last position starts equal to the press, so an event
// without movement does nothing.
void TimeWindow::beginViewDrag (int x, int y, double newAnchorTime)
{
    isDragging = true;
    dragStartX = lastDragX = x;
    dragStartY = lastDragY = y;
    lastScreenPosition = localPointToGlobal (juce::Point<int> (x, y));

    timeAtDragStartX = xToTime (x);
    anchorTime = newAnchorTime;
    anchorX = timeToX (newAnchorTime);
    noteViewAtDragStart();
}

void TimeWindow::dragZoom (int x)
{
    if (! isDragging || x == lastDragX)
        return;

    // The press and the mouse must lie on the same side of the anchor, beyond the dead zone. That
    // keeps x - anchorX at 11 pixels or more either way, so the division below cannot be by zero
    // and the scale cannot turn negative.
    const bool bothRightOfAnchor = x > anchorX + zoomDeadZonePixels && dragStartX > anchorX + zoomDeadZonePixels;
    const bool bothLeftOfAnchor  = x < anchorX - zoomDeadZonePixels && dragStartX < anchorX - zoomDeadZonePixels;

    if (! (bothRightOfAnchor || bothLeftOfAnchor))
        return;

    lastDragX = x;

    if (getSecondsPerPixel() > 0.0)
    {
        // Finds the scale that puts the pressed time under the mouse and leaves the anchor in
        // place. Anchor 10 s at x 100, press on 20 s at x 200, mouse now at 300: 10 s / 200 pixels
        // = 0.05, so the view starts at 20 - 300 * 0.05 = 5 s. In a width of 1000 it ends at 900 *
        // 0.05 + 10 = 55 s.
        const auto secondsPerPixel = (timeAtDragStartX - anchorTime) / (x - anchorX);
        const auto newStart = timeAtDragStartX - x * secondsPerPixel;
        const auto newEnd = (getWidth() - anchorX) * secondsPerPixel + anchorTime;

        if (isFinite (newStart, newEnd))
            editViewState.setVisibleTimeRange (newStart, newEnd, true);
    }

    yieldAfterDragStep();
}

bool TimeWindow::scrollTimeIfNearEdge (int x, int margin)
{
    const auto secondsPerPixel = getSecondsPerPixel();

    if (secondsPerPixel <= 0.0)
        return false;

    // The step grows with the distance into the margin: with a width of 1000 and a margin of 20, x
    // 5 scrolls back by 15 pixels' worth of time and x 990 forward by 10.
    if (x < margin)
        editViewState.scrollTimeBy ((x - margin) * secondsPerPixel);
    else if (x >= getWidth() - margin)
        editViewState.scrollTimeBy ((x - getWidth() + margin) * secondsPerPixel);
    else
        return false;

    return true;
}

void TimeWindow::dragScroll (int x, int y, bool scrollTracksToo, int trackAreaHeight)
{
    if (! isDragging || (x == lastDragX && y == lastDragY))
        return;

    if (x != lastDragX && getSecondsPerPixel() > 0.0)
    {
        // The pressed time follows the mouse: 100 pixels to the right at 0.1 s per pixel move the
        // start 10 s earlier than at the press.
        const auto newStart = viewStartAtDragStart + (dragStartX - x) * visibleLength / getWidth();

        if (isFinite (newStart, viewLengthAtDragStart))
            editViewState.setVisibleTimeRange (newStart, newStart + viewLengthAtDragStart, true);
    }

    // Measured on screen: scrolling the tracks moves this component under the mouse.
    const auto screenPosition = localPointToGlobal (juce::Point<int> (x, y));

    // The horizontal part is measured from the press, but this one passes on only the step since
    // the last event, so lastScreenPosition must be updated each time.
    if (scrollTracksToo && screenPosition.y != lastScreenPosition.y)
        editViewState.scrollTracksVertically (screenPosition.y - lastScreenPosition.y, trackAreaHeight);

    lastDragX = x;
    lastDragY = y;
    lastScreenPosition = screenPosition;

    yieldAfterDragStep();
}

void TimeWindow::setCursorFromMouse (int x, bool snapToClips)
{
    if (! isDragging)
        return;

    if (getSecondsPerPixel() > 0.0)
    {
        auto snap = static_cast<bool> (fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::snapCursor));
        auto& transport = edit.getTransport();

        if (dragMovesView)
        {
            const auto newStart = viewStartAtDragStart - (x - dragStartX) * visibleLength / getWidth();

            if (isFinite (newStart, viewLengthAtDragStart))
                editViewState.setVisibleTimeRange (newStart, newStart + viewLengthAtDragStart, false);

            // anchorX is where the cursor stood at the press, so the cursor keeps its place on
            // screen while the time under it changes.
            if (editViewState.scrollWhenPlaying.get())
                transport.setCurrentPosition (xToTime (anchorX), snap, false);
        }
        else
        {
            auto t = xToTime (x);

            if (snapToClips)
            {
                t = snapToNearestClipTime (t);
                // The clip search has already fallen back to the grid where no clip is near. A
                // second snap could pull a clip edge that lies off the grid away from its place.
                snap = false;
            }

            transport.setCurrentPosition (t, snap, false);
        }
    }

    yieldAfterDragStep();
}

void TimeWindow::endDrag (int x, bool snapToClips)
{
    if (! isDragging)
        return;

    // The last position lands after the transport has left its dragging state.
    edit.getTransport().setUserDragging (false);
    setCursorFromMouse (x, snapToClips);
    // Cleared last, because setCursorFromMouse returns at once when no drag is open.
    isDragging = false;
}

double TimeWindow::snapToNearestClipTime (double t)
{
    if (! std::isfinite (t))
        return t;

    // Stands for "none found"; the test against 1.0e9 below recognises it when the Edit has no
    // clip times.
    double best = 1.0e10;
    juce::Array<double> times;

    for (auto* track : edit.getClipTracks())
    {
        for (auto* clip : track->getClips())
        {
            // appendEditPoints adds to the array, so the last clip's times must go first;
            // clearQuick keeps the storage for the next clip.
            times.clearQuick();
            clip->appendEditPoints (times);

            // Strictly nearer only: of equally near times the first met wins.
            for (auto p : times)
                if (std::abs (p - t) < std::abs (t - best))
                    best = p;
        }
    }

    // The limit is in pixels, so the reach in time shrinks as the view zooms in: at 0.1 s per
    // pixel an edge 4.9 s away (49 pixels) wins, one 5 s away (50) does not.
    if (best < 1.0e9 && durationToWidth (std::abs (t - best)) < clipSnapDistancePixels)
        return best;

    return editViewState.getSnappedTime (t, false);
}
