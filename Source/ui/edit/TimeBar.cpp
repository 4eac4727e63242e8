/*
 * Paints a time ruler in layers (fades, grid ticks, labels, marker flags) and turns mouse gestures
 * on it into cursor moves, mark ranges, scrolling and zooming. paintTicks must run before
 * paintLabels: it collects ticksInClip and works out from the tick gaps which level is sparse
 * enough for text. For the mouse, mouseDown picks the gesture and stores it in isDraggingCursor
 * and isDraggingMarks, which mouseDrag and mouseUp then obey. The mark anchor, the view length and
 * the scrub zoom choice are taken at the press, so each drag step is worked out from the start of
 * the gesture and errors don't add up.
 */
#include "TimeBar.h"
#include "CurrentQuantiseLevelComp.h"
#include "DragStepYield.h"
#include "StripWindow.h"
#include "TrackComponentHolder.h"
#include "../ColourVariables.h"
#include "../LookAndFeelInstances.h"
#include "../RenderingHelpers.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGridIterator.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    /** Ticks this far past the clip still count for the gap bookkeeping. */
    constexpr int tickOverrunPixels = 200;

    /** No grid, however bad the tempo or the range, walks further than this in one paint. */
    constexpr int maxTicksPerPass = 100000;

    constexpr int snapBoxShowTimeMs = 5000;

    StripWindow* getParentStripWindow (juce::Component& c)
    {
        return dynamic_cast<StripWindow*> (c.getParentComponent());
    }
}

//==============================================================================
TimeBar::TickGaps::TickGaps() noexcept
{
    // A lastX of 0 stands for no tick yet, and a minGap of 65535 for no gap measured. A level with
    // fewer than two usable ticks therefore counts as wide enough for labels.
    lastX.fill (0);
    minGap.fill (65535);
}

void TimeBar::TickGaps::add (int x, int importance) noexcept
{
    if (importance < 0 || importance >= numCounted)
        return;

    // A tick also belongs to every less important level, since labels at level k are drawn for
    // ticks of k and above. Ticks at 10 (importance 2), 30 (0), 50 (0) and 110 (2) give smallest
    // gaps of 20, 100 and 100 for levels 0, 1 and 2.
    for (int k = 0; k <= importance; ++k)
    {
        auto& last = lastX[(size_t) k];

        if (last > 0)
            minGap[(size_t) k] = juce::jmin (minGap[(size_t) k], x - last);

        last = x;
    }
}

int TimeBar::TickGaps::getLabelLevel (int width) const noexcept
{
    // Takes the lowest level whose narrowest gap is strictly wider than a label: with gaps of 20,
    // 100 and 100 and a width of 70 that is level 1. Level 4 is the fallback when levels 0 to 3
    // are all too dense.
    for (int k = 0; k < 4; ++k)
        if (minGap[(size_t) k] > width)
            return k;

    return 4;
}

//==============================================================================
TimeBar::TimeBar (EditViewState& v)  : TimeWindow (v)
{
    // Holds because paint fills the whole background before any early return.
    setOpaque (true);
}

TimeBar::~TimeBar() = default;

//==============================================================================
void TimeBar::resized()
{
    auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();
    // A bar 30 high gets a label height of 15, or 19.5 with the built-in typeface; 20 is the most.
    // labelWidth, measured below from this font, sets both the label spacing and how far left of
    // the bar ticks are collected.
    const auto factor = instances != nullptr && instances->isUsingBuiltInTypeface() ? 1.3f : 1.0f;
    const auto height = juce::jlimit (0.1f, 10000.0f, juce::jmin (20.0f, 0.5f * (float) getHeight() * factor));

    labelFont = juce::Font (height).withHorizontalScale (0.85f);
    labelWidth = (int) std::ceil (labelFont.getStringWidthFloat ("00:00:00.000"));
}

void TimeBar::lookAndFeelChanged()
{
    resized();
}

juce::Colour TimeBar::getTextColour() const
{
    return contrastingTextColour (containerBackground, 1.0f);
}

