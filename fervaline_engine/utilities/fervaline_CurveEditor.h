#pragma once

// The engine's precompiled header has no window modules: this editor is a component.
#include <juce_gui_basics/juce_gui_basics.h>

#include "fervaline_CurveEditorPoint.h"
#include "../selection/fervaline_SelectableListener.h"

namespace fervaline_engine
{

class Edit;
class EditViewState;
class SelectionManager;
class Track;

//==============================================================================
/**
    The editor of a breakpoint curve drawn over a clip lane or a clip: a transparent component
    that draws the curve, its points and one handle per segment, and turns mouse gestures into
    point, segment and curvature edits. It knows nothing of what the curve means: every read and
    write goes through the virtual operations below, which a subclass answers from its model
    (automation, tempo, clip effects).

    A curve is an ordered list of points (time in seconds, value, curvature -1..1); the
    curvature of a point shapes the segment to the next one. The host sets viewStartTime and
    viewEndTime before painting, and calls updateFromModel when the curve source may have changed.

    Hover and hit scans start at the point before the view (nextIndexAfter), not at index 0, so
    a mouse move costs what the points in view cost. A view of no length, or a component too low
    to hold a value range, maps nothing and hits nothing.

    Message thread only.
*/
class CurveEditor  : public juce::Component,
                     public SelectableListener,
                     public juce::ChangeListener,
                     public juce::TooltipClient,
                     private juce::Timer
{
public:
    CurveEditor (EditViewState&, SelectionManager&);
    ~CurveEditor() override;

    /** A point of the curve, or of the geometry between two of them. */
    struct CurvePoint
    {
        double time = 0.0;
        float value = 0.0f;
    };

    //==============================================================================
    // What a subclass answers from its model, in this order.

    virtual Track* getTrack()                               { return nullptr; }
    virtual float getValueAt (double time) = 0;
    virtual double getPointTime (int index) = 0;
    virtual float getPointValue (int index) = 0;

    /** Curvature of the segment that starts at the point. */
    virtual float getPointCurve (int index) = 0;
    virtual void removePoint (int index) = 0;

    /** The index of the new point; negative when none was added. */
    virtual int addPoint (double time, float value, float curve) = 0;
    virtual int getNumPoints() = 0;

    /** Where the handle of the segment starting at the point lies on the curve. */
    virtual CurvePoint getBezierPoint (int index) = 0;

    /** The control point of that segment. */
    virtual CurvePoint getBezierHandle (int index) = 0;

    /** The first index whose time is not before the time; the count when none. */
    virtual int nextIndexAfter (double time) = 0;

    /** The ends of the curved part of a segment whose curvature is beyond ±0.5. */
    virtual void getBezierEnds (int index, double& startTime, float& startValue, double& endTime, float& endValue) = 0;

    /** Moves a point and answers its index afterwards; with the flag, points passed are removed. */
    virtual int movePoint (int index, double time, float value, bool removeInterveningPoints) = 0;
    virtual void setValueWithoutPoints (float value) = 0;
    virtual CurveEditorPoint* createPoint (int index) = 0;
    virtual void setPointCurve (int index, float curve) = 0;
    virtual juce::String getCurveName() = 0;

    /** The x that the name label keeps clear of. */
    virtual int getLabelRightEdge() = 0;

    /** What stands for the whole curve; null means there is nothing to edit, and the mouse
        handlers do nothing. */
    virtual Selectable* getCurveSelectable() = 0;
    virtual bool hasCurve() = 0;
    virtual void updateFromModel() = 0;
    virtual juce::Colour getCurrentLineColour() = 0;
    virtual juce::Colour getLineColour() = 0;
    virtual juce::Colour getSelectedLineColour() = 0;
    virtual juce::Colour getPointFillColour() = 0;
    virtual juce::Colour getLabelBackgroundColour() = 0;
    virtual juce::Colour getPointOutlineColour() = 0;

    /** The mouse rested 200 ms; the point or handle under it may show its value. */
    virtual void showBubbleForPointUnderMouse() = 0;
    virtual void hideBubble() = 0;

    /** Called instead of the editor's own undo transactions when managesDragUndo is false. */
    virtual void curveDragStarted()                         {}
    virtual void curveDragEnded()                           {}

    /** Where a point stood when the drag began. An editor that undoes each drag step first
        (managesDragUndo) answers the point's own position; one that caches its drag answers
        the position it kept, so that the moves of one drag never add up. */
    virtual double getDragStartTime (int index)             { return getPointTime (index); }
    virtual float getDragStartValue (int index)             { return getPointValue (index); }

    //==============================================================================
    /** The curve geometry of one segment from a (curvature c) to b. */
    struct Segment
    {
        CurvePoint a, b;
        float curve = 0.0f;
    };

    /** The control point for a handle position g (-1 .. 1): (tb, va) at 1, (ta, vb) at -1. */
    static CurvePoint bezierHandleFor (const Segment&, float g);

    /** The ends of the curved part when |c| > 0.5 (the points themselves otherwise). */
    static void bezierEndsFor (const Segment&, double& startTime, float& startValue, double& endTime, float& endValue);

    /** The value at time x of the quadratic from (x0, y0) through (hx, hy) to (x2, y2). */
    static float bezierValueAt (double x0, float y0, double hx, float hy, double x2, float y2, double x);

    /** Where a segment's handle lies on the curve, given its control point. */
    static CurvePoint bezierPointFor (const Segment&, CurvePoint handle);

    /** The value of a segment at a time, by its curvature, given its control point. */
    static float segmentValueAt (const Segment&, CurvePoint handle, double time);

    //==============================================================================
    /** Maps through the view range and the value range; a view of no length or a component too
        low for a value range gives the left edge or the bottom value. */
    int timeToX (double time) const;
    double timeToXUnrounded (double time) const;
    double xToTime (double x) const;
    float valueToY (float value) const;
    float yToValue (double y) const;

    void updateHover (int x, int y);
    void updateLineThickness();

    /** Adds the point's object to the selection; nothing for an index outside the curve or a
        point already selected. */
    void selectPoint (int index, bool addToSelection);
    CurveEditorPoint* findSelectedPoint (int index) const;
    bool isPointSelected (int index) const;
    bool hasSelectedPoints() const;

    /** The segment from point i to i + 1, from the subclass's answers. */
    Segment getSegment (int index);

    /** The value at a time by the points' curvatures: flat before the first point and after
        the last; a subclass without a model of its own answers getValueAt with it. */
    float getValueAtByCurvature (double time);

    //==============================================================================
    /** Over the selected points of a selection (they all come from one editor when the point
        panels use them): the times of the lowest and the highest selected index; empty when no
        point is selected. */
    static juce::Range<double> getSelectedPointsRange (SelectionManager&);
    static bool areSelectedPointsInOneEditor (SelectionManager&);
    static bool areSelectedPointsContiguous (SelectionManager&);

    //==============================================================================
    int getPointUnderMouse() const noexcept                 { return pointUnderMouse; }
    int getPointBeingDragged() const noexcept               { return pointBeingDragged; }
    int getCurveUnderMouse() const noexcept                 { return curveUnderMouse; }
    int getLineUnderMouse() const noexcept                  { return lineUnderMouse; }
    bool isDragging() const noexcept                        { return dragging; }
    bool isCurveSelected() const noexcept                   { return curveSelected; }
    float getLineThickness() const noexcept                 { return lineThickness; }
    EditViewState& getEditViewState() const noexcept        { return viewState; }
    SelectionManager& getSelectionManager() const noexcept  { return selectionManager; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectableObjectChanged (Selectable*) override;
    void selectableObjectAboutToBeDeleted (Selectable*) override;

    //==============================================================================
    Edit* edit = nullptr;
    juce::UndoManager* undoManager = nullptr;
    float valueMin = 0.0f, valueRange = 1.0f;
    double viewStartTime = 0.0, viewEndTime = 0.0;
    bool managesDragUndo = true;
    float defaultCurve = 0.0f;

    static constexpr int hoverTimeMs = 200;
    static constexpr int mergeDistance = 7;
    static constexpr float pixelsPerCurvature = 75.0f;

protected:
    //==============================================================================
    EditViewState& viewState;
    SelectionManager& selectionManager;

    int pointUnderMouse = -1, pointBeingDragged = -1, curveUnderMouse = -1, lineUnderMouse = -1;
    bool dragging = false, moveAllPoints = false, curveSelected = false;
    double mouseDownTime = 0.0;
    float mouseDownValue = 0.0f, dragStartCurve = 0.0f, dragStartValue1 = 0.0f, dragStartValue2 = 0.0f;
    float lineThickness = 1.0f;

    /** The first point whose segment can reach into the view. */
    int firstIndexInView();

private:
    //==============================================================================
    bool hoverShown = false;

    bool isPointHit (int index, int mx, int y);
    bool isHandleHit (int index, int mx, int y);
    double snappedTimeAt (double x, bool ctrlDown);
    /** Removes the point under the mouse, else adds one on the curve under it (8 pixels or less
        away), each in an undo step of its own. */
    void addOrRemovePointAt (const juce::MouseEvent&);
    void startDrag (const juce::MouseEvent&);
    void dragPoint (const juce::MouseEvent&);
    void dragWholeCurve (float dv);
    void mergeDraggedPoint();
    void markSelectedPointsChanged();
    void timerCallback() override;
    void interruptHover();

    JUCE_DECLARE_WEAK_REFERENCEABLE (CurveEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};

} // namespace fervaline_engine
