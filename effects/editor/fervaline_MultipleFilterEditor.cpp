/*
 * Draws a filter collection's bands as curves with draggable handles, plus an optional total
 * curve, and turns mouse gestures into parameter changes. Parameter and collection changes only
 * mark curves as stale; paint brings the filters up to date, rebuilds the marked paths and places
 * the handles. Hit testing uses those painted handle paths and the total's stroke, so it follows
 * the last paint. A press on a handle starts a drag, and one on the total curve switches on an
 * unused band and drags that. Hover and press states go to the fade timers, whose values set the
 * opacity of the fills.
 */
#include "fervaline_MultipleFilterEditor.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cmath>

namespace fervaline
{

namespace
{
    // In pixels, and shared by the hover marker and isNearTotal, so the marker appears where a
    // press would add a band.
    constexpr float nearness = 12.0f;

    float valueOf (const ParameterBinding& b)      { return MultipleFilterEditor::Band::valueOf (b); }

    /** The binding's normalised value of its current plain value. */
    float normalisedOf (const ParameterBinding& b)
    {
        const auto& r = b.range;
        // For a range of 0 to 10 with skew 0.5, the value 2.5 becomes 0.25 and then 0.5. An empty
        // range gives 0 instead of dividing by zero.
        auto v = r.end > r.start ? (valueOf (b) - r.start) / (r.end - r.start) : 0.0f;

        if (r.skew != 1.0f)
            v = std::pow (juce::jmax (0.0f, v), r.skew);

        return v;
    }
}

//==============================================================================
struct MultipleFilterEditor::TotalResponse
{
    // The total watches the parameters of the accepted bands and starts with all filters shown;
    // refreshFromCollection then narrows them.
    TotalResponse (const FrequencyGainScale& s, FilterCollectionBase& c, ValueTreeAudioProcessor& p,
                   const juce::Array<juce::String>& ids, const juce::Array<FilterBase*>& all)
        : curve (s, c, p, ids, all)
    {
        curve.style.activeStrokeType = juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        curve.style.activeFill = juce::Colours::black.withAlpha (0.5f);
    }

    FilterResponseGraph curve;
    juce::Path hoverMarker;
    int hoverX = -1;
    InteractionTimer timer;
    float markerDiameter = 12.0f;

    void clearHoverPoint()
    {
        hoverX = -1;
        hoverMarker.clear();
    }

