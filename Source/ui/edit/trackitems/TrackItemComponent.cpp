/*
 * Places a timeline item in its lane, converts between its pixels and edit time, and turns mouse
 * gestures into selection, drags and menus. updatePosition stores the edit times of the
 * component's two edges, and the conversions interpolate between them, so they mean something only
 * once the lane has positioned it. A press is either handled here or forwarded to the parent;
 * handledOnMouseDown remembers which, and the drag and release handlers follow it, while
 * marqueeGesture diverts a gesture to the track stack. Selection and hovering decide whether the
 * button bar exists.
 */
#include "TrackItemComponent.h"
#include "TrackItemComponentManager.h"
#include "../DragStepYield.h"
#include "../EditDrawing.h"
#include "../TrackComponentHolder.h"
#include "../TrackItemHolder.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeelMethods.h"
#include "../../mainwindow/EditTab.h"
#include "../../mainwindow/WindowManager.h"

#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    /** A finite value for roundToInt, whatever a conversion gave. */
    double finiteOr (double v, double fallback)
    {
        // roundToInt has no meaningful result for infinity or NaN, so such values are replaced
        // first.
        return std::isfinite (v) ? v : fallback;
    }
}

//==============================================================================
TrackItemComponent::TrackItemComponent (TrackItem& i, SelectionManager& sm, bool showSelected)
    : SelectableComponent (&i, sm), item (&i)
{
    // An empty visible span makes timeToX return 0 until updatePosition has run.
    itemStart = visibleStart = visibleEnd = i.getStart();

    if (showSelected)
    {
        setVisible (true);

        // Left to the message loop, because a virtual call made during construction would not
        // reach a derived class.
        if (isItemSelected())
            triggerAsyncUpdate();
    }
}

TrackItemComponent::~TrackItemComponent()
{
    // A pending update must not arrive once the object is being taken apart; the bar and the
    // timer, which refers back to this component, go next.
    cancelPendingUpdate();
    buttons = nullptr;
    hideTimer = nullptr;
}

bool TrackItemComponent::isItemSelected() const
{
    return selectable != nullptr && selectionManager.isSelected (selectable);
}

juce::Range<double> TrackItemComponent::getTimeRange() const
{
    const auto start = item->getStart();
    // A negative length gives an empty range at the start instead of a reversed one: start 4 with
    // length -1 becomes 4 .. 4.
    return { start, juce::jmax (start, start + item->getLength()) };
}

TrackItemHolder* TrackItemComponent::getLane() const
{
    // Null while the component has no parent or sits in something other than a lane; callers must
    // check.
    return dynamic_cast<TrackItemHolder*> (getParentComponent());
}

EditViewState* TrackItemComponent::getEditViewState() const
{
    if (auto* lane = getLane())
        return &lane->getEditViewState();

    return nullptr;
}

//==============================================================================
void TrackItemComponent::updatePosition (TrackItemHolder& lane)
{
    itemStart = getTimeRange().getStart();

    if (inView)
    {
        // The bounds are widened to whole pixels and the edge times read back from those pixels,
        // so conversions match what is on screen. An item from 10.4 to 20.6 covers 10 .. 21, and
        // the visible times are those of x = 10 and x = 21.
        auto area = lane.getItemBounds (item.get()).getSmallestIntegerContainer();
        setBounds (area);
        visibleStart = lane.xToTime (area.getX());
        visibleEnd = lane.xToTime (area.getRight());
    }
    else
    {
        // Out of view the component shrinks to nothing at the item's start, with an empty visible
        // span.
        const int x = lane.timeToX (itemStart);
        setBounds (x, 0, 0, 0);
        visibleStart = visibleEnd = lane.xToTime (x);
    }

    // setBounds calls resized only when the size changes, so the bar is laid out explicitly here.
    if (buttons != nullptr)
        resized();
}

// Takes ownership of the new bar; null removes the current one together with its timer.
void TrackItemComponent::setButtons (juce::Component* newBar)
{
    // Without this test, passing the present bar again would delete it just before it is stored.
    if (newBar != nullptr && newBar == buttons.get())
        return;

    buttons = nullptr;
    hideTimer = nullptr;
    buttons.reset (newBar);

    if (newBar != nullptr)
    {
        hideTimer = std::make_unique<HideTimer> (*this);
        addAndMakeVisible (newBar);
        newBar->toFront (false);
    }

    resized();
    repaint();
    repaintGroupComponent();
}

void TrackItemComponent::resized()
{
    if (buttons != nullptr)
        buttons->setBounds (0, 0, getWidth(), juce::jmin (getHeight(), buttonBarHeight));
}

