/*
 * Draws and edits one section of a step clip: a grid of cells, a footer with the pattern's number
 * and, on tall strips, an editor for velocities and gates. The strip supplies the step edges and
 * row bands; updatePaths combines them with the pattern into the shapes that paint fills, so it
 * must run after a change of edges, notes or playhead. Presses on the grid pick a hovered cell and
 * write it to the clip. The editor writes to the pattern, then calls the grid's updatePaths, which
 * in turn rebuilds the editor's bars. The pattern menu changes notes or rewrites the clip's
 * section order.
 */
#include "StepStripVariation.h"
#include "../StripWindow.h"

#include "../../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

using VariationComponent = StepStrip::VariationComponent;
using VelocityGateEditor = StepStrip::VariationComponent::VelocityGateEditor;
using FooterComp = StepStrip::VariationComponent::FooterComp;

//==============================================================================
VariationComponent::VariationComponent (StepStrip& s, StepClip::PatternInstance* i, bool repeat)
    : strip (s), instance (i), isRepeat (repeat)
{
}

VariationComponent::~VariationComponent()
{
    // Both children hold a reference to this grid, so they are deleted while it is still whole.
    velocityEditor = nullptr;
    footer = nullptr;
}

StepClip::Pattern VariationComponent::getPattern() const
{
    if (instance != nullptr)
        return instance->getPattern();

    // A grid without an instance still hands out a Pattern, built on an empty state, so painting
    // code needs no null check. Code that writes cells or sections tests instance itself.
    return StepClip::Pattern (strip.getStepClip(), {});
}

int VariationComponent::getPatternIndex() const
{
    return instance != nullptr ? instance->patternIndex : -1;
}

bool VariationComponent::isReady() const
{
    return strip.shouldShowFooter();
}

void VariationComponent::setInstanceSelected (bool b)
{
    if (isSelected != b)
    {
        isSelected = b;

        // Only the footer shows the selection, so the cells need no repaint.
        if (footer != nullptr)
            footer->repaint();
    }
}

// Takes the right edge of each step, in the grid's own coordinates and in ascending order; the
// first step starts at 0. The paths keep the old edges until updatePaths runs.
void VariationComponent::setStepEdges (juce::Array<float> edges)
{
    stepXs = std::move (edges);
}

// Finds the first right edge beyond x, so a step owns its left edge but not its right one. With
// edges 10, 20, 30, x = 9.9 gives step 0, x = 10 gives step 1 and x = 30 gives -1.
int VariationComponent::getStepAtX (float x) const
{
    if (x < 0.0f)
        return -1;

    for (int j = 0; j < stepXs.size(); ++j)
        if (x < stepXs.getUnchecked (j))
            return j;

    return -1;
}

juce::Range<float> VariationComponent::getStepEdgesOf (int step) const
{
    const float left = step > 0 ? stepXs[step - 1] : 0.0f;
    // The jmax keeps the range from running backwards; a step squeezed to nothing comes out empty,
    // and updatePaths skips it.
    return { left, juce::jmax (left, stepXs[step]) };
}

// Stores the playhead, in strip coordinates, and tells whether anything changed. It neither
// rebuilds the paths nor repaints; that is left to the caller.
bool VariationComponent::setPlayhead (float x, bool isPlaying)
{
    if (x == playheadX && isPlaying == playing)
        return false;

    playheadX = x;
    playing = isPlaying;
    return true;
}

//==============================================================================
juce::String VariationComponent::getTooltip()
{
    // Shift writes and Ctrl clears: the keys as the mouse handlers read them.
    return TRANS ("Left-click to flip cells; Hold shift to fill cells; Hold ctrl to clear cells; Right-click for options");
}

bool VariationComponent::hitTest (int, int)
{
    // Where this is false the mouse goes to whatever lies beneath, so repeats and grids that are
    // not ready cannot be edited.
    return isReady() && ! isRepeat;
}