    void updateHoverPoint (juce::Point<float> at)
    {
        juce::Point<float> nearest;
        curve.getStrokePath().getNearestPoint (at, nearest);
        // -1 stands for no marker: the path is empty or the pointer is 12 pixels or more from it.
        hoverX = ! curve.getStrokePath().isEmpty() && nearest.getDistanceFrom (at) < nearness ? juce::roundToInt (nearest.x) : -1;
        hoverMarker.clear();

        if (hoverX >= 0)
            hoverMarker.addEllipse ((float) hoverX - markerDiameter / 2.0f, curve.getYForX ((float) hoverX) - markerDiameter / 2.0f,
                                    markerDiameter, markerDiameter);
    }
};

//==============================================================================
MultipleFilterEditor::MultipleFilterEditor (ValueTreeAudioProcessor& processor, FilterCollectionBase& c,
                                            const juce::Array<BandDescription>& descriptions, bool showTotal)
    : collection (c)
{
    scale.updateDecibelRange();
    const auto all = collection.getFilters (0, false);
    // At least 1, because the hue below takes a remainder and a quotient by it.
    const auto numFilters = juce::jmax (1, collection.getNumFilters());
    juce::Array<juce::String> allWatched;
    auto& state = processor.getParameterState();

    for (auto& d : descriptions)
    {
        // A band the collection does not have would draw no filter at all: refused.
        if (! juce::isPositiveAndBelow (d.bandIndex, all.size()))
        {
            fervaline_engine::logError ("A filter editor band " + juce::String (d.bandIndex) + " is not in its collection of "
                                        + juce::String (all.size()) + " bands; left out");
            continue;
        }

        allWatched.addArray (d.watchedIDs);

        auto* band = bands.add (new Band());
        band->bandIndex = d.bandIndex;
        // The curve keeps a reference to this editor's scale, so the sizes set in resized reach it
        // without a call.
        band->curve = std::make_unique<FilterResponseGraph> (scale, collection, processor, d.watchedIDs,
                                                             juce::Array<FilterBase*> { all[d.bandIndex] });
        band->frequency = ParameterBinding (state, d.frequencyID);
        band->gain = ParameterBinding (state, d.gainID);
        band->q = ParameterBinding (state, d.qID);
        band->enabled = ParameterBinding (state, d.enabledID);
        band->type = ParameterBinding (state, d.typeID);
        band->order = ParameterBinding (state, d.orderID);
        band->unityGainTypes = d.unityGainTypes;
        band->fillToBottomTypes = d.fillToBottomTypes;
        band->offValue = d.offValue;
        band->onValue = d.onValue;
        band->thirdValue = d.thirdValue;
        // Spreads the hues evenly by band index: with 5 filters, band 2 gets hue 0.4.
        band->colour = juce::Colour::fromHSV ((float) (d.bandIndex % numFilters) / (float) numFilters, 0.75f, 0.85f, 1.0f);
        band->timer.addComponent (this);

        auto& style = band->curve->style;
        style.activeStroke = band->colour;
        style.inactiveStroke = band->colour.withMultipliedAlpha (0.5f);
        style.activeFill = band->colour.withAlpha (0.3f);
        style.inactiveFill = band->colour.withAlpha (0.2f);
        band->curve->fillToBottom = band->fillToBottomTypes.contains ((int) valueOf (band->type));
    }

    if (showTotal)
    {
        total = std::make_unique<TotalResponse> (scale, collection, processor, allWatched, all);
        total->timer.addComponent (this);
    }

    // Registered once bands and total exist, since the callback walks them. The call after it sets
    // the initial state, for which no notification has come.
    collection.addListener (this);
    refreshFromCollection();
}

MultipleFilterEditor::~MultipleFilterEditor()
{
    // Unregistered first, so no change arrives while the members go. The drag goes before the
    // bands because it points to one of them.
    collection.removeListener (this);
    drag.reset();
    total.reset();
    bands.clear();
}

MagnitudeResponseCurve* MultipleFilterEditor::getTotalCurve() const noexcept
{
    return total != nullptr ? &total->curve : nullptr;
}

float MultipleFilterEditor::getTotalHoverValue() const
{
    return total != nullptr ? total->timer.getValue() : 0.0f;
}

void MultipleFilterEditor::setSampleRate (double rate)
{
    collection.setSampleRate (rate);

    // The curves are computed from the sample rate, so each path is out of date now, including
    // those that could not be built at rate 0.
    for (auto* b : bands)
        b->curve->needsRebuild = true;

    if (total != nullptr)
        total->curve.needsRebuild = true;

    repaint();
}

// i is a position in the editor's band list, not a collection index; the two part ways once a
// description has been refused. A position out of range yields an empty binding.
ParameterBinding MultipleFilterEditor::getEnabledBinding (int i) const  { auto* b = bands[i]; return b != nullptr ? b->enabled : ParameterBinding(); }
ParameterBinding MultipleFilterEditor::getTypeBinding (int i) const     { auto* b = bands[i]; return b != nullptr ? b->type : ParameterBinding(); }
ParameterBinding MultipleFilterEditor::getOrderBinding (int i) const    { auto* b = bands[i]; return b != nullptr ? b->order : ParameterBinding(); }

void MultipleFilterEditor::filterCollectionChanged()
{
    // Both calls only set flags and lists; the paths themselves are rebuilt in the paint this
    // repaint asks for.
    updateFillModes();
    refreshFromCollection();
    repaint();
}

void MultipleFilterEditor::refreshFromCollection()
{
    // active merely picks the colours and stroke widths, so the band's path needs no rebuild for
    // it.
    for (int i = bands.size(); --i >= 0;)
        bands.getUnchecked (i)->curve->active = collection.isFilterEnabled (bands.getUnchecked (i)->bandIndex);

    if (total != nullptr)
    {
        // The total multiplies just the filters in this list, so a changed list means a new path.
        total->curve.visibleFilters = collection.getFilters (0, true);
        total->curve.needsRebuild = true;
    }
}

void MultipleFilterEditor::updateFillModes()
{
    for (auto* b : bands)
    {
        const auto toBottom = b->fillToBottomTypes.contains ((int) valueOf (b->type));

        // The closing line is part of the fill path, so a switch needs a rebuild; an unchanged
        // mode keeps the path.
        if (toBottom != b->curve->fillToBottom)
        {
            b->curve->fillToBottom = toBottom;
            b->curve->needsRebuild = true;
        }
    }
}

void MultipleFilterEditor::resized()
{
    // The paths hold pixel positions of the old size, so the scale is updated and each curve
    // marked.
    scale.width = (float) getWidth();
    scale.height = (float) getHeight();

    for (auto* b : bands)
        b->curve->needsRebuild = true;

    if (total != nullptr)
        total->curve.needsRebuild = true;
}

//==============================================================================
juce::Point<float> MultipleFilterEditor::getHandlePosition (const Band& b) const
{
    const auto x = scale.frequencyToX (valueOf (b.frequency));

    // For these types the handle's height does not depend on the curve; for the others it rides on
    // the band's own curve at its frequency.
    if (b.unityGainTypes.contains (juce::roundToInt (valueOf (b.type))))
    {
        const auto low = scale.decibelAxis ? scale.minDecibels : scale.minGain;
        const auto high = scale.decibelAxis ? scale.maxDecibels : scale.maxGain;
        return { x, scale.height - scale.height * (1.0f - low) / (high - low) + 5.0f };
    }

    return { x, b.curve->getYForX (x) };
}

// Needs current filters and scale, as the position may come from the curve. The path is both what
// gets painted and what the mouse hits.
void MultipleFilterEditor::createHandlePath (Band& b)
{
    const auto centre = getHandlePosition (b);
    b.handlePath.clear();
    b.handlePath.addEllipse (centre.x - b.handleDiameter / 2.0f, centre.y - b.handleDiameter / 2.0f, b.handleDiameter, b.handleDiameter);
}

// Off gives a transparent colour, which paintHandles takes as nothing to draw. With an off value
// of 0 and an on value of 1, a value of 2 draws at half opacity.
juce::Colour MultipleFilterEditor::getHandleColour (const Band& b) const
{
    const auto v = valueOf (b.enabled);

    if (v == b.offValue)
        return juce::Colours::transparentBlack;

    return v == b.onValue ? b.colour : b.colour.withMultipliedAlpha (0.5f);
}

MultipleFilterEditor::Band* MultipleFilterEditor::getBandAt (juce::Point<float> p) const
{
    for (auto* b : bands)
        if (! b->isOff() && b->handlePath.contains (p, 1.0f))
            return b;

    return nullptr;
}

bool MultipleFilterEditor::isNearTotal (juce::Point<float> p) const
{
    if (total == nullptr || total->curve.getStrokePath().isEmpty())
        return false;

    juce::Point<float> nearest;
    total->curve.getStrokePath().getNearestPoint (p, nearest);
    return nearest.getDistanceFrom (p) < nearness;
}

// Elsewhere the editor is transparent to the mouse, so clicks reach what lies behind it and moving
// off a handle or the total curve counts as an exit.
bool MultipleFilterEditor::hitTest (int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    return getBandAt (p) != nullptr || isNearTotal (p);
}

// Takes the first band that is off and returns null when there is none. The new band gets the
// pointer's frequency, the total curve's gain there, a Q of 1 and the preset type.
MultipleFilterEditor::Band* MultipleFilterEditor::addBandAt (juce::Point<float> p)
{
    Band* band = nullptr;

    for (auto* b : bands)
    {
        if (b->isOff())
        {
            band = b;
            break;
        }
    }

    if (band == nullptr)
        return nullptr;

    // The curve's gain as it is now: switching the band on redraws the sum with it at once.
    const auto gain = total != nullptr ? scale.yToDecibels (total->curve.getYForX (p.x)) : 0.0f;
    band->enabled.setValue (band->onValue);
    band->frequency.setValue (scale.xToFrequency (p.x));
    band->gain.setValue (gain);
    band->type.setValue (newBandType);
    band->q.setValue (1.0f);
    // Made at once so that a hit test before the next paint already finds the handle.
    createHandlePath (*band);
    return band;
}

//==============================================================================
void MultipleFilterEditor::startDrag (Band& b, juce::Point<float> p, bool qMode)
{
    drag = std::make_unique<DragState>();
    drag->band = &b;
    drag->press = p;
    // Keeps the grip: a handle caught 4 pixels right of its centre stays 4 pixels left of the
    // pointer, so the frequency does not jump at the first move.
    drag->offsetX = p.x - getHandlePosition (b).x;
    drag->frequencyAtPress = valueOf (b.frequency);
    drag->gainAtPress = valueOf (b.gain);
    drag->qAtPress = normalisedOf (b.q);
    drag->qMode = qMode;
}

// delta is in normalised units, so 0.1 is a tenth of the parameter's travel whatever its skew. The
// sum is clamped to 0..1, and a binding without a parameter is left alone.
void MultipleFilterEditor::nudgeQ (Band& b, float delta)
{
    if (b.q.parameter != nullptr)
        b.q.parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedOf (b.q) + delta));
}