int TimeBar::getTickHeight (int importance, int height) noexcept
{
    // In a bar 30 high, importance 0 gives 5 pixels and 3 gives 11; the cap of half the height,
    // here 15, leaves room for the label above the tick.
    return juce::jmin (2 * importance + 5, height / 2);
}

SnapGrid TimeBar::getBaseGrid() const
{
    const auto format = edit.getTimecodeFormat();
    auto* tempo = edit.getTempoSequence().getTempoAt (visibleStart);

    // Guards the division by the width below. Written as a negated comparison, the length test
    // also catches a NaN.
    if (tempo == nullptr || getWidth() <= 0 || ! (visibleLength > 0.0))
        return { format, SnapGrid::getHighestSnapLevel (format) };

    // The bar's own mapping: the view's time per pixel may belong to a window of another width.
    return SnapGrid::chooseSnapLevel (format, visibleLength / getWidth(), *tempo);
}

//==============================================================================
void TimeBar::paint (juce::Graphics& g)
{
    DirectPixelFills (g).fillAll (containerBackground);
    numMarkersLastPainted = numLabelsLastPainted = 0;
    closestLabelStep = 65535;

    if (getWidth() <= 0 || ! (visibleLength > 0.0))
        return;

    const auto clip = g.getClipBounds();
    paintFades (g, clip);

    const auto baseGrid = getBaseGrid();
    lastLabelLevel = paintTicks (g, clip, baseGrid);
    paintLabels (g, lastLabelLevel);

    if (editViewState.isMarkerModeTwo())
        paintMarkers (g);
}

void TimeBar::paintFades (juce::Graphics& g, juce::Rectangle<int> clip)
{
    g.setColour (containerBackground.overlaidWith (contrastingTextColour (containerBackground, 0.5f)));

    const auto fadeIn = edit.masterFadeIn.get();

    if (fadeIn > 0.0)
    {
        const auto x0 = timeToX (0.0), x1 = timeToX (fadeIn);

        if (x1 > clip.getX() - 4)
            paintFadeCurve (g, edit.masterFadeInType.get(), (float) x0, (float) x1, true);
    }

    const auto fadeOut = edit.masterFadeOut.get();

    if (fadeOut > 0.0)
    {
        const auto length = edit.getLength();
        // The fade-out runs backwards, as paintFadeCurve wants the silent end first: with a length
        // of 60 and a fade of 5, xe is at 60 and xs at 55.
        const auto xe = timeToX (length), xs = timeToX (length - fadeOut);

        if (xs < clip.getRight() + 4)
            paintFadeCurve (g, edit.masterFadeOutType.get(), (float) xe, (float) xs, false);
    }
}

