/*
 * Presents the tempo sequence as curve points and routes each edit either straight to a
 * TempoSetting or into a map that is written later. Reads of a point look in the drag cache first,
 * then, for bpm, in the preview map, and last in the sequence. Between curveDragStarted and
 * curveDragEnded the setters fill the cache, and flushDragCache converts its times to beats and
 * writes them. Times come from beats through the sequence's sections, so direct writes are
 * followed by rebuildSections before times are read again. Both maps are keyed by point index, so
 * the cache must be flushed before indices shift.
 */
#include "TempoCurveEditor.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    const juce::String helpId ("$globaltempocurve");

    // NaN fails both comparisons in jlimit and would pass through, so it is caught first. Infinity
    // also becomes 20, not 300.
    float limitBpm (float bpm)
    {
        return std::isfinite (bpm) ? juce::jlimit (TempoCurveEditor::minBpm, TempoCurveEditor::maxBpm, bpm)
                                   : TempoCurveEditor::minBpm;
    }

    float limitCurve (float c)
    {
        return std::isfinite (c) ? juce::jlimit (-1.0f, 1.0f, c) : 0.0f;
    }
}

//==============================================================================
TempoCurveEditor::TempoCurveEditor (EditViewState& v, Track& t, SelectionManager& sm)
    : CurveEditor (v, sm), track (t), sequence (t.edit.getTempoSequence())
{
    // The undo transactions around a drag are opened by curveDragStarted and curveDragEnded below.
    managesDragUndo = false;
    defaultCurve = 1.0f;
    sequence.addChangeListener (this);
    updateFromModel();
}

TempoCurveEditor::~TempoCurveEditor()
{
    // The sequence is held by reference and must outlive the editor; without this call it would
    // keep a pointer to a deleted listener.
    sequence.removeChangeListener (this);
}

void TempoCurveEditor::updateFromModel()
{
    // The value axis is fixed at 20 to 300 bpm, a range of 280, whatever tempos the Edit holds.
    valueMin = minBpm;
    valueRange = maxBpm - minBpm;
    repaint();
}

//==============================================================================
TempoSetting* TempoCurveEditor::getSetting (int index) const
{
    return sequence.getTempo (index);
}

// The committed time, ignoring the drag cache; 0 for an index without a tempo change. It depends
// on the tempos before the point, so it shifts when one of those is written.
double TempoCurveEditor::modelTime (int index) const
{
    if (auto* s = getSetting (index))
        return sequence.beatsToTime (s->getStartBeat());

    return 0.0;
}

int TempoCurveEditor::nearestBeat (double time) const
{
    if (! std::isfinite (time))
        return 0;

    // Adding 0.5 and taking the floor rounds halves up, so beat 2.5 becomes 3. Clamping the time
    // first keeps the result within an int: 48 hours at 300 beats a minute is beat 864000.
    return juce::roundToInt (std::floor (sequence.timeToBeats (juce::jlimit (0.0, latestTime, time)) + 0.5));
}

// The first touch copies the committed values into both the current and the start fields. Later
// calls return the same entry, so the start fields keep the state before the drag while the others
// change. The reference survives further insertions, as std::map doesn't move its elements.
TempoCurveEditor::CachedPoint& TempoCurveEditor::cachePoint (int index)
{
    auto found = dragCache.find (index);

    if (found != dragCache.end())
        return found->second;

    CachedPoint p;
    p.time = p.startTime = modelTime (index);

    if (auto* s = getSetting (index))
    {
        p.bpm = p.startBpm = (float) s->getBpm();
        p.curve = s->getCurve();
    }

    return dragCache.emplace (index, p).first->second;
}

void TempoCurveEditor::writePoint (int index, int beat, double bpm, float curve)
{
    if (auto* s = getSetting (index))
    {
        // The first tempo change stays on beat 0, whatever beat the caller passes.
        s->setValues (index == 0 ? 0 : beat, true, bpm, curve);

        // The sequence rebuilds its sections later; the editor reads times through them now.
        sequence.rebuildSections();
    }
}

//==============================================================================
int TempoCurveEditor::getNumPoints()
{
    return sequence.getNumTempos();
}

double TempoCurveEditor::getPointTime (int index)
{
    auto found = dragCache.find (index);
    return found != dragCache.end() ? found->second.time : modelTime (index);
}

