/*
 * Shades the parts of a track's lane that its comp does not give to it and turns mouse gestures
 * into edits of the comp's sections. Pixels become comp times through the range last passed to
 * setVisibleRange. updateDragMode decides from such a time what lies under the mouse, and
 * mouseDrag acts on that mode until mouse-up. Edits go straight to the comp, and changes to its
 * state tree bring a repaint.
 */
#include "TrackCompEditor.h"
#include "TrackCompEditorList.h"
#include "StripWindow.h"
#include "../ColourVariables.h"
#include "../RenderingHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

TrackComponent::CompEditor::CompEditor (Track& t, TrackComp& c)
    : track (&t), comp (&c)
{
    comp->state.addListener (this);
    editorList = EditorList::join (*this);
}

TrackComponent::CompEditor::~CompEditor()
{
    EditorList::leave (*this);
    comp->state.removeListener (this);
}

//==============================================================================
void TrackComponent::CompEditor::setVisibleRange (double start, double end, bool forceRepaint)
{
    // A width of zero gives zero seconds per pixel, which compTimeToX answers with 0 instead of
    // dividing.
    const auto newSecondsPerPixel = getWidth() > 0 ? (end - start) / getWidth() : 0.0;

    if (forceRepaint || start != viewStart || end != viewEnd || newSecondsPerPixel != secondsPerPixel)
    {
        viewStart = start;
        viewEnd = end;
        secondsPerPixel = newSecondsPerPixel;
        repaint();
    }
}

double TrackComponent::CompEditor::secondsToCompTime (double seconds) const
{
    return comp->isInBeats() ? track->edit.getTempoSequence().timeToBeats (seconds) : seconds;
}

double TrackComponent::CompEditor::compTimeToSeconds (double t) const
{
    return comp->isInBeats() ? track->edit.getTempoSequence().beatsToTime (t) : t;
}

double TrackComponent::CompEditor::xToCompTime (int x) const
{
    // The pixel is scaled in seconds first and converted to beats afterwards, because beats are
    // not evenly spaced across the lane when the tempo changes.
    return secondsToCompTime (x * secondsPerPixel + viewStart);
}

int TrackComponent::CompEditor::compTimeToX (double t) const
{
    if (secondsPerPixel <= 0.0)
        return 0;

    return juce::roundToInt ((compTimeToSeconds (t) - viewStart) / secondsPerPixel);
}

bool TrackComponent::CompEditor::inCompEditingMode() const
{
    if (isCompEditingMode != nullptr)
        return isCompEditingMode();

    auto* window = StripWindow::findFor (const_cast<CompEditor*> (this));
    return window != nullptr && window->isCompEditing;
}

bool TrackComponent::CompEditor::isAltKeyDown()
{
    return isAltDown != nullptr ? isAltDown() : juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown();
}

bool TrackComponent::CompEditor::hitTest (int, int)
{
    // Outside comp editing, or while Alt is held, the mouse passes through to whatever lies
    // behind.
    return inCompEditingMode() && ! isAltKeyDown();
}

//==============================================================================
void TrackComponent::CompEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto viewStartTime = secondsToCompTime (viewStart), viewEndTime = secondsToCompTime (viewEnd);

    juce::RectangleList<int> included;

    for (auto& s : comp->getSectionsWithTimes (track.get()))
    {
        // The view's ends were converted to comp time above, so beats are compared with beats. A
        // section that merely touches an edge is skipped.
        if (s.end <= viewStartTime || s.start >= viewEndTime)
            continue;

        auto left = juce::jmax (0, compTimeToX (s.start));
        auto right = juce::jmin (getWidth(), compTimeToX (s.end));

        // Left unmerged so that two adjoining sections keep their own rectangles and get edge
        // lines where they meet.
        if (right > left)
            included.addWithoutMerging ({ left, 0, right - left, getHeight() });
    }

    juce::RectangleList<int> excluded (bounds);
    excluded.subtract (included);

    // Time before 0 is not shaded as excluded. A view from -2 s to 8 s on 500 pixels puts time 0
    // at x 100, so the first 100 pixels stay clear.
    if (viewStart < 0.0)
        excluded.subtract (bounds.withWidth (juce::jmax (0, compTimeToX (secondsToCompTime (0.0)))));

    if (! inCompEditingMode())
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRectList (excluded);
        return;
    }

    const auto alpha = isAltKeyDown() ? 0.3f : 0.6f;
    g.setColour (quantiseToPaletteColour (comp->excludedColour.get()).withAlpha (alpha));
    g.fillRectList (excluded);
    g.setColour (comp->includedColour.get().withAlpha (alpha));
    g.fillRectList (included);

    // The edge lines are gathered in one list before filling, so that overlapping ones are not
    // blended twice with the translucent colour. Rectangles one pixel wide get none.
    juce::RectangleList<int> edges;

    for (auto& r : included)
    {
        if (r.getWidth() > 1)
        {
            edges.add (r.withWidth (1));
            edges.add (r.withX (r.getRight() - 1).withWidth (1));
        }
    }

    edges.consolidate();
    g.setColour (light.withAlpha (0.6f));
    g.fillRectList (edges);
}