void TrackItemComponent::HideTimer::timerCallback()
{
    // Goes by the mouse position alone, so the bar also stays while another component covers the
    // spot under the mouse.
    if (owner.isItemSelected() || owner.getLocalBounds().contains (owner.getMouseXYRelative()))
        return;

    owner.setButtons (nullptr);   // deletes this timer: nothing may follow
}

// A grouped item is also seen through its group clip's component, which therefore has to be
// redrawn along with it.
void TrackItemComponent::repaintGroupComponent()
{
    if (! item->isGrouped())
        return;

    auto* group = item->getGroupClip();
    auto* stack = findParentComponentOfClass<TrackComponentHolder>();

    if (group != nullptr && stack != nullptr)
        if (auto* c = stack->getItemComponentManager().getOrCreateComponentFor (group, &selectionManager, true))
            c->repaint();
}

juce::MouseCursor TrackItemComponent::getMouseCursor()
{
    if (auto* parent = getParentComponent())
        return parent->getMouseCursor();

    return juce::MouseCursor::NormalCursor;
}

//==============================================================================
float TrackItemComponent::timeToX (double t) const
{
    // Linear between the two edges: with 2 s .. 6 s visible across 400 px, 3 s lands at x = 100.
    // Times outside the span give positions outside the component.
    const auto span = visibleEnd - visibleStart;

    if (span <= 0.0 || getWidth() <= 0)
        return 0.0f;

    return (float) finiteOr ((t - visibleStart) * getWidth() / span, 0.0);
}

int TrackItemComponent::timeToXInt (double t) const             { return juce::roundToInt (timeToX (t)); }

double TrackItemComponent::timeToWidth (double duration) const
{
    const auto span = visibleEnd - visibleStart;
    return span > 0.0 ? finiteOr (getWidth() * duration / span, 0.0) : 0.0;
}

int TrackItemComponent::timeToWidthInt (double duration) const  { return juce::roundToInt (timeToWidth (duration)); }

double TrackItemComponent::widthToTime (int pixels) const
{
    return getWidth() > 0 ? (visibleEnd - visibleStart) * pixels / getWidth() : 0.0;
}

double TrackItemComponent::xToTime (int x) const                { return visibleStart + widthToTime (x); }
// Item times count from the item's true start, which can differ slightly from visibleStart because
// of the rounding to whole pixels.
double TrackItemComponent::xToItemTime (int x) const            { return xToTime (x) - itemStart; }
double TrackItemComponent::itemTimeToX (double t) const         { return timeToX (t + itemStart); }
int TrackItemComponent::itemTimeToXInt (double t) const         { return juce::roundToInt (itemTimeToX (t)); }

int TrackItemComponent::beatOffsetToX (double beats) const
{
    auto& tempo = item->edit.getTempoSequence();
    // The offset is added in beats and only then turned back into time, so tempo changes inside
    // the item are taken into account.
    return timeToXInt (tempo.beatsToTime (tempo.timeToBeats (item->getStart()) + beats));
}

// One second of source counts as one second of edit time. For an item at 10 s with an offset of 2
// s, source time 5 s falls at 13 s, and the inverse below leads back to 5 s.
double TrackItemComponent::sourceTimeToEditTime (double t) const    { return item->getStart() + t - item->getOffset(); }
double TrackItemComponent::editTimeToSourceTime (double t) const    { return t - (item->getStart() - item->getOffset()); }
bool TrackItemComponent::isCutOffAtLeft() const                     { return getX() < 0; }

bool TrackItemComponent::isCutOffAtRight() const
{
    auto* parent = getParentComponent();
    return parent != nullptr && getRight() > parent->getWidth();
}

//==============================================================================
void TrackItemComponent::userPressedMouse (const juce::MouseEvent& e)
{
    // Shift alone extends the selection to this item; with Ctrl held as well the press goes to the
    // base class.
    if (e.mods.isShiftDown() && ! e.mods.isCtrlDown())
        selectRangeTo();
    else
        SelectableComponent::userPressedMouse (e);
}