float TempoCurveEditor::getPointValue (int index)
{
    auto found = dragCache.find (index);

    // A dragged value wins over a previewed one, and both win over the committed bpm.
    if (found != dragCache.end())
        return found->second.bpm;

    auto preview = previewValues.find (index);

    if (preview != previewValues.end())
        return preview->second;

    if (auto* s = getSetting (index))
        return (float) s->getBpm();

    return valueMin;
}

float TempoCurveEditor::getPointCurve (int index)
{
    auto found = dragCache.find (index);

    if (found != dragCache.end())
        return found->second.curve;

    if (auto* s = getSetting (index))
        return s->getCurve();

    return 0.0f;
}

// A point the drag hasn't touched has no cache entry, so its present time is also its start time.
double TempoCurveEditor::getDragStartTime (int index)
{
    auto found = dragCache.find (index);
    return found != dragCache.end() ? found->second.startTime : getPointTime (index);
}

float TempoCurveEditor::getDragStartValue (int index)
{
    auto found = dragCache.find (index);
    return found != dragCache.end() ? found->second.startBpm : getPointValue (index);
}

//==============================================================================
void TempoCurveEditor::setPointBpm (int index, float bpm)
{
    auto* s = getSetting (index);

    if (s == nullptr)
        return;

    // The index was checked above, so the cache gets no entry for a point that doesn't exist. The
    // limits apply on both paths.
    if (dragCacheActive)
        cachePoint (index).bpm = limitBpm (bpm);
    else
        writePoint (index, s->getStartBeat(), limitBpm (bpm), s->getCurve());
}

void TempoCurveEditor::setPointCurve (int index, float c)
{
    auto* s = getSetting (index);

    if (s == nullptr)
        return;

    if (dragCacheActive)
        cachePoint (index).curve = limitCurve (c);
    else
        writePoint (index, s->getStartBeat(), s->getBpm(), limitCurve (c));
}

void TempoCurveEditor::setPointTime (int index, double t)
{
    const auto n = getNumPoints();

    if (index < 0 || index >= n)
        return;

    // The first point is held at 0, and a time that isn't finite leaves another point where it is.
    if (index == 0 || ! std::isfinite (t))
        t = index == 0 ? 0.0 : getPointTime (index);

    // Snaps to a beat first, then clamps between the neighbours, whose times may themselves come
    // from the cache. At a steady 120 bpm with the next point at 4.0 s, a time of 4.6 s is beat
    // 9.2, snaps to beat 9 at 4.5 s and is held at 4.0 s. Points can meet but not pass each other.
    const auto beat = nearestBeat (t);
    auto snapped = sequence.beatsToTime (beat);
    const auto earliest = index > 0 ? getPointTime (index - 1) : 0.0;
    const auto latest = index + 1 < n ? getPointTime (index + 1) : latestTime;

    if (snapped < earliest)
        snapped = earliest;
    else
        snapped = juce::jmin (snapped, latest);

    if (dragCacheActive)
    {
        cachePoint (index).time = snapped;
        return;
    }

    // The beat is worked out again because the clamp may have moved the time away from the one
    // found above.
    if (auto* s = getSetting (index))
        writePoint (index, nearestBeat (snapped), s->getBpm(), s->getCurve());
}

// Outside a drag the new bpm is written and the sections rebuilt before the time is snapped, so
// the beat is found with the new tempo. The index stays the same because setPointTime keeps the
// order; the last argument has no effect here.
int TempoCurveEditor::movePoint (int index, double time, float value, bool)
{
    setPointBpm (index, value);
    setPointTime (index, time);
    return index;
}

void TempoCurveEditor::flushDragCache()
{
    if (dragCache.empty())
        return;

    // Beats first, all through the sections as they are now; writing changes them.
    std::map<int, int> beats;

    for (auto& [index, p] : dragCache)
        beats[index] = nearestBeat (p.time);

    // The cache is emptied before the writes, so reads from here on see the sequence. The drag
    // flag is left alone: if a drag is still running, its next change takes a new snapshot with
    // new start values.
    auto entries = std::move (dragCache);
    dragCache.clear();

    // An index that no longer has a tempo change is skipped. The sections are rebuilt once after
    // the loop, not for each point.
    for (auto& [index, p] : entries)
        if (auto* s = getSetting (index))
            s->setValues (index == 0 ? 0 : beats[index], true, p.bpm, p.curve);

    sequence.rebuildSections();
    repaint();
}

