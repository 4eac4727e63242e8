/*
 * Shows a step volume effect's pattern as a row of cells under its clip and lets the mouse switch
 * them. The editor converts the note length into step ends in pixels through the tempo sequence
 * and the strip's time mapping, and hands them to the VariationComponent, which uses them for
 * drawing and for finding the cell under the pointer. Edits go into the effect's pattern, and the
 * listener on the state's property then rebuilds the drawn path. A pattern change needs just that,
 * while a new note length needs the whole layout again.
 */
#include "StepVolumeEditor.h"
#include "trackitems/StripComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>

using namespace fervaline_engine;

//==============================================================================
StepVolumeEditor::StepVolumeEditor (StepVolumeEffect& e)
    : ClipEffectEditor (e), stepEffect (e)
{
    auto* um = e.getUndoManager();
    // Both values refer to the state's own properties, so a change made elsewhere, undo included,
    // reaches valueChanged as well.
    noteLength.referTo (e.state.getPropertyAsValue ("noteLength", um));
    pattern.referTo (e.state.getPropertyAsValue ("pattern", um));

    // Made before the listeners are added, because valueChanged uses it without a check.
    variation = std::make_unique<VariationComponent> (*this);
    addAndMakeVisible (*variation);

    noteLength.addListener (this);
    pattern.addListener (this);
}

StepVolumeEditor::~StepVolumeEditor()
{
    noteLength.removeListener (this);
    pattern.removeListener (this);
}

void StepVolumeEditor::valueChanged (juce::Value& v)
{
    if (v.refersToSameSourceAs (pattern))
    {
        variation->updatePaths();
        variation->repaint();
    }
    else if (v.refersToSameSourceAs (noteLength))
    {
        resized();
    }
}

void StepVolumeEditor::resized()
{
    ClipEffectEditor::resized();

    auto* strip = findParentComponentOfClass<StripComponent>();

    if (strip == nullptr)
        return;

    auto& tempo = effect.edit.getTempoSequence();
    const double length = stepEffect.getNoteLength();      // never 0 or NaN: the step count stays finite
    // Steps count from where the clip's source would begin, not from its visible start. A clip at
    // 10 s with an offset of 2 s has its first step at 8 s, so the leading cells can lie left of
    // the row.
    const double b0 = tempo.timeToBeats (clip.getStart() - clip.getOffset());
    const double bEnd = tempo.timeToBeats (clip.getEnd());

    // Edit times to x in this row, through the strip's own mapping.
    const auto rowX = getLocalPoint (strip, juce::Point<float> (0.0f, 0.0f)).x;
    auto xOfBeat = [&] (double beat) { return strip->timeToX (tempo.beatsToTime (beat)) + rowX; };

    // Rounded up so that a partly covered last step gets a cell: 4.1 beats at a length of 0.25
    // make 16.4, hence 17 steps. The minimum of one keeps the list of ends from being empty.
    const double steps = std::ceil ((bEnd - b0) / length);
    const int n = steps >= 1.0 ? (int) steps : 1;
    const float x0 = xOfBeat (b0);
    juce::Array<float> ends;
    ends.ensureStorageAllocated (n);

    // Each end is worked out from the first beat rather than by adding widths, so cells follow
    // tempo changes and rounding does not build up. The ends are relative to x0, the component's
    // left edge.
    for (int k = 1; k <= n; ++k)
        ends.add (xOfBeat (b0 + k * length) - x0);

    const juce::Rectangle<int> area (juce::roundToInt (x0), 2, juce::roundToInt (ends.getLast()), getHeight() - 4);
    // The bounds come first, because setStepEnds rebuilds the path from the component's height.
    variation->setBounds (area);
    variation->setStepEnds (std::move (ends));
    variation->setVisible (! area.isEmpty() && ! getLocalBounds().isEmpty() && area.intersects (getLocalBounds()));
}

//==============================================================================
StepVolumeEditor::VariationComponent::VariationComponent (StepVolumeEditor& e)
    : editor (e), pattern (e.stepEffect)
{
}

juce::String StepVolumeEditor::VariationComponent::getTooltip()
{
    return TRANS ("Left-click to flip cells; Hold shift to clear cells; Hold ctrl to fill cells; Right-click for options");
}

void StepVolumeEditor::VariationComponent::setStepEnds (juce::Array<float> ends)
{
    stepEnds = std::move (ends);
    updatePaths();
    repaint();
}