// Replaces the selection by a block that spans the tracks and times of the selected items and the
// clicked one.
void TrackItemComponent::selectRangeTo()
{
    auto* clickedTrack = item->getTrack();

    if (clickedTrack == nullptr || selectable == nullptr)
        return;

    const auto tracks = collectAllTracks (item->edit);
    int first = 0, last = 0;
    juce::Range<double> range;
    bool any = false;

    for (auto* s : selectionManager.getSelectedObjectsOf<TrackItem>())
    {
        const int index = tracks.indexOf (s->getTrack());
        const auto r = s->getEditTimeRange();

        if (! any)
        {
            first = last = index;
            range = r;
            any = true;
        }
        else
        {
            first = juce::jmin (first, index);
            last = juce::jmax (last, index);
            range = range.getUnionWith (r);
        }
    }

    const int clickedIndex = tracks.indexOf (clickedTrack);
    // indexOf gives -1 for a track that is not in the list, so the lower end is clamped to a valid
    // index.
    first = juce::jmax (0, juce::jmin (first, clickedIndex));
    last = juce::jmax (last, clickedIndex);

    // A click right of or inside the selection ends the range at the clicked item; a click left
    // of it keeps the selection's end.
    const auto clicked = getTimeRange();
    const auto start = juce::jmin (range.getStart(), clicked.getStart());
    // With 4 .. 8 selected, clicking an item at 10 .. 12 gives 4 .. 12, one at 5 .. 6 gives 4 ..
    // 6, and one at 1 .. 2 gives 1 .. 8.
    const auto end = clicked.getEnd() >= range.getStart() ? clicked.getEnd() : range.getEnd();

    // Must come after the loop above, which reads the old selection to find the block.
    selectionManager.deselectAll();

    auto selectOn = [&] (Track& t, bool wholly)
    {
        for (int i = 0; i < t.getNumTrackItems(); ++i)
        {
            auto* other = t.getTrackItem (i);
            auto r = other->getEditTimeRange();

            if (wholly ? (r.getStart() >= start && r.getEnd() <= end)
                       : (r.getStart() < end && r.getEnd() > start))
                selectionManager.addToSelection (other);
        }
    };

    // Within one track an item must lie wholly inside the range; across several tracks an overlap
    // is enough. For a range of 4 .. 8, an item at 7 .. 9 is taken only in the second case.
    if (first == last)
        selectOn (*clickedTrack, true);
    else
        for (int i = first; i <= last && i < tracks.size(); ++i)
            selectOn (*tracks.getUnchecked (i), false);

    isSelected = isItemSelected();
}

void TrackItemComponent::selectionStatusChanged()
{
    if (isItemSelected())
    {
        // The order matters: this item is raised first and the shorter siblings after it, or it
        // would cover them.
        toFront (false);
        showButtons();
        bringInnerSiblingsToFront();
    }
    else if (! isMouseOver (true))
    {
        setButtons (nullptr);
    }

    repaint();
    repaintGroupComponent();
}

void TrackItemComponent::bringInnerSiblingsToFront()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // Short items lying over a long selected one stay clickable.
    juce::Array<juce::Component*> inner;

    for (int i = parent->getNumChildComponents(); --i >= 0;)
    {
        auto* sibling = parent->getChildComponent (i);

        // The 4 px margin leaves out items that nearly share an edge: under an item at 100 .. 300,
        // a sibling at 110 .. 200 is raised but one at 102 .. 200 is not.
        if (sibling != this && sibling->getX() > getX() + 4 && sibling->getRight() < getRight() - 4)
            inner.add (sibling);
    }

    // Raised in a second pass, because toFront reorders the child list that the loop above walks
    // through.
    for (auto* c : inner)
        c->toFront (false);
}

void TrackItemComponent::objectChanged()
{
    if (auto* lane = getLane())
    {
        // The item has moved to another track, so this lane's coordinates no longer apply to it.
        if (item->getTrack() != lane->getTrack())
            return;

        updatePosition (*lane);
    }

    repaint();
    repaintGroupComponent();
}

//==============================================================================
void TrackItemComponent::mouseEnter (const juce::MouseEvent&)
{
    showButtons();
}

void TrackItemComponent::mouseExit (const juce::MouseEvent&)
{
    // Children count as part of the component here, so moving onto the button bar does not remove
    // it.
    if (! isItemSelected() && ! isMouseOver (true))
        setButtons (nullptr);
}

void TrackItemComponent::forwardMouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

bool TrackItemComponent::beginGesture (const juce::MouseEvent& e)
{
    // A plain press on an item already selected is left to the parent, so that a drag can start
    // with the whole selection intact. Presses with Shift or Ctrl, or on an unselected item,
    // change the selection here first.
    handledOnMouseDown = e.mods.isShiftDown() || e.mods.isCtrlDown() || ! isItemSelected();
    marqueeGesture = e.mods.isAltDown();
    return passToMarquee (e, false);
}

bool TrackItemComponent::passToMarquee (const juce::MouseEvent& e, bool end)
{
    if (! marqueeGesture)
        return false;

    if (auto* stack = findParentComponentOfClass<TrackComponentHolder>())
    {
        if (end)
            stack->endMarquee();
        else
            stack->updateMarquee (stack->getLocalPoint (this, e.getPosition()), e.mods);
    }

    // The flag stays set until the release, so the gesture remains a marquee even if Alt is let go
    // halfway.
    marqueeGesture = ! end;
    return true;
}

void TrackItemComponent::letInsertPointFollowSelection()
{
    if (isItemSelected())
        if (auto* view = getEditViewState())
            view->setInsertAfterSelection();
}