//==============================================================================
void TempoCurveEditor::removePoint (int index)
{
    // The first tempo change can't be removed.
    if (index <= 0 || index >= getNumPoints())
        return;

    // Removal shifts the later indices, so an entry for point 3 left in the cache would be written
    // to the wrong tempo change once point 2 is gone.
    flushDragCache();
    sequence.removeTempo (index, true);
    sequence.rebuildSections();
}

// Returns the new point's index, or -1 when the time or value is unusable, the beat is taken or
// the insertion fails.
int TempoCurveEditor::addPoint (double time, float value, float c)
{
    flushDragCache();

    if (! std::isfinite (time) || ! std::isfinite (value) || time < 0.0 || time > latestTime)
        return -1;

    // A second tempo change on a beat that has one would be a point the user cannot reach.
    const auto beat = nearestBeat (time);

    // The tempo found may have started on an earlier beat, so only an equal start beat counts as
    // taken.
    if (auto* existing = sequence.getTempoAtBeat (beat))
        if (existing->getStartBeat() == beat)
            return -1;

    auto* setting = sequence.insertTempo (time, undoManager);

    if (setting == nullptr)
        return -1;

    // A new point gets a whole bpm, so 123.6 becomes 124; later moves keep fractions.
    setting->setValues (setting->getStartBeat(), true, (double) juce::roundToInt (limitBpm (value)), limitCurve (c));
    sequence.rebuildSections();
    return sequence.indexOfTempo (setting);
}

CurveEditorPoint* TempoCurveEditor::createPoint (int index)
{
    // The setting handed out must already hold the dragged values, since its user reads it and not
    // the cache.
    flushDragCache();

    // The tempo change is the point: the sequence owns it, and it leaves every selection when
    // the sequence lets it go.
    if (auto* s = getSetting (index))
    {
        s->setEditor (index, this);
        return s;
    }

    return nullptr;
}