void MultipleFilterEditor::updateHoverOrDrag (juce::Point<float> p)
{
    if (drag != nullptr && drag->band != nullptr)
    {
        if (total != nullptr)
            total->clearHoverPoint();

        auto& b = *drag->band;

        if (drag->qMode)
        {
            // Dragging up by a quarter of the editor's height adds 0.25 to the normalised Q.
            if (getHeight() > 0)
                nudgeQ (b, (drag->press.y - p.y) / (float) getHeight());

            // Moves the reference along, since nudgeQ adds to the current value; otherwise each
            // call would add the whole distance again.
            drag->press.y = p.y;
        }
        else
        {
            b.frequency.setValue (scale.xToFrequency (p.x - drag->offsetX));

            if (scale.height > 0.0f)
                b.gain.setValue ((drag->press.y - p.y) / scale.height * (scale.maxDecibels - scale.minDecibels) + drag->gainAtPress);
        }

        repaint();
        // Hover is left as it was during a drag, so the band keeps its highlight even when the
        // pointer outruns the handle.
        return;
    }

    auto* hovered = getBandAt (p);

    if (hovered != hoveredBand)
        hoveredBand = hovered;

    if (total != nullptr)
    {
        // A hovered handle hides the total's marker, because a press there drags that band instead
        // of adding one.
        if (hoveredBand != nullptr)
            total->clearHoverPoint();
        else
            total->updateHoverPoint (p);
    }

    repaint();
}