void TrackItemComponent::mouseDown (const juce::MouseEvent& e)
{
    if (beginGesture (e))
        return;

    if (! handledOnMouseDown || e.mods.isRightButtonDown())
        forwardMouseDown (e);
    else
        userPressedMouse (e);

    letInsertPointFollowSelection();
}

void TrackItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (passToMarquee (e, false))
        return;

    if (handledOnMouseDown)
    {
        // Small movements during a selecting click are ignored, so they do not shift the item.
        if (e.getDistanceFromDragStart() <= dragThreshold)
            return;

        juce::Desktop::getInstance().beginDragAutoRepeat (40);
        // The parent has not seen this press yet, so it gets the mouse-down before any drag.
        // Clearing the flag then sends later drags and the release to it as well.
        forwardMouseDown (e);
        handledOnMouseDown = false;
        return;
    }

    yieldAfterDragStep();

    if (auto* parent = getParentComponent())
        parent->mouseDrag (e.getEventRelativeTo (parent));
}

void TrackItemComponent::mouseUp (const juce::MouseEvent& e)
{
    if (passToMarquee (e, true))
        return;

    const bool dragged = e.mouseWasDraggedSinceMouseDown();

    // The parent gets a release only for a gesture whose press was forwarded, or handed over when
    // a drag began.
    if (! handledOnMouseDown)
    {
        if (auto* parent = getParentComponent())
            parent->mouseUp (e.getEventRelativeTo (parent));

        // A click without a drag on one item of several selected narrows the selection to it.
        if (! dragged && selectable != nullptr && selectionManager.getNumObjectsSelected() > 1
             && ! e.mods.isRightButtonDown())
            selectionManager.selectOnly (selectable);
    }

    if (e.mods.isRightButtonDown() && ! dragged && selectable != nullptr)
    {
        // The menu works on the selection, so the item under the mouse has to be part of it before
        // the menu opens.
        if (! isItemSelected())
            selectionManager.selectOnly (selectable);

        showEditOpsMenuLater();
    }
}

TabWithMenu* TrackItemComponent::findEditTab() const
{
    if (auto* tab = findParentComponentOfClass<EditTab>())
        return tab;

    // Outside an edit tab the window manager is asked for the tab that shows the same edit.
    if (auto* windows = WindowManager::getInstance())
        return windows->findEditTabFor (item->edit);

    return nullptr;
}

void TrackItemComponent::showEditOpsMenuLater()
{
    // From the message loop, after the mouse handler has returned; by then the tab, this
    // component or the item's track may have gone, and then there is nothing to act on.
    juce::Component::SafePointer<TabWithMenu> tab (findEditTab());
    juce::Component::SafePointer<TrackItemComponent> safeThis (this);

    juce::MessageManager::callAsync ([tab, safeThis]
    {
        if (tab != nullptr && safeThis != nullptr && safeThis->isItemOnATrack())
            tab->showEditOpsMenu (true, false);
    });
}

bool TrackItemComponent::isItemOnATrack() const
{
    auto* track = item->getTrack();
    // A track pointer alone is not enough: the track must also still be among those of the edit.
    return selectable != nullptr && track != nullptr && collectAllTracks (item->edit).contains (track);
}

//==============================================================================
void TrackItemComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
    {
        // Over the lane's backdrop alone the lane's kept picture of the body is copied.
        auto* lane = dynamic_cast<TrackItemHolder*> (getParentComponent());

        // The lane tries to copy its kept picture first; the body is drawn in full when there is
        // no lane or the copy is declined.
        if (lane == nullptr || ! lane->stampBodyOf (g, *this))
            lf->drawTrackItemBackground (g, *item, area);

        return;
    }

    g.setColour (audioClipBackground);
    g.fillRect (area);
}

void TrackItemComponent::paintOverChildren (juce::Graphics& g)
{
    // Grouped items get no outline of their own, and a collection clip gets one only on a folder
    // track.
    if (item->isGrouped())
        return;

    if (auto* collection = dynamic_cast<CollectionClip*> (item.get()))
        if (dynamic_cast<FolderTrack*> (collection->getTrack()) == nullptr)
            return;

    drawOutline (g);
}

void TrackItemComponent::drawOutline (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const bool selected = isItemSelected();

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
    {
        lf->drawTrackItemOutline (g, *this, area, isCutOffAtLeft(), isCutOffAtRight());

        // The highlight comes after the outline so that it lies on top of it.
        if (selected)
            lf->drawTrackItemHighlight (g, *item, area.toFloat());

        return;
    }

    if (selected)
    {
        g.setColour (red);
        g.drawRect (area, 1);
    }
}

// Draws nothing at this level; the bare body comes from paint.
void TrackItemComponent::paintContentsInArea (juce::Graphics&, int, int, int, int)
{
}
