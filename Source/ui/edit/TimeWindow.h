#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
}

//==============================================================================
/**
    The base of every component that shows a stretch of an Edit's timeline (the time bar, each
    clip lane): it keeps a copy of the visible time range, converts between seconds and x inside
    itself, and carries out the background drags that these components offer (moving the play
    cursor, dragging the view sideways and the tracks up and down, zooming around an anchor).

    It handles no mouse events itself: the owner's mouse handlers call one begin operation on
    mouse-down, the step operations on each drag and endDrag on mouse-up after beginDrag. Every
    change is written to the Edit's view state or its transport, which hold the truth; the copy
    of the range is rewritten by the owner (setVisibleRange) whenever the view's range changes,
    before it repaints, so that the conversions ask nothing of the view state.

    A zero width or an empty visible range gives no infinite or undefined value: conversions then
    answer the visible start (or 0 pixels), and the drags leave the view and the cursor alone.

    Message thread only. The view state (and its Edit) must outlive the window.
*/
class TimeWindow  : public juce::Component
{
public:
    /** Takes the visible range of the view state ("viewleft", "viewright"). */
    explicit TimeWindow (fervaline_engine::EditViewState&);
    ~TimeWindow() override;

    //==============================================================================
    /** The x of a time, rounded to the nearest pixel (halves to even). */
    int timeToX (double time) const noexcept;

    /** The time at an x (not rounded). */
    double xToTime (double x) const noexcept;

    /** The width of a duration, rounded to the nearest pixel (halves to even). */
    int durationToWidth (double duration) const noexcept;

    /** Rewrites the copy of the visible range; the owner calls it when the view's range changes. */
    void setVisibleRange (double start, double end) noexcept;

    /** Copies the view state's current range into the window (setVisibleRange with its values). */
    void updateVisibleRangeFromView();

    double getVisibleStart() const noexcept             { return visibleStart; }
    double getVisibleEnd() const noexcept               { return visibleEnd; }
    double getVisibleLength() const noexcept            { return visibleLength; }

    fervaline_engine::Edit& getEdit() const noexcept                    { return edit; }
    fervaline_engine::EditViewState& getEditViewState() const noexcept  { return editViewState; }

    //==============================================================================
    /** Starts a cursor drag at x and tells the transport that the user drags. With
        dragMovesView the drag moves the view instead of the cursor. */
    void beginDrag (int x, bool dragMovesView);

    /** Starts a view drag (scroll or zoom) around the anchor time; no transport call. */
    void beginViewDrag (int x, int y, double anchorTime);

    /** One zoom step of a view drag: moving away from the anchor zooms in, towards it out. The
        anchor time stays at its x and the time under the drag start stays under the mouse.
        Nothing within 10 pixels of the anchor, nor on the other side of it than the drag start. */
    void dragZoom (int x);

    /** One scroll step of a view drag: the view keeps its length and follows the mouse; with
        scrollTracksToo the tracks follow the mouse's vertical move on screen. */
    void dragScroll (int x, int y, bool scrollTracksToo, int trackAreaHeight);

    /** One step of a cursor drag: the play position (or the view) follows the mouse. With
        snapToClips the cursor lands on the nearest clip time within 50 pixels, else on the grid. */
    void setCursorFromMouse (int x, bool snapToClips);

    /** Ends a cursor drag: the transport leaves its dragging state, then takes the last position. */
    void endDrag (int x, bool snapToClips);

    /** The auto-scroll of a drag inside the window: when x lies less than margin pixels inside
        the left or right edge (or beyond it), the view scrolls by the time between x and that
        margin. True when it scrolled; nothing while the width or the range is empty. */
    bool scrollTimeIfNearEdge (int x, int margin);

    /** The clip time (start, points of interest, end) of any clip nearest to t when it lies
        fewer than 50 pixels away (of equally near ones the first met, tracks and clips in order),
        else t snapped as the view snaps. */
    double snapToNearestClipTime (double t);

    /** True from a begin operation until endDrag (a view drag stays set until the next begin). */
    bool isDragInProgress() const noexcept              { return isDragging; }

protected:
    //==============================================================================
    fervaline_engine::Edit& edit;
    fervaline_engine::EditViewState& editViewState;

    double visibleStart = 0.0, visibleEnd = 0.0, visibleLength = 0.0;

    int dragStartX = 0, dragStartY = 0;
    int lastDragX = 0, lastDragY = 0;
    juce::Point<int> lastScreenPosition;
    int anchorX = 0;
    double timeAtDragStartX = 0.0;
    double anchorTime = 0.0;
    double viewStartAtDragStart = 0.0;
    double viewLengthAtDragStart = 0.0;
    bool dragMovesView = false;
    bool isDragging = false;

private:
    //==============================================================================
    /** Seconds per pixel of the copied range, or 0 while the width or the range is empty. */
    double getSecondsPerPixel() const noexcept;

    void noteViewAtDragStart();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeWindow)
};
