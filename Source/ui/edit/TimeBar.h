#pragma once

#include "TimeWindow.h"

#include <fervaline_engine/model/tempo/fervaline_SnapGrid.h>

#include <array>
#include <functional>

//==============================================================================
/**
    The time ruler over the clip lanes. Its visible range and width define the x-to-time mapping
    of the whole edit window (the track stack converts through it).

    It paints the grid of the visible range with labels in the Edit's time format, the Edit's
    master fade curves and, in marker mode 2, the markers as numbered flags. A press picks one
    mode for its whole gesture: a double-click drag marks a region, a press near the play cursor
    (or with Shift, Alt or timeline scrubbing on) drags the cursor and zooms when the mouse leaves
    the bar vertically, any other press drags the view (Alt or the right button zoom). A left
    click that did not move puts the cursor there; a right click that did not move opens the
    time-format menu.

    The frame (StripWindow) keeps the visible range current. Message thread only.
*/
class TimeBar  : public TimeWindow,
                 public juce::TooltipClient
{
public:
    explicit TimeBar (fervaline_engine::EditViewState&);
    ~TimeBar() override;

    //==============================================================================
    /** True when x lies less than 20 pixels from the cursor's x, Shift or Alt is held, or
        timeline scrubbing is on. */
    bool canDragCursor (int x, juce::ModifierKeys) const;

    /** Marks the region from the double-click's time to t and keeps t on screen. */
    void setMarksFromDrag (double t);

    /** Shows the time-format menu (with its timecode and zoom entries); a right click that did
        not move calls it. The Edit tab sets it. */
    std::function<void()> showTimecodeMenu;

    const juce::Font& getLabelFont() const noexcept         { return labelFont; }
    int getLabelWidth() const noexcept                      { return labelWidth; }

    /** The lowest importance the last paint labelled (4 when ticks stood too close below it). */
    int getLastLabelLevel() const noexcept                  { return lastLabelLevel; }

    /** The last paint's labels: how many, and the smallest step between two right of x 0
        (65535 for fewer than two). */
    int getNumLabelsLastPainted() const noexcept            { return numLabelsLastPainted; }
    int getClosestLabelStepLastPainted() const noexcept     { return closestLabelStep; }

    /** How many marker flags the last paint drew. */
    int getNumMarkersLastPainted() const noexcept           { return numMarkersLastPainted; }

    static constexpr int cursorGrabDistance = 20;

    //==============================================================================
    /** The first pass's record of how close the ticks of each importance (and above) stand:
        the smallest gap between neighbours counted at each of the lowest eight importances. */
    class TickGaps
    {
    public:
        TickGaps() noexcept;

        /** Counts a tick at x; ticks of importance 8 or more are left out. */
        void add (int x, int importance) noexcept;

        /** The first of the importances 0 .. 3 whose ticks stand more than labelWidth apart,
            else 4. */
        int getLabelLevel (int labelWidth) const noexcept;

        int getMinimumGap (int importance) const noexcept   { return minGap[(size_t) juce::jlimit (0, numSlots - 1, importance)]; }

        static constexpr int numSlots = 16, numCounted = 8;

    private:
        std::array<int, numSlots> lastX, minGap;
    };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;

private:
    //==============================================================================
    juce::Font labelFont;
    int labelWidth = 0;
    bool isDraggingCursor = false;
    bool isMouseNearCursor = false;
    bool zoomWhileScrubbing = false;
    bool isDraggingMarks = false;
    double viewLengthAtPress = 0.0;
    double markAnchorTime = 0.0;

    int lastLabelLevel = 0, numMarkersLastPainted = 0, numLabelsLastPainted = 0, closestLabelStep = 65535;

    /** One rectangle list per importance, kept between paints so that they keep their storage. */
    static constexpr int numImportances = 20;
    std::array<juce::RectangleList<float>, numImportances> tickRectangles;

    /** The first pass's ticks inside the clip, which the label pass takes up again (it starts
        no further left than the first). */
    struct Tick
    {
        int x, importance;
        double time;
        fervaline_engine::SnapGrid grid;
    };

    juce::Array<Tick> ticksInClip;

    juce::Colour getTextColour() const;
    static int getTickHeight (int importance, int height) noexcept;

    void paintFades (juce::Graphics&, juce::Rectangle<int> clip);
    void paintFadeCurve (juce::Graphics&, int curveType, float xFrom, float xTo, bool fadeIn);
    int paintTicks (juce::Graphics&, juce::Rectangle<int> clip, fervaline_engine::SnapGrid baseGrid);
    void paintLabels (juce::Graphics&, int labelLevel);
    void paintMarkers (juce::Graphics&);

    fervaline_engine::SnapGrid getBaseGrid() const;
    bool isScrubbing() const;
    void zoomAroundCursorWhileScrubbing (int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeBar)
};