//==============================================================================
void TrackComponent::CompEditor::updateDragMode (int x)
{
    // Cleared first, so a position before time 0 ends with no mode and no section.
    dragMode = none;
    section = nullptr;
    const auto t = xToCompTime (x);

    if (t >= 0.0)
    {
        // The search reaches 3 pixels left and 2 right of the mouse: at 0.01 s per pixel and t = 5
        // that is 4.97 to 5.02. In beats both ends go through the tempo conversion, since a pixel
        // has no fixed length there.
        auto from = comp->isInBeats() ? xToCompTime (x - 3) : t - 3.0 * secondsPerPixel;
        auto to = comp->isInBeats() ? xToCompTime (x + 2) : t + 2.0 * secondsPerPixel;
        from = juce::jmax (0.0, from);
        // Keeps the range ordered, not before 0 and, unless that would put it before its start,
        // not past the visible end.
        to = juce::jmax (from, juce::jmin (to, secondsToCompTime (viewEnd)));

        bool isStartEdge = false;

        // A boundary wins over the section body, so the edges of a section can be grabbed although
        // the mouse is also inside it.
        if (auto* s = comp->findSectionBoundary (track.get(), from, to, isStartEdge))
        {
            section = s;
            dragMode = isStartEdge ? sectionStart : sectionEnd;
        }
        else
        {
            // Nothing found, or the start of the first section at 0, which has no section before
            // it to move: the time itself decides.
            auto* holding = comp->findSectionAt (t);

            // A section held by another track counts as free ground, where a drag creates one for
            // this track.
            if (holding != nullptr && holding->getTrackID() == track->itemID)
            {
                section = holding;
                dragMode = wholeSection;
            }
            else
            {
                dragMode = readyToCreate;
            }
        }
    }

    switch (dragMode)
    {
        case sectionStart:
        case sectionEnd:      setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case wholeSection:    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor); break;
        case readyToCreate:
        case creating:        setMouseCursor (juce::MouseCursor::CrosshairCursor); break;
        case none:            setMouseCursor (getParentComponent() != nullptr ? getParentComponent()->getMouseCursor()
                                                                              : juce::MouseCursor::NormalCursor); break;
    }
}

void TrackComponent::CompEditor::mouseMove (const juce::MouseEvent& e)
{
    // During a drag the mode must stay what the gesture made it.
    if (! dragging)
        updateDragMode (e.x);
}

void TrackComponent::CompEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showMenu();
        return;
    }

    track->edit.startUndoTransactionTimer();
    dragging = true;
    lastMouseX = e.x;
    mouseDownTime = xToCompTime (e.x);

    // A section can begin at the very start of the comp, so time 0 starts a gesture too.
    gestureValid = mouseDownTime >= 0.0;

    if (gestureValid)
    {
        updateDragMode (e.x);
        // moveSectionTo is given the section's new end, so the distance from mouse to end is kept.
        // Grabbing at 3 a section that ends at 5 stores 2; dragging to 4 then asks for an end at
        // 6.
        grabOffset = (section != nullptr ? section->getEnd() : std::numeric_limits<double>::max()) - mouseDownTime;
    }
}

void TrackComponent::CompEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! gestureValid)
        return;

    const auto t = xToCompTime (e.x);

    switch (dragMode)
    {
        // Both modes move an end: the start edge of one section is held as the end of the section
        // before it. The weak reference turns null if the section is deleted during the drag.
        case sectionStart:
        case sectionEnd:
            if (section != nullptr)
                comp->setSectionEnd (t, section.get());
            break;

        case wholeSection:
            if (section != nullptr)
                comp->moveSectionTo (t + grabOffset, section.get());
            break;

        case readyToCreate:
            // The first drag event just arms the creation; a later one shows the direction.
            dragMode = creating;
            break;

        case creating:
        {
            const auto t0 = xToCompTime (lastMouseX);

            // Moving right, the old position is split and the section added at the new one is held
            // by its end. Moving left, the positions swap roles and the section returned by the
            // split is held, so the drag moves the new section's start. With an equal x the mode
            // stays and the next event decides.
            if (lastMouseX < e.x)
            {
                comp->splitSectionAt (t0);
                section = comp->addSectionAt (t, track.get());
                dragMode = sectionEnd;
            }
            else if (e.x < lastMouseX)
            {
                section = comp->splitSectionAt (t);
                comp->addSectionAt (t0, track.get());
                dragMode = sectionStart;
            }

            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            break;
        }

        case none:
            break;
    }

    lastMouseX = e.x;
}

void TrackComponent::CompEditor::mouseUp (const juce::MouseEvent& e)
{
    const bool wasDragging = dragging;
    dragging = false;

    // A mouse-down that opened the menu left dragging false, so its mouse-up ends here.
    if (e.mods.isPopupMenu() || ! wasDragging)
        return;

    // A plain click gives the section to this track; with Shift, a click on one of its own removes
    // it.
    if (! e.mouseWasDraggedSinceMouseDown())
    {
        if (auto* s = comp->findSectionAt (xToCompTime (e.x)))
        {
            if (e.mods.isShiftDown() && s->getTrackID() == track->itemID)
                comp->removeSection (s);
            else
                comp->setSectionTrack (s, track.get());
        }
    }

    updateDragMode (e.x);
}

void TrackComponent::CompEditor::showMenu()
{
    MenuModel m;
    m.addItem (1, TRANS ("Show comp properties"));

    // This editor may be deleted while the menu is open, so it is watched by a safe pointer, and
    // the comp is kept alive by its own reference.
    juce::Component::SafePointer<CompEditor> self (this);
    TrackComp::Ptr c (comp);

    if (ApplicationServices::get().runMenu (m) != 1 || self == nullptr)
        return;

    if (auto* row = findParentComponentOfClass<TrackComponent>())
        row->getSelectionManager().select (c.get(), false);
}