// Returns true only when the cell changed, which mouseDrag relies on to write each cell once as
// the mouse enters it. Either index may be -1, meaning no cell.
bool VariationComponent::setHover (int step, int row)
{
    if (step == hoverStep && row == hoverRow)
        return false;

    hoverStep = step;
    hoverRow = row;
    // The size has not changed here; the call makes or drops the footer and editor to match the
    // strip's present state.
    resized();
    repaint();
    return true;
}

void VariationComponent::clearHover()
{
    if (hoverStep >= 0 || hoverRow >= 0)
    {
        hoverStep = hoverRow = -1;
        resized();
        repaint();
    }
}

bool VariationComponent::updateHover (const juce::MouseEvent& e)
{
    if (isReady())
    {
        const int row = strip.getRowAtY (e.y);
        // During a drag x can lie left of the grid, which counts as no step.
        const int step = e.x >= 0 ? getStepAtX ((float) e.x) : -1;
        return setHover (step, row);
    }

    clearHover();
    return false;
}

void VariationComponent::mouseMove (const juce::MouseEvent& e)     { updateHover (e); }
void VariationComponent::mouseExit (const juce::MouseEvent&)       { clearHover(); }

// Writes drawValue, fixed at the press, so a drag sets or clears the cells it crosses instead of
// flipping each one. Outside the rows or steps it does nothing.
void VariationComponent::writeHoveredCell()
{
    if (instance == nullptr || hoverRow < 0 || hoverStep < 0)
        return;

    strip.getStepClip().setNoteAt (instance->patternIndex, hoverRow, hoverStep, drawValue);
    updatePaths();
    repaint();
}

void VariationComponent::mouseDown (const juce::MouseEvent& e)
{
    auto& sm = strip.getSelectionManager();

    if (instance == nullptr)
        return;

    if (e.mods.isPopupMenu())
    {
        sm.selectOnly (instance.get());
        clearHover();
        showPatternMenu();
        return;
    }

    sm.selectOnly (instance.get());
    // Sets the hovered cell from the press itself, since the lines below read hoverRow and
    // hoverStep and no move need have come first.
    updateHover (e);
    strip.setVelocityEditChannel (hoverRow);

    if (e.mods.isCtrlDown())
        drawValue = false;
    else if (e.mods.isShiftDown())
        drawValue = true;
    else
        drawValue = ! getPattern().getNote (hoverRow, hoverStep);

    // Called once, ahead of the first write; the writes of the drag that follows do not call it
    // again.
    strip.getStepClip().edit.startUndoTransactionTimer();
    writeHoveredCell();
}

void VariationComponent::mouseDrag (const juce::MouseEvent& e)
{
    // updateHover runs first and is false while the mouse stays in one cell, so small movements
    // cause no repeated writes.
    if (e.mods.isLeftButtonDown() && updateHover (e))
        writeHoveredCell();
}

void VariationComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        updateHover (e);
}

//==============================================================================
void VariationComponent::addCell (juce::Path& path, juce::Rectangle<float> cell, float insetLimit)
{
    // The inset is an eighth of the cell, held between half a pixel and insetLimit. With a limit
    // of 2, a 40 by 12 cell loses 2 pixels on each side and 1.5 at top and bottom, leaving 36 by
    // 9.
    const float dx = juce::jlimit (0.5f, juce::jmax (0.5f, insetLimit), cell.getWidth() * 0.125f);
    const float dy = juce::jlimit (0.5f, juce::jmax (0.5f, insetLimit), cell.getHeight() * 0.125f);
    auto r = cell.reduced (dx, dy);

    // A cell one pixel wide is used up by the smallest inset and is not drawn.
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                              juce::jmin (r.getWidth() * 0.5f, 2.0f), juce::jmin (r.getHeight() * 0.5f, 2.0f));
}

