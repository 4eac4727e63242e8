/*
 * Draws the clip's note velocities as stems and turns mouse gestures into velocity changes. Pencil
 * and line gestures end in applyVelocityLine(), which works over a range of beats, while the
 * select tool finds one note with findNoteNear() and then shifts velocities in
 * dragGrabbedVelocity(). Pointer positions become beats through beatAt() and velocities through
 * yToVelocity(); painting goes the opposite way. The panel listens to the tool status to show or
 * hide itself.
 */
#include "MidiVelocityEditorPanel.h"
#include "../ColourVariables.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

MidiVelocityEditorPanel::MidiVelocityEditorPanel (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : MidiEditorWindowBase (status, s, sm),
      MouseHoverDetector (hoverTimeMs)
{
    status.addListener (this);
    setHoverComponent (this);
    // Listeners hear only of later changes, so the present setting is read once here.
    updateVisibility();
}

MidiVelocityEditorPanel::~MidiVelocityEditorPanel()
{
    getToolStatus().removeListener (this);
    setHoverComponent (nullptr);
}

void MidiVelocityEditorPanel::updateVisibility()
{
    setVisible (getToolStatus().getShowVelocities());
}

void MidiVelocityEditorPanel::toolPropertyChanged (MidiToolStatus&)
{
    updateVisibility();
}

void MidiVelocityEditorPanel::setHeightProportion (float p)
{
    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->midiVelocityHeight.get() != p)
        view->midiVelocityHeight = p;

    getStrip().layoutEditorPanels();
}

//==============================================================================
MidiList& MidiVelocityEditorPanel::getNotes() const
{
    return getStrip().getMidiClip().getCurrentTakeList();
}

double MidiVelocityEditorPanel::beatAt (int px) const
{
    // px is relative to this panel while the strip counts from its own left edge, hence the added
    // getX(); beatToPanelX() takes it off again.
    return getStrip().xToBeat (px + getX(), true);
}

float MidiVelocityEditorPanel::beatToPanelX (double beat) const
{
    return getStrip().beatToXFloat (beat, true) - (float) getX();
}

// One velocity step covers 128 controller values, so 12800 to 12927 all give 100, and
// velocityToY() goes back with 100 * 128 = 12800.
int MidiVelocityEditorPanel::yToVelocity (double py, int height)
{
    return yToControllerValue (py, height) / 128;
}

double MidiVelocityEditorPanel::velocityToY (int velocity, int height)
{
    return controllerValueToY (velocity * 128, height);
}

MidiNote* MidiVelocityEditorPanel::findNoteNear (int px, int tolerance) const
{
    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (clip.getNumTakes (true) == 0)
        return nullptr;

    const double target = beatAt (px);
    const double left = beatAt (px - tolerance), right = beatAt (px + tolerance);
    const bool onlySelected = strip.hasSelectedNotes();
    auto& notes = getNotes().getNotes();
    MidiNote* nearest = nullptr;
    double nearestDistance = right - target;

    // Walks back from the latest start, so the first note before left ends the search; this needs
    // the list sorted by start.
    for (int i = notes.size(); --i >= 0;)
    {
        auto* n = notes.getUnchecked (i);

        if (n->getStartBeat() < left)
            break;

        if (onlySelected && ! strip.isNoteSelected (n))
            continue;

        const double distance = std::abs (n->getQuantisedStartBeat (&clip) - target);

        // nearestDistance starts at the tolerance in beats, so a note exactly that far off is not
        // taken. With 0.25 beats and a target of 4.0, notes at 4.2 and 3.9 are met in that order:
        // 0.2 is accepted, then 0.1 beats it.
        if (distance < nearestDistance)
        {
            nearest = n;
            nearestDistance = distance;
        }
    }

    return nearest;
}

