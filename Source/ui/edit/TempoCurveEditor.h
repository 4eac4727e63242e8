#pragma once

#include <fervaline_engine/utilities/fervaline_CurveEditor.h>

#include <functional>
#include <map>

namespace fervaline_engine
{
    class TempoSequence;
    class TempoSetting;
}

//==============================================================================
/**
    The curve editor over the lane of the tempo track: its points are the Edit's tempo changes
    (time of the start beat, bpm, ramp curvature); a selected point is the TempoSetting itself,
    and the tempo sequence stands for the whole curve.

    Editing tempo moves everything after the edit, so a drag does not write to the sequence: it
    keeps the touched points in a drag cache and writes them back, on whole beats, at drag end
    and before anything that adds, removes or hands out a point. The tempo point panel's curve
    tools work the same way through the preview mode: values go to a preview map, and
    endPreviewMode writes them as one undo step.

    Made by the tempo track's lane. Message thread only.
*/
class TempoCurveEditor  : public fervaline_engine::CurveEditor
{
public:
    TempoCurveEditor (fervaline_engine::EditViewState&, fervaline_engine::Track&, fervaline_engine::SelectionManager&);
    ~TempoCurveEditor() override;

    static constexpr float minBpm = 20.0f, maxBpm = 300.0f;
    static constexpr double latestTime = 172800.0;

    fervaline_engine::TempoSequence& getTempoSequence() const noexcept  { return sequence; }

    //==============================================================================
    /** Writers of one point: the drag cache while dragging, else the tempo change. The time
        goes to the nearest whole beat, never before the point before it nor after the one after
        it (48 hours for the last); the first point stays at 0. */
    void setPointBpm (int index, float bpm);
    void setPointTime (int index, double time);

    /** Add to (or multiply) the bpm of the points whose time lies in [start, end); nothing for
        a delta of 0 (a factor of 1). In preview mode the results go to the preview map. */
    void offsetPointValues (float delta, double start, double end);
    void scalePointValues (float factor, double start, double end);

    /** In preview mode, values change in a preview map (20 .. 300 bpm), which the points show,
        and not yet in the tempo changes. */
    void startPreviewMode();
    void clearPreviewValues();

    /** Writes the previewed values into the tempo changes as one undo step and leaves the mode. */
    void endPreviewMode();
    bool isInPreviewMode() const noexcept                   { return previewing; }

    /** Writes the drag cache back, each point on its nearest whole beat. */
    void flushDragCache();
    bool hasCachedPoints() const noexcept                   { return ! dragCache.empty(); }

    //==============================================================================
    fervaline_engine::Track* getTrack() override            { return &track; }
    float getValueAt (double time) override;
    double getPointTime (int index) override;
    float getPointValue (int index) override;
    float getPointCurve (int index) override;
    void removePoint (int index) override;
    int addPoint (double time, float value, float curve) override;
    int getNumPoints() override;
    CurvePoint getBezierPoint (int index) override;
    CurvePoint getBezierHandle (int index) override;
    int nextIndexAfter (double time) override;
    void getBezierEnds (int index, double& startTime, float& startValue, double& endTime, float& endValue) override;
    int movePoint (int index, double time, float value, bool removeInterveningPoints) override;
    void setValueWithoutPoints (float) override             {}
    fervaline_engine::CurveEditorPoint* createPoint (int index) override;
    void setPointCurve (int index, float curve) override;
    juce::String getCurveName() override;
    int getLabelRightEdge() override                        { return getWidth(); }
    fervaline_engine::Selectable* getCurveSelectable() override;
    bool hasCurve() override                                { return true; }
    void updateFromModel() override;
    juce::Colour getCurrentLineColour() override;
    juce::Colour getLineColour() override;
    juce::Colour getSelectedLineColour() override;
    juce::Colour getPointFillColour() override;
    juce::Colour getLabelBackgroundColour() override;
    juce::Colour getPointOutlineColour() override;
    void showBubbleForPointUnderMouse() override;
    void hideBubble() override;
    void curveDragStarted() override;
    void curveDragEnded() override;
    double getDragStartTime (int index) override;
    float getDragStartValue (int index) override;

    juce::String getTooltip() override;

private:
    //==============================================================================
    /** A point touched by the drag: its uncommitted values and where it stood at drag start. */
    struct CachedPoint
    {
        double time = 0.0;
        float bpm = 120.0f, curve = 0.0f;
        double startTime = 0.0;
        float startBpm = 120.0f;
    };

    fervaline_engine::Track& track;
    fervaline_engine::TempoSequence& sequence;
    bool dragCacheActive = false, previewing = false;
    std::map<int, CachedPoint> dragCache;
    std::map<int, float> previewValues;

    fervaline_engine::TempoSetting* getSetting (int index) const;
    CachedPoint& cachePoint (int index);
    double modelTime (int index) const;
    int nearestBeat (double time) const;
    Segment segmentAt (int index);
    void writePoint (int index, int beat, double bpm, float curve);
    void applyToPointsIn (double start, double end, const std::function<float (float)>&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoCurveEditor)
};