// Gives the first point at or after the time, or the number of points if there is none. With
// points at 0, 2 and 4 s, a time of 2 gives 1 and a time of 5 gives 3.
int TempoCurveEditor::nextIndexAfter (double time)
{
    // Tempo changes never change order, also in the cache: a bisection over the points.
    int lo = 0, hi = getNumPoints();

    while (lo < hi)
    {
        const auto mid = (lo + hi) / 2;

        if (getPointTime (mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }

    return lo;
}

//==============================================================================
CurveEditor::Segment TempoCurveEditor::segmentAt (int index)
{
    // The last point has no successor, so its segment starts and ends on the point itself, which
    // lets the Bezier methods below work for it too.
    if (index + 1 >= getNumPoints())
    {
        Segment s;
        s.a = s.b = { getPointTime (index), getPointValue (index) };
        return s;
    }

    return getSegment (index);
}

CurveEditor::CurvePoint TempoCurveEditor::getBezierHandle (int index)
{
    auto s = segmentAt (index);
    return bezierHandleFor (s, s.curve);
}

CurveEditor::CurvePoint TempoCurveEditor::getBezierPoint (int index)
{
    return bezierPointFor (segmentAt (index), getBezierHandle (index));
}

void TempoCurveEditor::getBezierEnds (int index, double& startTime, float& startValue, double& endTime, float& endValue)
{
    bezierEndsFor (segmentAt (index), startTime, startValue, endTime, endValue);
}

float TempoCurveEditor::getValueAt (double time)
{
    return getValueAtByCurvature (time);
}

//==============================================================================
void TempoCurveEditor::applyToPointsIn (double start, double end, const std::function<float (float)>& change)
{
    // Direct writes are enclosed by two transaction starts, so they form one undo step separate
    // from what comes before and after. A preview writes nothing and opens none.
    const bool writeNow = ! previewing;

    if (writeNow)
        undoManager->beginNewTransaction();

    for (int i = 0; i < getNumPoints(); ++i)
    {
        auto* s = getSetting (i);
        const auto t = modelTime (i);

        // The range includes its start but not its end, so a point on the border of two adjoining
        // ranges belongs to the later one.
        if (s == nullptr || ! (start <= t && t < end))
            continue;

        // The change is applied to the committed bpm, not to an earlier preview: at 120 bpm,
        // previewing +5 and then +8 shows 128, not 133. A result such as 180 * 2 = 360 is held at
        // 300.
        const auto newBpm = limitBpm (change ((float) s->getBpm()));

        if (previewing)
            previewValues[i] = newBpm;
        else
            setPointBpm (i, newBpm);
    }

    if (writeNow)
        undoManager->beginNewTransaction();

    repaint();
}

void TempoCurveEditor::offsetPointValues (float delta, double start, double end)
{
    if (delta != 0.0f && std::isfinite (delta))
        applyToPointsIn (start, end, [delta] (float bpm) { return bpm + delta; });
}

void TempoCurveEditor::scalePointValues (float factor, double start, double end)
{
    if (factor != 1.0f && std::isfinite (factor))
        applyToPointsIn (start, end, [factor] (float bpm) { return bpm * factor; });
}

void TempoCurveEditor::startPreviewMode()
{
    previewing = true;
    previewValues.clear();
}

void TempoCurveEditor::clearPreviewValues()
{
    previewValues.clear();
    repaint();
}

void TempoCurveEditor::endPreviewMode()
{
    if (! previewing)
        return;

    // The map is emptied before writing, so the points show the tempo changes again and not
    // leftover previews. Without a started preview the method returns earlier and opens no
    // transaction.
    previewing = false;
    auto values = std::move (previewValues);
    previewValues.clear();

    undoManager->beginNewTransaction();

    for (auto& [index, bpm] : values)
        setPointBpm (index, bpm);

    undoManager->beginNewTransaction();
    repaint();
}

//==============================================================================
void TempoCurveEditor::curveDragStarted()
{
    dragCacheActive = true;
    undoManager->beginNewTransaction();
}

void TempoCurveEditor::curveDragEnded()
{
    dragCacheActive = false;
    // The write-back must come before the new transaction, or the drag's changes would land in the
    // next undo step.
    flushDragCache();
    undoManager->beginNewTransaction();
}

//==============================================================================
juce::String TempoCurveEditor::getCurveName()                { return TRANS ("Tempo"); }
Selectable* TempoCurveEditor::getCurveSelectable()           { return &sequence; }

juce::Colour TempoCurveEditor::getLineColour()               { return glow.withAlpha (0.8f); }
juce::Colour TempoCurveEditor::getSelectedLineColour()       { return red; }
juce::Colour TempoCurveEditor::getCurrentLineColour()        { return curveSelected ? red : getLineColour(); }
juce::Colour TempoCurveEditor::getPointFillColour()          { return background; }
juce::Colour TempoCurveEditor::getLabelBackgroundColour()    { return background.withAlpha (0.9f); }
juce::Colour TempoCurveEditor::getPointOutlineColour()       { return automationPointOutline; }

juce::String TempoCurveEditor::getTooltip()
{
    if (pointUnderMouse >= 0)
        return TRANS ("Click and drag to move this point; shift-drag to move all points; double-click to delete") + helpId;

    if (curveUnderMouse >= 0)
        return TRANS ("Click and drag to curve this line");

    return TRANS ("Click and drag (or double-click) to create a new point") + helpId;
}

void TempoCurveEditor::showBubbleForPointUnderMouse()
{
    const auto placement = juce::BubbleComponent::above | juce::BubbleComponent::below;
    auto squareAt = [this] (double t, float v)
    {
        return juce::Rectangle<int> (9, 9).withCentre ({ timeToX (t), juce::roundToInt (valueToY (v)) });
    };

    // The index under the mouse may be out of date after a removal, hence the upper bound. Time
    // and bpm are read through the cache, so the bubble follows a drag before anything is written.
    if (pointUnderMouse >= 0 && pointUnderMouse < getNumPoints())
    {
        const auto t = getPointTime (pointUnderMouse);
        const auto bpm = getPointValue (pointUnderMouse);
        const auto text = TRANS ("Time") + " = " + getTimeText (edit->getTimecodeFormat(), sequence, false, t)
                            + "\n" + TRANS ("Value") + " = " + juce::String (bpm, 3) + " bpm";
        ApplicationServices::get().showBubbleMessageAt (text, this, squareAt (t, bpm), placement);
    }
    else if (curveUnderMouse >= 0 && curveUnderMouse < getNumPoints())
    {
        const auto p = getBezierPoint (curveUnderMouse);
        const auto text = TRANS ("Curvature") + " = " + juce::String (getPointCurve (curveUnderMouse), 3);
        ApplicationServices::get().showBubbleMessageAt (text, this, squareAt (p.time, p.value), placement);
    }
}

void TempoCurveEditor::hideBubble()
{
    ApplicationServices::get().showBubbleMessageAt ({}, this, {}, 0);
}