// Rebuilds the cell shapes from the pattern, the step edges and the playhead, sorting cells under
// the playhead into a path of their own so that paint can give them another colour. It does not
// repaint the grid.
void VariationComponent::updatePaths()
{
    cellsPath.clear();
    playingCellsPath.clear();

    const float insetLimit = isReady() ? 2.0f : 0.5f;
    // The playhead is kept in strip coordinates and the edges in the grid's, hence the shift by
    // the grid's x.
    const float playheadInGrid = playheadX - (float) getX();
    auto pattern = getPattern();
    const int numSteps = stepXs.size();
    const int numRows = strip.getStepClip().getChannels().size();

    for (int r = 0; r < numRows && numSteps > 0; ++r)
    {
        const auto rows = strip.getRowRange (r);
        const auto notes = pattern.getChannelPattern (r);

        // Walks only the set bits, and stops at the last step that has an edge even if the pattern
        // holds notes beyond it.
        for (int i = notes.findNextSetBit (0); i >= 0 && i < numSteps; i = notes.findNextSetBit (i + 1))
        {
            const auto edges = getStepEdgesOf (i);

            if (edges.isEmpty())
                continue;

            const juce::Rectangle<float> cell (edges.getStart(), (float) rows.getStart(), edges.getLength(), (float) rows.getLength());
            // The range is half open, so a playhead exactly on a boundary lights the step to its
            // right and not both.
            const bool underPlayhead = playing && edges.getStart() <= playheadInGrid && playheadInGrid < edges.getEnd();
            addCell (underPlayhead ? playingCellsPath : cellsPath, cell, insetLimit);
        }
    }

    // The bars use the same pattern and edges, so they are rebuilt along with the cells.
    if (velocityEditor != nullptr)
        velocityEditor->updateBars();
}

void VariationComponent::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    if (isReady() && ! isRepeat)
    {
        juce::RectangleList<float> lines;
        lines.addWithoutMerging ({ 0.0f, 0.0f, (float) width, 1.0f });

        for (auto y : strip.getRowBottoms())
            lines.addWithoutMerging ({ 0.0f, (float) y, (float) width, 1.0f });

        // Whole-number division: step lines need an average of at least 2 pixels per step. For 16
        // steps, a width of 32 has them and a width of 31 does not.
        if (! stepXs.isEmpty() && width / stepXs.size() > 1)
        {
            // Step lines stop at the footer's top, while the line at the section's left edge runs
            // the full height.
            const float lineHeight = (float) (footer != nullptr ? footer->getY() : height);

            for (auto x : stepXs)
                if (x < (float) (width - 1))
                    lines.addWithoutMerging ({ x, 0.0f, 1.0f, lineHeight });

            lines.addWithoutMerging ({ 0.0f, 0.0f, 1.0f, (float) height });
        }

        lines.addWithoutMerging ({ 0.0f, (float) (height - 1), (float) width, 1.0f });
        g.setColour (textColourOpaque.withAlpha (0.1f));
        g.fillRectList (lines);
    }

    g.setColour (textColourOpaque.withAlpha (isRepeat ? 0.3f : 0.7f));
    g.fillPath (cellsPath);
    g.setColour (red);
    g.fillPath (playingCellsPath);

    // The hovered step is checked against the present edges, as their number may have dropped
    // since the mouse last moved.
    if (hoverStep >= 0 && hoverRow >= 0 && hoverStep < stepXs.size())
    {
        const auto edges = getStepEdgesOf (hoverStep);
        const auto rows = strip.getRowRange (hoverRow);
        const juce::Rectangle<float> cell (edges.getStart(), (float) rows.getStart(), edges.getLength(), (float) rows.getLength());
        g.setColour (textColourOpaque);
        // The outline is a fifth of the cell's smaller side, at most 2 pixels: a cell 8 wide and
        // 20 high gets 1.6.
        g.drawRoundedRectangle (cell.reduced (0.5f, 1.0f), 2.0f,
                                juce::jmin (0.2f * cell.getWidth(), 0.2f * cell.getHeight(), 2.0f));
    }
}