int StepVolumeEditor::VariationComponent::getStepAt (float x) const
{
    if (x < 0.0f)
        return -1;

    // Relies on ascending ends, and an end belongs to the next step. With ends 10, 20 and 30, x =
    // 10 gives step 1 and x = 30 gives -1.
    for (int i = 0; i < stepEnds.size(); ++i)
        if (stepEnds.getUnchecked (i) > x)
            return i;

    return -1;
}

juce::Rectangle<float> StepVolumeEditor::VariationComponent::getCellBounds (int step) const
{
    if (! juce::isPositiveAndBelow (step, stepEnds.size()))
        return {};

    const float left = step > 0 ? stepEnds.getUnchecked (step - 1) : 0.0f;
    return { left, 0.0f, stepEnds.getUnchecked (step) - left, (float) getHeight() };
}

void StepVolumeEditor::VariationComponent::updatePaths()
{
    onPath.clear();
    const auto bits = pattern.getPattern();

    // An empty pattern has a highest bit of -1, so the loop does not run and the path stays empty.
    for (int i = 0; i < stepEnds.size() && i <= bits.getHighestBit(); ++i)
    {
        if (! bits[i])
            continue;

        // Half a pixel off each side leaves a one-pixel gap between neighbouring cells. The corner
        // radius is held to half the cell, so a 3-pixel cell, 2 wide after this, gets a radius of
        // 1.
        const auto cell = getCellBounds (i).reduced (0.5f);
        onPath.addRoundedRectangle (cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(),
                                    juce::jmin (2.0f, cell.getWidth() / 2.0f), juce::jmin (2.0f, cell.getHeight() / 2.0f));
    }
}

void StepVolumeEditor::VariationComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    juce::RectangleList<float> grid;
    grid.addWithoutMerging ({ 0.0f, 0.0f, (float) w, 1.0f });

    // Whole-number division: at a width of 100, 50 steps give 2 and get their lines, while 60 give
    // 1 and get none, as the lines would run into a solid fill. The test for an empty list also
    // guards the division.
    if (! stepEnds.isEmpty() && w / stepEnds.size() > 1)
    {
        for (auto x : stepEnds)
            if (x < (float) (w - 1))
                grid.addWithoutMerging ({ x, 0.0f, 1.0f, (float) h });

        grid.addWithoutMerging ({ 0.0f, 0.0f, 1.0f, (float) h });
    }

    grid.addWithoutMerging ({ 0.0f, (float) (h - 1), (float) w, 1.0f });
    g.setColour (light.withMultipliedAlpha (0.1f));
    g.fillRectList (grid);

    g.setColour (light.withMultipliedAlpha (0.32f));
    g.fillPath (onPath);

    if (hoveredStep >= 0)
    {
        const auto cell = getCellBounds (hoveredStep).reduced (0.5f, 1.0f);
        // The outline thins with the cell: one 5 pixels wide is 4 after the reduction and gets 0.8
        // instead of 2.
        const float thickness = juce::jmin (2.0f, 0.2f * cell.getWidth(), 0.2f * (float) h);
        g.setColour (light.withMultipliedAlpha (0.8f));
        g.drawRoundedRectangle (cell, 2.0f, thickness);
    }
}

// Returns true only when the pointer has reached another step, which lets a drag write once per
// cell entered instead of on each mouse event.
bool StepVolumeEditor::VariationComponent::updateHoveredStep (float x)
{
    const int step = getStepAt (x);

    if (step == hoveredStep)
        return false;

    hoveredStep = step;
    repaint();
    return true;
}

void StepVolumeEditor::VariationComponent::mouseMove (const juce::MouseEvent& e)
{
    updateHoveredStep (e.position.x);
}

void StepVolumeEditor::VariationComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredStep = -1;
    repaint();
}

void StepVolumeEditor::VariationComponent::mouseDown (const juce::MouseEvent& e)
{
    // The hovered step must be current before the value is chosen, since a plain click takes the
    // opposite of that step's present state. With both keys held, Ctrl wins.
    updateHoveredStep (e.position.x);

    // Ctrl clears and Shift sets, though the tooltip names the keys the other way round.
    if (e.mods.isCtrlDown())
        paintValue = false;
    else if (e.mods.isShiftDown())
        paintValue = true;
    else
        paintValue = ! pattern.getNote (hoveredStep);

    editor.effect.edit.startUndoTransactionTimer();
    pattern.setNote (hoveredStep, paintValue);
}

void StepVolumeEditor::VariationComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The value chosen at the press is reused for the whole drag, so a stroke that began by
    // setting a cell sets the others it enters rather than flipping them.
    if (updateHoveredStep (e.position.x))
        pattern.setNote (hoveredStep, paintValue);
}

void StepVolumeEditor::VariationComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        updateHoveredStep (e.position.x);
}