void MultipleFilterEditor::setInteractionState (Band* band, int state, juce::Point<float> p)
{
    // A release or exit with the pointer still within the handle's bounds falls back to hover, not
    // to normal.
    if (band != nullptr && state == 0 && band->handlePath.getBounds().contains (p))
        state = 1;

    if (band != nullptr)
        band->timer.setState (state);

    // At most one band is lit: the others fade back to normal, and with a null band all of them
    // do.
    for (auto* b : bands)
        if (b != band && b->timer.getState() != 0)
            b->timer.setState (0);

    if (total != nullptr)
    {
        // The total lights up only when no band is concerned, so the two fills do not compete.
        const auto totalState = band == nullptr && isNearTotal (p) ? 1 : 0;

        if (total->timer.getState() != totalState)
            total->timer.setState (totalState);
    }
}

void MultipleFilterEditor::mouseMove (const juce::MouseEvent& e)
{
    setInteractionState (getBandAt (e.position), 1, e.position);
    updateHoverOrDrag (e.position);
}

void MultipleFilterEditor::mouseEnter (const juce::MouseEvent& e)    { updateHoverOrDrag (e.position); }
void MultipleFilterEditor::mouseDrag (const juce::MouseEvent& e)     { updateHoverOrDrag (e.position); }

void MultipleFilterEditor::mouseExit (const juce::MouseEvent& e)
{
    setInteractionState (getBandAt (e.position), 0, e.position);
    updateHoverOrDrag (e.position);
}

