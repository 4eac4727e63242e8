/*
 * Draws the first selected LFO's output as a curve. Each paint takes the LFO's settings at the
 * cursor and a tempo position from its Edit, and createWavePath turns them into points by asking
 * the engine for the value at chosen times. The path can run past the left and right of its area,
 * so paint clips before it strokes.
 */
#include "LFOWaveForm.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

LFOWaveForm::LFOWaveForm (const SelectableList& selection)
    : PropertyComp ({}, {}, selection)
{
}

juce::Path LFOWaveForm::createWavePath (const LFO::LFOParameters& settings, TempoPosition& position, juce::Rectangle<float> area)
{
    juce::Path path;
    // The period is the one in force at the settings' time (the cursor's, on the panel).
    auto params = settings;
    const auto period = LFO::getPeriod (params, position);

    // Only the local copy's time is changed, so the caller's settings stay as they were. The y
    // axis is flipped because a value of 1 belongs at the top.
    auto pointAt = [&] (double t)
    {
        params.time = t;
        const auto v = LFO::getValue (params, position);
        return juce::Point<float> (area.getX() + (float) (t / span) * area.getWidth(), area.getY() + area.getHeight() * (1.0f - v));
    };

    path.startNewSubPath (pointAt (0.0));

    // A wave without a period (a rate of 0) stands still: one line across.
    if (! (period > 0.0))
    {
        path.lineTo (pointAt (span));
        return path;
    }

    // Steps are counted from a point at or before time 0. A phase of 90 with a period of 1 s gives
    // -0.25, and half-period steps then land on 0.25, 0.75 and 1.25; the next, 1.75, ends the
    // loop. A negative phase starts above 0 and is moved back by whole periods.
    auto a = -(settings.phase / 360.0) * period;

    while (a > 0.0)
        a -= period;

    // An area under 2 pixels wide takes one step for the whole span, which also avoids dividing by
    // a zero width.
    const auto pixelStep = area.getWidth() >= 2.0f ? span / area.getWidth() : span;

    // Straight stretches need only their corners; curves and steps are sampled.
    while (a < span)
    {
        switch (settings.wave)
        {
            case 0:
                a += period / 30.0;
                path.lineTo (pointAt (a));
                break;

            case 1: case 4:
                // The points 0.0001 s before and after the corner draw a jump as a nearly upright
                // line; a single point there would make it slant.
                a += period / 2.0;
                path.lineTo (pointAt (a - 0.0001));
                path.lineTo (pointAt (a + 0.0001));
                break;

            case 2: case 3:
                a += period;
                path.lineTo (pointAt (a - 0.0001));
                path.lineTo (pointAt (a + 0.0001));
                break;

            default:
                a += pixelStep;
                path.lineTo (pointAt (a));
                break;
        }
    }

    return path;
}

void LFOWaveForm::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);

    auto* lfo = getFirstSelectedObjectAs<LFO> (getSelection());
    const auto context = findPropertyContext (*this);

    if (lfo == nullptr || ! Selectable::isSelectableValid (lfo) || context.viewState == nullptr)
        return;

    const auto area = getLocalBounds().reduced (margin);
    g.reduceClipRegion (area);

    TempoPosition position (lfo->getEdit().getTempoSequence());
    const auto settings = lfo->getParametersAtTime (context.viewState->cursorPosition.get());

    g.setColour (glow);
    g.strokePath (createWavePath (settings, position, area.toFloat()), juce::PathStrokeType (2.0f));
}