// Makes and deletes the children as well as placing them, so it also has to run when the strip's
// readiness or editor setting changes without a change of size.
void VariationComponent::resized()
{
    if (! isReady() || isRepeat)
    {
        velocityEditor = nullptr;
        footer = nullptr;
        return;
    }

    const bool wantEditor = strip.isVelocityEditorShown();

    if (wantEditor && velocityEditor == nullptr)
    {
        velocityEditor = std::make_unique<VelocityGateEditor> (*this);
        addAndMakeVisible (*velocityEditor);
    }
    else if (! wantEditor)
    {
        velocityEditor = nullptr;
    }

    if (footer == nullptr)
    {
        footer = std::make_unique<FooterComp> (*this);
        addAndMakeVisible (*footer);
    }

    auto area = getLocalBounds();
    // The footer is cut off first because the editor's height is a share of what remains. In a
    // grid 200 high, 182 remain, and a share of 0.3 gives an editor of 55 pixels. The editor's
    // mouseDrag computes the share on the same basis.
    footer->setBounds (area.removeFromBottom (StepStrip::footerHeight));

    if (velocityEditor != nullptr)
        velocityEditor->setBounds (area.removeFromBottom (juce::roundToInt (area.getHeight() * strip.getEditorUpdater().getVelocityHeight())));
}

//==============================================================================
juce::PopupMenu VariationComponent::createPatternMenu() const
{
    auto& clip = strip.getStepClip();
    juce::PopupMenu m;
    m.addItem (newPatternID, TRANS ("New pattern"));
    m.addItem (copyToNewPatternID, TRANS ("Copy to new pattern"));
    m.addItem (clearAllNotesID, TRANS ("Clear all notes"));
    m.addItem (randomiseStepsID, TRANS ("Randomise each step"));
    m.addSeparator();
    m.addItem (insertDuplicateSectionID, TRANS ("Insert duplicate section"));
    m.addItem (appendDuplicateSectionID, TRANS ("Append duplicate section"));
    // Greyed out for the last remaining section; applyPatternMenuResult checks this again when the
    // answer arrives.
    m.addItem (removeSectionID, TRANS ("Remove section"), clip.getPatternInstances().size() > 1);
    m.addSeparator();

    const int numPatterns = clip.getPatterns().size();

    for (int k = 1; k <= numPatterns; ++k)
        m.addItem (firstPatternID + k - 1, TRANS ("Pattern 123").replace ("123", juce::String (k)));

    return m;
}

void VariationComponent::showPatternMenu()
{
    // From the message loop, once the press that asked has been handled; the grid may be gone
    // (the sections rebuilt) by the time the menu answers.
    juce::Component::SafePointer<VariationComponent> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        if (safe == nullptr)
            return;

        // The menu is built here, not when the press came in, so it lists the patterns as they are
        // when it opens. A result of 0 means it was dismissed.
        const int result = ApplicationServices::get().showMenu (safe->createPatternMenu());

        if (safe != nullptr && result != 0)
            safe->applyPatternMenuResult (result);
    });
}

// Applies a menu choice. Section changes are made to a local sequence and reach the clip through
// storePatternOrder at the end; clearing and randomising act on the pattern directly.
void VariationComponent::applyPatternMenuResult (int result)
{
    if (instance == nullptr)
        return;

    auto& clip = strip.getStepClip();
    clip.edit.startUndoTransactionTimer();

    auto sequence = clip.getPatternInstances();
    const int b = sequence.indexOf (instance.get());

    // The section may have left the clip while the menu was open.
    if (b < 0)
        return;

    auto pattern = getPattern();
    const int patternIndex = instance->patternIndex;

    switch (result)
    {
        case newPatternID:
            // The call's result less one is used as the new pattern's index.
            sequence.set (b, new StepClip::PatternInstance (clip, clip.addEmptyPattern() - 1));
            break;

        case copyToNewPatternID:
            sequence.set (b, new StepClip::PatternInstance (clip, clip.appendPatternCopy (pattern) - 1));
            break;

        case clearAllNotesID:           pattern.clear(); break;
        case randomiseStepsID:          pattern.randomiseSteps(); break;
        // Duplicates refer to the same pattern index, not to a copy of the pattern. Inserting puts
        // the duplicate before this section, while appending puts it at the end of the clip: with
        // patterns 0 1 2 and the menu on the middle section, they give 0 1 1 2 and 0 1 2 1.
        case insertDuplicateSectionID:  sequence.insert (b, new StepClip::PatternInstance (clip, patternIndex)); break;
        case appendDuplicateSectionID:  sequence.add (new StepClip::PatternInstance (clip, patternIndex)); break;

        case removeSectionID:
            // A clip always keeps one section.
            if (sequence.size() < 2)
                return;

            sequence.remove (b);
            break;

        default:
            // Results outside the pattern items leave without storing anything.
            if (! juce::isPositiveAndBelow (result - firstPatternID, clip.getPatterns().size()))
                return;

            sequence.set (b, new StepClip::PatternInstance (clip, result - firstPatternID));
            break;
    }

    clip.storePatternOrder (sequence);
}