void MidiVelocityEditorPanel::applyVelocityLine (int y1, int y2, double beat2, double beat1)
{
    auto& strip = getStrip();

    if (strip.getMidiClip().getNumTakes (true) == 0)
        return;

    double b0 = beat1, b1 = beat2;
    int ya = y1, yb = y2;

    // y1 belongs to beat1 and y2 to beat2. A stroke drawn leftwards swaps beats and heights
    // together, so each height stays with its beat.
    if (b1 < b0)
    {
        std::swap (b0, b1);
        std::swap (ya, yb);
    }

    // Equal beats leave no range and would divide by zero below, so a stroke without sideways
    // movement changes nothing.
    if (! (b1 > b0))
        return;

    const bool onlySelected = strip.hasSelectedNotes();
    const bool oneSelected = strip.getNumSelectedNotes() == 1;
    auto* um = getUndoManager();
    auto& notes = getNotes().getNotes();

    // The list stays sorted by start, and velocities do not change the order.
    for (int i = notes.size(); --i >= 0;)
    {
        auto* n = notes.getUnchecked (i);
        const double s = n->getStartBeat();

        if (s < b0)
            break;

        if (s >= b1 || (onlySelected && ! strip.isNoteSelected (n)))
            continue;

        // Straight-line interpolation: from height 10 at beat 2 to height 50 at beat 4, a note at
        // beat 3 gets 40 * 1 / 2 + 10 = 30.
        const double py = (yb - ya) * (s - b0) / (b1 - b0) + ya;
        const int velocity = yToVelocity (py, getHeight());
        n->setVelocity (velocity, um);

        // The new-note velocity of the tool status follows a lone selected note; with several
        // there is no single value to take.
        if (oneSelected && strip.isNoteSelected (n))
            getToolStatus().setVelocity (*selectionManager, velocity);
    }

    if (auto* events = strip.getSelectedEventsIfMade())
        events->markChanged();

    repaint();
}

//==============================================================================
void MidiVelocityEditorPanel::mouseDownSelect (const juce::MouseEvent& e)
{
    // With no note in reach an invalid tree is stored, which makes the whole drag do nothing.
    auto* n = findNoteNear (e.x, 10);
    grabbedNote = n != nullptr ? n->state : juce::ValueTree();
}

void MidiVelocityEditorPanel::mouseDragSelect (const juce::MouseEvent& e)  { dragGrabbedVelocity (e); }
void MidiVelocityEditorPanel::mouseUpSelect (const juce::MouseEvent& e)    { dragGrabbedVelocity (e); }

void MidiVelocityEditorPanel::dragGrabbedVelocity (const juce::MouseEvent& e)
{
    if (! grabbedNote.isValid())
        return;

    auto* um = getUndoManager();

    // Every step starts from the velocities at the press, so steps never pile up.
    if (um != nullptr && um->getNumActionsInCurrentTransaction() > 0)
        um->undoCurrentTransactionOnly();

    // Looked up after the undo, so getVelocity() below gives the velocity at the press. With the
    // grabbed note at 80 and another selected at 60, a pointer at 100 gives delta 20 and asks for
    // 100 and 80; moving on to 90 first restores 80 and 60, then asks for 90 and 70.
    auto* grabbed = getNotes().getNoteFor (grabbedNote);

    if (grabbed == nullptr)
        return;

    auto& strip = getStrip();
    const int velocity = yToVelocity (e.y, getHeight());

    if (e.mods.isAnyModifierKeyDown())
    {
        grabbed->setVelocity (velocity, um);
    }
    else
    {
        const int delta = velocity - grabbed->getVelocity();
        auto notes = strip.getSelectedNotes();
        notes.addIfNotAlreadyThere (grabbed);

        getNotes().setNoteValues (MidiList::NoteValue::velocity, notes,
                                  [delta] (const MidiNote& n) { return n.getVelocity() + delta; }, um);
    }

    if (auto* events = strip.getSelectedEventsIfMade())
        events->markChanged();

    repaint();
}

void MidiVelocityEditorPanel::mouseDownPencil (const juce::MouseEvent& e)
{
    currentBeat = beatAt (e.x);
    currentY = e.y;
    lineActive = false;
}

void MidiVelocityEditorPanel::mouseDragPencil (const juce::MouseEvent& e)
{
    const double beat = beatAt (e.x);
    // Each segment starts where the last one ended, so notes passed over in a quick move are still
    // set.
    applyVelocityLine (currentY, e.y, beat, currentBeat);
    currentBeat = beat;
    currentY = e.y;
}