void TimeBar::paintFadeCurve (juce::Graphics& g, int curveType, float xFrom, float xTo, bool fadeIn)
{
    // From the silent end (xFrom, at the bottom) to the full end (xTo, at the top).
    const auto h = (float) getHeight();
    const auto bottom = h - 2.0f;

    if (curveType == linearFade)
    {
        g.drawLine (xFrom, bottom, xTo, 0.0f, 1.5f);
        return;
    }

    const auto span = std::abs (xTo - xFrom);
    // Steps are 4% of the span but at least 3 pixels: 200 pixels give steps of 8, 50 give steps of
    // 3. With an empty span the loop doesn't run, so d / span never divides by zero.
    const auto step = juce::jmax (3.0f, 0.04f * span);
    juce::Path p;
    p.startNewSubPath (xFrom, h);

    for (float d = 0.0f; d < span; d += step)
    {
        const auto x = fadeIn ? xFrom + d : xFrom - d;
        const auto gain = getFadeCurveGain (curveType, d / span);
        p.lineTo (x, bottom - gain * bottom);
    }

    p.lineTo (xTo, 0.0f);
    g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

int TimeBar::paintTicks (juce::Graphics& g, juce::Rectangle<int> clip, SnapGrid baseGrid)
{
    const auto h = getHeight();
    const auto right = clip.getRight();

    for (auto& list : tickRectangles)
        list.clear();

    ticksInClip.clearQuick();
    // Label text runs to the right from its tick, so a tick up to a label's width left of the clip
    // can still have text inside it.
    const auto labelsFrom = clip.getX() - labelWidth - 1;

    TickGaps gaps;
    // Starts from the bar's left edge and not the clip's, so the gaps measured don't depend on
    // where the clip begins.
    SnapGridIterator ticks (edit.getTempoSequence(), baseGrid, xToTime (-1.0 - labelWidth));

    for (int n = 0; n < maxTicksPerPass; ++n)
    {
        const auto time = ticks.next();
        const auto x = timeToX (time);
        // Importance is how many levels the line's own grid lies above the base grid: a level 7
        // line on a level 4 base gives 3.
        const auto importance = juce::jlimit (0, numImportances - 1, ticks.getCurrentLineGrid().level - baseGrid.level);

        gaps.add (x, importance);

        if (x < right)
        {
            const auto t = getTickHeight (importance, h);
            tickRectangles[(size_t) importance].addWithoutMerging ({ (float) x - 0.5f, (float) (h - t), 1.0f, (float) t });
        }

        if (x >= labelsFrom && x <= right)
            ticksInClip.add ({ x, importance, time, ticks.getCurrentLineGrid() });
        else if (x > right + tickOverrunPixels)
        {
            break;
        }
    }

    const auto text = getTextColour();

    for (int i = 0; i < numImportances; ++i)
    {
        auto& list = tickRectangles[(size_t) i];

        if (! list.isEmpty())
        {
            g.setColour (containerBackground.overlaidWith (text.withAlpha (juce::jmin (1.0f, 0.15f * (float) i + 0.2f))));
            g.fillRectList (list);
        }
    }

    return gaps.getLabelLevel (labelWidth);
}

void TimeBar::paintLabels (juce::Graphics& g, int labelLevel)
{
    const auto h = getHeight();
    const auto text = getTextColour();
    auto& tempoSequence = edit.getTempoSequence();
    int lastLabelX = 0;

    for (auto& tick : ticksInClip)
    {
        if (tick.importance < labelLevel)
            continue;

        // As in TickGaps, 0 means no label yet, so only pairs of labels right of the bar's left
        // edge are measured.
        if (tick.x > 0 && lastLabelX > 0)
            closestLabelStep = juce::jmin (closestLabelStep, tick.x - lastLabelX);

        lastLabelX = tick.x;
        ++numLabelsLastPainted;

        const auto t = getTickHeight (tick.importance, h);
        // Draws the tick again, more strongly than paintTicks did: alpha 0.5 at the label level,
        // 0.75 one above it and 1 from two above.
        g.setColour (containerBackground.overlaidWith (text.withAlpha (juce::jmin (1.0f, 0.25f * (float) (tick.importance - labelLevel) + 0.5f))));
        g.fillRect (juce::Rectangle<float> ((float) tick.x - 0.5f, (float) (h - t), 1.0f, (float) t));

        // Less important labels are smaller: importance 5 keeps the full height, 2 gets 0.76 of it
        // and 0 gets 0.6.
        g.setFont (labelFont.withHeight (labelFont.getHeight() * juce::jmin (1.0f, 1.0f - 0.08f * (float) (5 - tick.importance))));
        g.drawSingleLineText (SnapGrid::getGridLineText (tick.grid, tempoSequence, tick.time), tick.x, h - t - 3);
    }
}

void TimeBar::paintMarkers (juce::Graphics& g)
{
    const auto w = (double) getWidth();
    const auto h = (float) getHeight();
    const juce::Font font (0.35f * h);
    const auto text = getTextColour();

    for (auto* marker : edit.getMarkerManager().getMarkers())
    {
        // Kept as a fraction of a pixel, unlike the ticks. With the view starting at 10, 20 long
        // and 800 pixels wide, a marker at 15 lands at 200. paint has already ruled out a zero
        // length.
        const auto xm = (float) ((marker->getStart() - visibleStart) * w / visibleLength);

        if (xm <= -10.0f || xm >= (float) w + 10.0f)
            continue;

        const auto number = juce::String (marker->getMarkerID());
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, number, 0.0f, 0.0f);
        const auto glyphBounds = glyphs.getBoundingBox (0, -1, true);
        const auto th = glyphBounds.getHeight(), tw = glyphBounds.getWidth();

        const auto boxWidth = juce::jmax (0.2f * h, tw);
        const auto left = xm - boxWidth / 2.0f;
        const auto right = left + boxWidth + 1.0f;
        const auto top = 0.35f * h;
        const auto bottom = top + th;
        // Markers with absolute sync get curved sides, the others straight ones; both end in a tip
        // at xm, 9 pixels below the box.
        const auto bulges = marker->getSyncType() == Clip::syncAbsolute;

        juce::Path flag;
        flag.startNewSubPath (left - 1.0f, top);
        flag.lineTo (right, top);

        if (bulges)
            flag.quadraticTo (right + 6.0f, top + th / 2.0f, right, bottom);
        else
            flag.lineTo (right, bottom);

        flag.lineTo (xm + 4.0f, bottom);
        flag.lineTo (xm, bottom + 9.0f);
        flag.lineTo (xm - 4.0f, bottom);
        flag.lineTo (left - 1.0f, bottom);

        if (bulges)
            flag.quadraticTo (left - 7.0f, top + th / 2.0f, left - 1.0f, top);

        flag.closeSubPath();
        ++numMarkersLastPainted;

        g.setColour (quantiseToPaletteColour (marker->getColour()));
        g.fillPath (flag);

        g.setColour (text);
        g.setFont (font);
        g.drawText (number, juce::roundToInt (left), juce::roundToInt (top), juce::roundToInt (boxWidth), juce::roundToInt (th),
                    juce::Justification::centred, false);
    }
}