//==============================================================================
FooterComp::FooterComp (VariationComponent& g)  : grid (g)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::String FooterComp::getTooltip()
{
    return TRANS ("Click to select this pattern. When selected, click to change the pattern");
}

void FooterComp::resized()
{
    label = { 10, 0, 54, getHeight() };
}

void FooterComp::paint (juce::Graphics& g)
{
    g.setColour ((grid.isInstanceSelected() ? red : dark).withAlpha (0.5f));
    g.fillAll();

    if (auto* instance = grid.getInstance())
    {
        g.setColour (light.withAlpha (isMouseOver() ? 1.0f : 0.6f));
        g.setFont (g.getCurrentFont().withHeight ((float) label.getHeight() * 0.95f));
        g.drawText (juce::String (instance->patternIndex + 1), label, juce::Justification::centred, false);
    }
}

void FooterComp::mouseDown (const juce::MouseEvent& e)
{
    // Read before the select call, which may change it; otherwise the first click on a footer
    // could open the menu instead of only selecting.
    const bool wasSelected = grid.isInstanceSelected();

    if (e.mods.isLeftButtonDown())
        grid.getStrip().getSelectionManager().select (grid.getInstance(), e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown());

    if (wasSelected || e.mods.isPopupMenu())
        grid.showPatternMenu();
}

//==============================================================================
VelocityGateEditor::VelocityGateEditor (VariationComponent& g)  : grid (g)
{
}

VelocityGateEditor::~VelocityGateEditor()
{
    // Ends the hold taken in mouseDown if the editor is deleted before the mouse is released.
    transportHold = nullptr;
}

juce::String VelocityGateEditor::getTooltip()
{
    return TRANS ("Click to change velocity and gate; Hold shift to edit velocity; Hold alt to edit gate; Hold-ctrl to ignore snapping or enter notes");
}

// Besides returning the channel, this settles the channel index: -1 is replaced by the first
// selected channel and then kept until setChannelIndex. Methods that use the index call this first
// and give up on null, which also covers an index past the last channel.
StepClip::Channel* StepStrip::VariationComponent::VelocityGateEditor::getSelectedChannel()
{
    FERVALINE_CRASH_TRACER
    auto& channels = grid.getStrip().getStepClip().getChannels();

    if (channel == -1)
    {
        auto& sm = grid.getStrip().getSelectionManager();

        for (int i = 0; i < channels.size(); ++i)
            if (sm.isSelected (channels.getUnchecked (i)))
            {
                channel = i;
                break;
            }
    }

    return juce::isPositiveAndBelow (channel, channels.size()) ? channels.getUnchecked (channel) : nullptr;
}

void VelocityGateEditor::setChannelIndex (int newChannel)
{
    channel = newChannel;
    updateBars();
}

// The order of the tests matters: getSelectedChannel has to settle the channel index before
// getNote uses it.
bool StepStrip::VariationComponent::VelocityGateEditor::isNoteOnAtIndex (int step)
{
    FERVALINE_CRASH_TRACER
    return step >= 0 && getSelectedChannel() != nullptr && grid.getPattern().getNote (channel, step);
}