void MidiVelocityEditorPanel::mouseUpPencil (const juce::MouseEvent& e)
{
    mouseDragPencil (e);
}

void MidiVelocityEditorPanel::mouseDownEraser (const juce::MouseEvent&)
{
    lineActive = false;
}

void MidiVelocityEditorPanel::mouseDownLine (const juce::MouseEvent& e)
{
    lineActive = true;
    lineStartBeat = currentBeat = beatAt (e.x);
    lineStartY = currentY = e.y;
}

void MidiVelocityEditorPanel::mouseDragLine (const juce::MouseEvent& e)
{
    currentBeat = beatAt (e.x);
    currentY = e.y;
    repaint();
}

void MidiVelocityEditorPanel::mouseUpLine (const juce::MouseEvent& e)
{
    // This call has already asked for a repaint, which runs after lineActive is cleared, so the
    // drawn line vanishes even if applyVelocityLine() returns early.
    mouseDragLine (e);
    lineActive = false;
    applyVelocityLine (lineStartY, e.y, currentBeat, lineStartBeat);
}

//==============================================================================
void MidiVelocityEditorPanel::mouseHovered (int px, int)
{
    if (auto* n = findNoteNear (px, 8))
    {
        const int noteX = juce::roundToInt (beatToPanelX (n->getQuantisedStartBeat (&getStrip().getMidiClip())));
        const int noteY = juce::roundToInt (velocityToY (n->getVelocity(), getHeight()));
        GlobalFunctions::showBubbleMessageAt (TRANS ("Velocity") + ": " + juce::String (n->getVelocity()), this,
                                              { noteX, noteY, 1, 1 }, 0);
    }
}

void MidiVelocityEditorPanel::mouseMovedAfterHover()
{
    GlobalFunctions::showBubbleMessageAt ({}, this, {}, 0);
}

//==============================================================================
void MidiVelocityEditorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (dark.withAlpha (0.2f));
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, w, 1);

    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (clip.getNumTakes (true) > 0)
    {
        const auto visible = g.getClipBounds();
        // Without looping the limit lies far beyond the notes, so none counts as a repetition.
        const float firstCycleEnd = clip.isLooping() ? getFirstLoopCycleEndX() : 1.0e9f;
        const bool anySelected = strip.hasSelectedNotes();
        const bool muted = clip.isMuted();
        const float offsetX = (float) getX();

        for (auto* n : clip.getSequenceLooped().getNotes())
        {
            const float nx = strip.beatToXFloat (n->getQuantisedStartBeat (&clip), false) - offsetX;

            // Counts on the notes coming in order of position: one past the right edge ends the
            // loop.
            if (nx - 1.0f > (float) visible.getRight())
                break;

            if (nx + 3.0f < (float) visible.getX())
                continue;

            // The half pixel absorbs rounding: with the first cycle ending at 200, a note at 199.6
            // already counts as a repetition.
            const bool repetition = nx >= firstCycleEnd - 0.5f;
            auto colour = muted ? midiGrey : MidiToolStatus::getNoteColour (n->getColour());

            if (! anySelected)
                colour = repetition ? colour.overlaidWith (red.withAlpha (0.5f)) : colour;
            else if (repetition)
                colour = colour.withAlpha (0.25f).overlaidWith (red.withAlpha (0.5f));
            else if (strip.isNoteSelected (n))
                colour = red;
            else
                colour = colour.withAlpha (0.25f);

            const float vy = (float) velocityToY (n->getVelocity(), h);
            g.setColour (colour);
            // The stem starts at the lower edge of the circle drawn around vy; its other end can
            // run past the bottom of the panel, where it is clipped.
            g.fillRect (juce::Rectangle<float> (nx - 1.0f, vy + 2.0f, 1.0f, (float) h - 4.0f));
            g.drawEllipse (nx - 2.5f, vy - 2.0f, 4.0f, 4.0f, 1.0f);
        }
    }

    if (lineActive)
    {
        g.setColour (juce::Colours::black);
        g.drawLine (beatToPanelX (lineStartBeat), (float) lineStartY, beatToPanelX (currentBeat), (float) currentY, 2.0f);
    }

    MidiEditorWindowBase::paint (g);
}