//==============================================================================
bool TimeBar::isScrubbing() const
{
    return static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::timelineScrubbing));
}

bool TimeBar::canDragCursor (int x, juce::ModifierKeys mods) const
{
    return std::abs (x - timeToX (editViewState.cursorPosition.get())) < cursorGrabDistance
            || mods.isShiftDown() || mods.isAltDown() || isScrubbing();
}

void TimeBar::setMarksFromDrag (double t)
{
    editViewState.setMarkInAndOut (juce::jmin (markAnchorTime, t), juce::jmax (markAnchorTime, t));

    const auto start = editViewState.viewLeft.get(), end = editViewState.viewRight.get();
    const auto length = end - start;
    // Keeps the dragged mark 5% of the view away from its edges by scrolling without a change of
    // length. In a view of 0 to 100, a drag to 98 shows 3 to 103 and a drag to 2 shows -3 to 97.
    const auto margin = 0.05 * length;

    if (t + margin > end)
        editViewState.setVisibleTimeRange (t + margin - length, t + margin, true);
    else if (t - margin < start)
        editViewState.setVisibleTimeRange (t - margin, t - margin + length, true);
}

void TimeBar::zoomAroundCursorWhileScrubbing (int y)
{
    auto length = viewLengthAtPress;

    // Zooms by how far the mouse is above or below the bar; inside it d is 0 and the length at the
    // press returns. 100 pixels above doubles the length, 100 below halves it. A scrub started
    // without Shift or Alt skips this and keeps the length at the press.
    if (! isScrubbing() || zoomWhileScrubbing)
    {
        const auto d = y < 0 ? y : (y >= getHeight() ? y - getHeight() : 0);
        length = viewLengthAtPress * std::pow (2.0, -0.01 * d);
    }

    const auto start = editViewState.viewLeft.get(), end = editViewState.viewRight.get();

    if (! (end > start) || ! (length > 0.0))
        return;

    const auto c = editViewState.cursorPosition.get();
    // f is the cursor's relative place in the view, which the new range keeps. With a view of 0 to
    // 40, the cursor at 10 and a new length of 20, f is 0.25 and the view becomes 5 to 25.
    const auto f = (c - start) / (end - start);
    editViewState.setVisibleTimeRange (c - f * length, c + (1.0 - f) * length, true);
}