int VelocityGateEditor::yToVelocity (int y) const
{
    const int h = getHeight();

    // At 4 pixels or less there is no range between the 2-pixel margins and the division below
    // could be by zero; the caller takes -1 as no change.
    if (h - 2 <= 2)
        return -1;

    // The top margin gives 127 and the bottom one 0. In an editor 104 high, y = 2 gives 127, y =
    // 27 gives 95 and y = 102 gives 0.
    return juce::roundToInt (127.0 - 127.0 / (h - 4) * (juce::jlimit (2, h - 2, y) - 2));
}

// The bar stands on the bottom edge, its height following the velocity and its width the gate,
// less a small inset. A gate of 0.5 on a step from 10 to 30 is 10 wide, and the inset of 1.25 puts
// its right edge at 18.75.
juce::Rectangle<float> StepStrip::VariationComponent::VelocityGateEditor::getRectangleToDraw (double gate, int velocity, float x0, float x1, int height)
{
    FERVALINE_CRASH_TRACER
    const float hb = (float) velocity / 127.0f * (float) height;
    const float wb = (x1 - x0) * (float) gate;
    return juce::Rectangle<float> (x0, (float) height - hb, wb, hb)
             .reduced (juce::jlimit (0.5f, 2.0f, wb * 0.125f), juce::jlimit (0.5f, 2.0f, hb * 0.125f));
}

// Makes a bar for each step of the channel that is on and has both a velocity and a gate above
// zero.
void VelocityGateEditor::updateBars()
{
    barsPath.clear();

    if (! grid.isVisible())
        return;

    if (getSelectedChannel() != nullptr)
    {
        // The channel index is valid here only because getSelectedChannel has just settled it.
        const auto row = grid.getPattern().getSnapshot (channel);
        const int numSteps = grid.getStepEdges().size();

        for (int i = row.steps.findNextSetBit (0); i >= 0 && i < numSteps; i = row.steps.findNextSetBit (i + 1))
        {
            const int velocity = row.getVelocity (i);
            const double gate = row.getGate (i);

            if (velocity > 0 && gate > 0.0)
            {
                const auto edges = grid.getStepEdgesOf (i);
                barsPath.addRoundedRectangle (getRectangleToDraw (gate, velocity, edges.getStart(), edges.getEnd(), getHeight()), 2.0f);
            }
        }
    }

    repaint();
}

bool StepStrip::VariationComponent::VelocityGateEditor::isGateUnderPixel (float x, float y)
{
    FERVALINE_CRASH_TRACER

    if (getSelectedChannel() == nullptr)
        return false;

    // The editor spans the grid's full width from x = 0, so its x values can be used with the
    // grid's step edges unconverted.
    const int step = grid.getStepAtX (x);

    if (step < 0)
        return false;

    auto pattern = grid.getPattern();
    const int velocity = pattern.getVelocity (channel, step);
    const double gate = pattern.getGate (channel, step);

    if (velocity <= 0 || gate <= 0.0)
        return false;

    const auto edges = grid.getStepEdgesOf (step);
    const auto bar = getRectangleToDraw (gate, velocity, edges.getStart(), edges.getEnd(), getHeight());
    // Tests against the bar as drawn, inset included, with a pixel of tolerance either side of its
    // right edge and no reach above its top.
    return y >= bar.getY() && std::abs (x - bar.getRight()) <= 1.0f;
}

double StepStrip::VariationComponent::VelocityGateEditor::getGateAtPixel (float xInStep, float stepWidth, int mouseX)
{
    FERVALINE_CRASH_TRACER
    double g = stepWidth == 0.0f ? 1.0 : juce::jlimit (0.0, 1.0, (double) xInStep / stepWidth);

    if (ignoreSnap || juce::ModifierKeys::currentModifiers.isCtrlDown())
        return g;

    auto& strip = grid.getStrip();
    const double time = strip.xToTime (grid.getX() + mouseX);
    int denominator = 4;

    // The step is divided by the denominator in force at the mouse's time, or by 3 for triplets; 4
    // stands in where no time signature is found.
    if (auto* sig = strip.getStepClip().edit.getTempoSequence().getTimeSigAt (time))
        denominator = sig->isTriplets() ? 3 : juce::jmax (1, sig->getDenominator());

    const double q = 1.0 / denominator;
    // Rounds to the nearest division, with exact halves going down. In quarters, 0.38 gives 0.5
    // and 0.375 gives 0.25, while anything up to 0.125 gives 0.
    return std::floor (g / q + 0.5 - 1.0e-10) * q;
}