void MultipleFilterEditor::mouseDown (const juce::MouseEvent& e)
{
    // The right button opens the menu of the band under it and starts no drag.
    if (e.mods.isRightButtonDown())
    {
        if (auto* b = getBandAt (e.position))
            showBandMenu (b->bandIndex);

        return;
    }

    // No drag exists yet on a fresh press, so this refreshes hoveredBand, which the test for
    // adding a band reads below.
    updateHoverOrDrag (e.position);

    if (auto* b = getBandAt (e.position))
    {
        startDrag (*b, e.position, e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown());
        bandMouseDown (b->bandIndex);
    }

    if (hoveredBand == nullptr && drag == nullptr && total != nullptr && isNearTotal (e.position))
    {
        if (auto* added = addBandAt (e.position))
        {
            // The new band is dragged by the same press, so the user can add it and place it in
            // one gesture.
            startDrag (*added, e.position, false);
            updateHoverOrDrag (e.position);
        }
    }

    if (drag != nullptr)
        setInteractionState (drag->band, 2, e.position);
}

void MultipleFilterEditor::mouseUp (const juce::MouseEvent& e)
{
    // Runs while the drag still exists, so the release position is applied too. The state change
    // needs the dragged band as well, hence the reset after both.
    updateHoverOrDrag (e.position);
    setInteractionState (drag != nullptr ? drag->band : nullptr, 0, e.position);
    drag.reset();

    // A drag is no click, nor is the right button's press (it opened the band's menu).
    if (e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu())
        return;

    if (auto* b = getBandAt (e.position))
    {
        // The first release of a double click has already called bandClicked, so a double click
        // leads to both calls.
        if (e.getNumberOfClicks() >= 2)
            bandDoubleClicked (b->bandIndex);
        else
            bandClicked (b->bandIndex);
    }
}

void MultipleFilterEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A deltaY of 0.2 moves the normalised Q by 0.03. A reversed wheel has its sign turned back,
    // and away from the handles nothing happens.
    if (auto* b = getBandAt (e.position))
        nudgeQ (*b, wheel.deltaY * 0.15f * (wheel.isReversed ? -1.0f : 1.0f));
}

//==============================================================================
void MultipleFilterEditor::paint (juce::Graphics& g)
{
    // Comes first because the curves and handle positions are computed from the filters.
    collection.updateFiltersIfNeeded();
    paintCurves (g);
    paintHandles (g);
}

void MultipleFilterEditor::paintCurves (juce::Graphics& g)
{
    for (auto* b : bands)
    {
        if (b->isOff())
            continue;

        // The fade value is the fill's opacity: 0 at rest, where just the stroke shows, half on
        // hover and full while pressed.
        const auto alpha = b->timer.getValue();
        b->curve->rebuild();
        b->curve->drawCurve (g, alpha);
        // Follows the rebuild on each paint, as the frequency, gain or size may have moved the
        // handle. Bands that are off skip all this and keep their rebuild mark until they are on.
        createHandlePath (*b);
    }

    if (total != nullptr)
    {
        total->curve.rebuild();
        total->curve.drawCurve (g, total->timer.getValue());
    }
}

void MultipleFilterEditor::paintHandles (juce::Graphics& g)
{
    if (total != nullptr && ! total->hoverMarker.isEmpty())
    {
        g.setColour (juce::Colours::white);
        g.fillPath (total->hoverMarker);
        g.setColour (juce::Colours::black);
        g.strokePath (total->hoverMarker, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // A separate pass after the curves, so that no band's fill covers another band's handle.
    for (auto* b : bands)
    {
        const auto colour = getHandleColour (*b);

        if (colour.isTransparent())
            continue;

        g.setColour (colour);
        g.fillPath (b->handlePath);

        if (b == hoveredBand)
        {
            g.setColour (juce::Colour::greyLevel (0.9f));
            g.strokePath (b->handlePath, juce::PathStrokeType (1.0f));
        }
    }
}

} // namespace fervaline