void TimeBar::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x, y = e.getPosition().y;
    // The anchor is the edit cursor, moved to the nearest visible time if it is out of view. jmax
    // keeps the limits in order even if visibleEnd lies before visibleStart.
    const auto anchor = juce::jlimit (visibleStart, juce::jmax (visibleStart, visibleEnd), editViewState.cursorPosition.get());
    beginViewDrag (x, y, anchor);

    if (e.getNumberOfClicks() > 1)
    {
        isDraggingCursor = false;
        isDraggingMarks = true;
        markAnchorTime = editViewState.getSnappedTime (xToTime (x), e.mods.isCtrlDown());
        return;
    }

    isDraggingMarks = false;
    // The right button never starts a cursor drag, even near the cursor or with a modifier, so it
    // stays free for zooming and the timecode menu.
    isDraggingCursor = canDragCursor (x, e.mods) && ! e.mods.isRightButtonDown();

    if (isDraggingCursor)
    {
        e.source.enableUnboundedMouseMovement (true);
        beginDrag (x, false);
        viewLengthAtPress = visibleLength;

        if (isScrubbing())
        {
            // Fixed at the press, so letting go of Shift or Alt during the scrub doesn't change
            // the mode. Without scrubbing the value isn't read, as the zoom is then always on.
            zoomWhileScrubbing = e.mods.isShiftDown() || e.mods.isAltDown();
            setCursorFromMouse (x, e.mods.isCtrlDown());
        }
    }
    else
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void TimeBar::mouseDrag (const juce::MouseEvent& e)
{
    yieldAfterDragStep();

    const auto x = e.getPosition().x, y = e.getPosition().y;

    if (isDraggingMarks)
    {
        setMarksFromDrag (editViewState.getSnappedTime (xToTime (x), e.mods.isCtrlDown()));
    }
    else if (isDraggingCursor)
    {
        setCursorFromMouse (x, e.mods.isCtrlDown());
        // Runs after the cursor has moved, because it zooms around the cursor's new time.
        zoomAroundCursorWhileScrubbing (y);
    }
    else if (e.mods.isAltDown() || e.mods.isRightButtonDown())
    {
        // With the left button, Alt held at the press has already made this a cursor drag, so here
        // it counts only when pressed later.
        dragZoom (x);
    }
    else if (e.mods.isLeftButtonDown())
    {
        if (auto* window = getParentStripWindow (*this))
            dragScroll (x, y, false, window->getTrackStack().getHeight());
    }
}

void TimeBar::mouseUp (const juce::MouseEvent& e)
{
    if (isDraggingCursor)
    {
        endDrag (e.getPosition().x, e.mods.isCtrlDown());
    }
    else if (! isDraggingMarks && e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown()
              && ! e.mouseWasDraggedSinceMouseDown())
    {
        // A plain click away from the cursor moves it there, as a click in a lane does; only a
        // drag scrolls the view.
        beginDrag (e.getPosition().x, false);
        endDrag (e.getPosition().x, e.mods.isCtrlDown());
    }

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);

    // In a JUCE mouse-up event the modifiers still include the button just released, which is how
    // a right click is told here. A right drag has zoomed instead and opens no menu.
    if (e.mods.isRightButtonDown() && ! e.mouseWasDraggedSinceMouseDown() && showTimecodeMenu != nullptr)
        showTimecodeMenu();
}

void TimeBar::mouseEnter (const juce::MouseEvent&)
{
    if (auto* window = getParentStripWindow (*this))
        window->getSnapResolutionBox().showFor (snapBoxShowTimeMs);
}

void TimeBar::mouseExit (const juce::MouseEvent&)
{
    if (auto* window = getParentStripWindow (*this))
        window->getSnapResolutionBox().hide();
}

juce::MouseCursor TimeBar::getMouseCursor()
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();

    // The answer is worked out only while no button is down and then kept, so the pointer shape
    // doesn't flip as a drag moves to or from the cursor.
    if (! mods.isAnyMouseButtonDown())
        isMouseNearCursor = canDragCursor (getMouseXYRelative().x, mods);

    return isMouseNearCursor ? juce::MouseCursor::UpDownLeftRightResizeCursor
                             : juce::MouseCursor::DraggingHandCursor;
}

juce::String TimeBar::getTooltip()
{
    return TRANS ("Drag to move the cursor or viewport; right-button-drag to zoom") + "$timebar";
}