// Picks what a press at this point would edit. It runs on moves and on the press but not during a
// drag, so the mode holds until release even if the modifiers change.
void VelocityGateEditor::chooseMode (const juce::MouseEvent& e)
{
    const bool wasResizing = resizing;
    editVelocity = editGate = resizing = false;

    // The top two pixels are the handle for resizing the editor, the same band that paint
    // highlights.
    if (e.y > 1)
    {
        editVelocity = e.mods.isShiftDown();
        editGate = e.mods.isAltDown();

        if (! editVelocity && ! editGate)
        {
            if (isGateUnderPixel ((float) e.x, (float) e.y))
                editGate = true;
            else
                editVelocity = true;
        }
    }
    else
    {
        resizing = true;
    }

    if (resizing != wasResizing)
        repaint (0, 0, getWidth(), 2);
}

juce::MouseCursor VelocityGateEditor::getMouseCursor()
{
    if (resizing)                   return juce::MouseCursor::UpDownResizeCursor;
    if (editVelocity && editGate)   return juce::MouseCursor::UpDownLeftRightResizeCursor;
    if (editVelocity)               return juce::MouseCursor::UpDownResizeCursor;
    if (editGate)                   return juce::MouseCursor::LeftRightResizeCursor;

    if (auto* parent = getParentComponent())
        return parent->getMouseCursor();

    return {};
}

void VelocityGateEditor::mouseMove (const juce::MouseEvent& e)
{
    chooseMode (e);
}

void VelocityGateEditor::mouseDown (const juce::MouseEvent& e)
{
    if (StripWindow::findFor (this) == nullptr)
    {
        editVelocity = editGate = resizing = false;
        return;
    }

    // Kept until mouseUp, so one hold spans the whole gesture.
    transportHold = std::make_unique<TransportControl::ScopedRebuildHold> (grid.getStrip().getTransport());
    stepAtMouseDown = grid.getStepAtX ((float) e.x);
    noteOnAtMouseDownStep = isNoteOnAtIndex (stepAtMouseDown);
    chooseMode (e);

    if (editVelocity || editGate)
    {
        grid.getStrip().getStepClip().edit.startUndoTransactionTimer();
        setVelocityAndGate (editVelocity, editGate, e.mods.isCtrlDown(), e.x, e.y);
    }
}

void VelocityGateEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (editVelocity || editGate)
    {
        setVelocityAndGate (editVelocity, editGate, e.mods.isCtrlDown(), e.x, e.y);
    }
    else if (resizing)
    {
        if (auto* parent = getParentComponent())
        {
            const int y = e.getEventRelativeTo (parent).y;
            // Same basis as the grid's resized, so the editor's top edge follows the mouse.
            const int available = parent->getHeight() - (grid.getStrip().shouldShowFooter() ? StepStrip::footerHeight : 0);

            if (available > 0)
                grid.getStrip().getEditorUpdater().setVelocityHeight (1.0f - (float) y / (float) available);
        }
    }
}

void VelocityGateEditor::mouseUp (const juce::MouseEvent&)
{
    transportHold = nullptr;
    editVelocity = editGate = resizing = false;
    stepAtMouseDown = -1;
}

void StepStrip::VariationComponent::VelocityGateEditor::setVelocityAndGate (bool velocity, bool gate, bool ctrl, int x, int y)
{
    FERVALINE_CRASH_TRACER

    if (getSelectedChannel() == nullptr)
        return;

    const int i = grid.getStepAtX ((float) x);

    if (i < 0)
        return;

    const auto edges = grid.getStepEdgesOf (i);
    // A gate edit stays with the pressed step wherever the mouse goes; velocity alone follows the
    // mouse, so one sweep can set a run of steps.
    const int step = gate ? stepAtMouseDown : i;

    if (step < 0)
        return;

    auto pattern = grid.getPattern();
    // Without Ctrl the step needs a note. The state remembered from the press lets a drag on that
    // step carry on even if the step no longer reads as on.
    const bool allowed = ctrl || (step == stepAtMouseDown && noteOnAtMouseDownStep) || pattern.getNote (channel, step);

    if (! allowed)
    {
        GlobalFunctions::showBubbleMessageAt (TRANS ("No note at step"), this,
                                              { juce::roundToInt (edges.getEnd()), 0, 1, getHeight() }, 0);
        return;
    }

    // Read by getGateAtPixel further down and reset before leaving, so it applies to this edit
    // only.
    ignoreSnap = ctrl;

    if (velocity)
    {
        const int v = yToVelocity (y);

        if (v >= 0)
            pattern.setVelocity (channel, step, v);
    }

    if (gate)
    {
        // Beyond the pressed step the gate goes to its limit: after a press on step 3, the mouse
        // over step 5 gives 1.0 and over step 2 gives 0.0. Only within the step is the position
        // measured.
        double g = i > stepAtMouseDown ? 1.0 : 0.0;

        if (i == stepAtMouseDown)
            g = getGateAtPixel ((float) x - edges.getStart(), edges.getLength(), x);

        pattern.setGate (channel, stepAtMouseDown, g);
    }

    ignoreSnap = false;
    // Follows the writes because the caption reads its values back from the pattern.
    showVelocityGateCaption (x, channel, step);
    grid.updatePaths();
}

juce::String VelocityGateEditor::getCaption (int channelIndex, int step)
{
    auto pattern = grid.getPattern();
    const int velocity = pattern.getVelocity (channelIndex, step);
    const double gate = pattern.getGate (channelIndex, stepAtMouseDown);
    juce::String text;

    // One "Off" replaces the separate lines when velocity or gate is zero. When a velocity sweep
    // has left the pressed step, that step's gate is not considered.
    if ((editGate || step == stepAtMouseDown) && (velocity < 1 || gate == 0.0))
        text = TRANS ("Off");

    if (text.isEmpty())
    {
        if (editVelocity)
            text << TRANS ("Velocity") << ": "
                 << (velocity < 1 ? TRANS ("Off") : juce::String (juce::roundToInt (velocity / 127.0 * 100.0)) + "%");

        if (editGate)
        {
            if (text.isNotEmpty())
                text << "\r\n";

            text << TRANS ("Gate") << ": " << (gate > 0.0 ? juce::String (gate) : TRANS ("Off"));
        }
    }

    return text;
}

void StepStrip::VariationComponent::VelocityGateEditor::showVelocityGateCaption (int x, int channelIndex, int step)
{
    FERVALINE_CRASH_TRACER
    GlobalFunctions::showBubbleMessageAt (getCaption (channelIndex, step), this, { x, 0, 1, getHeight() }, 0);
}

void VelocityGateEditor::paint (juce::Graphics& g)
{
    auto bounds = getLocalBounds();
    g.setColour (dark.withAlpha (0.2f));
    g.fillRect (bounds);

    g.setGradientFill (juce::ColourGradient::vertical (textColourOpaque.withAlpha (0.5f), 0.0f,
                                                       textColourOpaque.withAlpha (0.1f), (float) getHeight()));
    g.fillPath (barsPath);

    g.setColour (textColourOpaque.withAlpha (0.4f));

    if (getSelectedChannel() == nullptr)
        g.drawText (TRANS ("No channel selected"), bounds.reduced (5), juce::Justification::centred, true);

    if (resizing)
        g.fillRect (0, 0, getWidth(), 2);
}
