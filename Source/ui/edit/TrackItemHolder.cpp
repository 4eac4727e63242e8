/*
 * Shows one track's items over the visible time and turns mouse input and drops into cursor, view,
 * selection and import actions. updateClipPositions picks the mode by row height: tall rows get
 * components from the stack's manager, low rows are painted by the lane itself, and the lowest
 * show no items. itemsPaintedByLane carries that choice to the painting code. updateBackdrop
 * decides whether the lane is opaque, which the stamping of clip bodies depends on. Dropped files
 * wait in pendingDrops until a timer imports them.
 */
#include "TrackItemHolder.h"
#include "BigTrackMeterComp.h"
#include "CurrentQuantiseLevelComp.h"
#include "DragStepYield.h"
#include "EditDrawing.h"
#include "RecordingStripComponent.h"
#include "StripWindow.h"
#include "AutomationCurveEditor.h"
#include "TempoCurveEditor.h"
#include "TrackComponent.h"
#include "TrackComponentHolder.h"
#include "trackitems/TrackItemComponentManager.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "sidebar/PresetDrags.h"
#include "../mainwindow/TabWithMenu.h"
#include "../workspace/FileImport.h"

#include <fervaline_engine/utilities/fervaline_FileDragList.h>

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

using namespace fervaline_engine;

namespace
{
    // Archives, projects and presets are the main window's to open: a drop holding one goes there.
    bool isForTheMainWindow (const juce::String& path)
    {
        // hasFileExtension takes several extensions parted by semicolons and ignores case.
        return juce::File (path).hasFileExtension (".fvlnarch;.fervaline;.fvlnpreset");
    }
}

//==============================================================================
TrackItemHolder::TrackDragTargetPimpl::TrackDragTargetPimpl (TrackItemHolder& l)
    : TrackDragTarget (l.getEditViewState(), l.selectionManager), lane (l)
{
}

TrackItemHolder::TrackDragTargetPimpl::~TrackDragTargetPimpl() = default;

double TrackItemHolder::TrackDragTargetPimpl::xToTime (int x)
{
    return lane.xToTime (x);
}

int TrackItemHolder::TrackDragTargetPimpl::timeToX (double t)
{
    return lane.timeToX (t);
}

int TrackItemHolder::TrackDragTargetPimpl::getDefaultNewClipType()
{
    return dynamic_cast<MarkerTrack*> (lane.getTrack()) != nullptr ? (int) TrackItem::Type::marker : 0;
}

//==============================================================================
TrackItemHolder::TrackItemHolder (EditViewState& v, Track* t, SelectionManager* sm)
    : TimeWindow (v), track (t), selectionManager (sm)
{
    dropTarget = std::make_unique<TrackDragTargetPimpl> (*this);

    // Without a track or a selection manager there is no curve editor, so the other methods test
    // it for null. The tempo track is tested first and gets its own editor whatever
    // showsCurveEditor says.
    if (selectionManager != nullptr && track != nullptr)
    {
        if (dynamic_cast<TempoTrack*> (track) != nullptr)
            curveEditor = std::make_unique<TempoCurveEditor> (v, *track, *selectionManager);
        else if (track->showsCurveEditor())
            curveEditor = std::make_unique<AutomationCurveEditor> (v, track, *selectionManager);

        if (curveEditor != nullptr)
        {
            addAndMakeVisible (*curveEditor);
            curveEditor->updateFromModel();
        }
    }

    if (selectionManager != nullptr)
        selectionManager->addChangeListener (this);
}

TrackItemHolder::~TrackItemHolder()
{
    // Done before the members go, because changeListenerCallback uses the curve editor.
    if (selectionManager != nullptr)
        selectionManager->removeChangeListener (this);

    stopTimer();
    bigMeter = nullptr;
    // The strip was built with a reference to the recording item, so it is deleted before the item
    // is let go.
    recordingStrip = nullptr;
    curveEditor = nullptr;
    recordingItem = nullptr;
    dropTarget = nullptr;
}

TrackComponentHolder* TrackItemHolder::findTrackStack() const
{
    return findParentComponentOfClass<TrackComponentHolder>();
}

// The row's height, not the lane's own, decides how items are shown; the lane's height serves only
// while it has no parent.
int TrackItemHolder::getRowHeight() const
{
    auto* parent = getParentComponent();
    return parent != nullptr ? parent->getHeight() : getHeight();
}

//==============================================================================
int TrackItemHolder::findFirstItemInView (double viewStart) const
{
    if (track == nullptr)
        return 0;

    // Items are in start order, but a long one can hold shorter ones: the track searches the
    // latest end so far for the first item reaching past the time. An item of no length that
    // starts at the time is found by its start.
    int first = 0, last = track->findIndexOfFirstItemEndingAfter (viewStart);

    // Looks below the track's answer for the first item starting at or after the time. With items
    // at 0 to 2, two of no length at 4, and one at 9 to 12, a time of 4 gives last = 3; the search
    // tests index 1, then 0, and returns 1.
    while (first < last)
    {
        auto middle = first + (last - first) / 2;

        if (track->getTrackItem (middle)->getStart() >= viewStart)
            last = middle;
        else
            first = middle + 1;
    }

    return first;
}

// Calls fn for the items that overlap the range, in ascending index order, which findComponentFor
// relies on. fn may take the item alone or the item and its index.
template <typename Fn>
void TrackItemHolder::forEachItemInView (double start, double end, Fn&& fn) const
{
    if (track == nullptr)
        return;

    for (int i = findFirstItemInView (start), n = track->getNumTrackItems(); i < n; ++i)
    {
        auto* item = track->getTrackItem (i);

        // Items are in start order, so nothing after this one can begin inside the range.
        if (item->getStart() >= end)
            break;

        // Start order says nothing about ends: after a long item that reaches into the range come
        // shorter ones that may already be over.
        if (item->getEnd() > start)
        {
            // Decided at compile time, since a lambda taking one argument would not compile with
            // two.
            if constexpr (std::is_invocable_v<Fn, TrackItem&, int>)
                fn (*item, i);
            else
                fn (*item);
        }
    }
}

// Both lists are in index order and the cursor only moves forward, so a whole pass walks the old
// list once. This needs ascending indexes within a pass and a cursor set back to 0 before it. If
// the last pass held 4, 5 and 6 and this one starts at 5, the cursor steps over 4 and matches 5.
TrackItemComponent* TrackItemHolder::findComponentFor (TrackItem& item, int index, TrackItemComponentManager& manager)
{
    // While the manager has taken none out, last pass's answer for this item is still its answer.
    auto& last = knownComponents[0];
    TrackItemComponent* c = nullptr;

    // Tested before any remembered pointer is followed: once the manager has removed a component,
    // the pointers kept here may be dangling.
    if (&manager == knownManager && manager.getRemovals() == knownRemovals)
    {
        while (knownCursor < last.size() && last[knownCursor].index < index)
            ++knownCursor;

        // The index alone is not enough, because an item inserted or removed earlier on the track
        // shifts the ones behind it. A mismatch just falls back to the manager's lookup.
        if (knownCursor < last.size() && last[knownCursor].index == index && last[knownCursor].item == &item
             && last[knownCursor].component->getSelectable() != nullptr)
            c = last[knownCursor].component;
    }

    if (c == nullptr)
        c = manager.getOrCreateComponentFor (&item, selectionManager, true);

    if (c != nullptr)
        knownComponents[1].push_back ({ index, &item, c });

    return c;
}

// Gives the item holding the time or else the next one, so a caller that needs a hit must compare
// the time with the item's start. With items at 0 to 2 and 5 to 8, a time of 3 gives the second
// and 9 gives null. Where items overlap, the earlier in track order wins.
TrackItem* TrackItemHolder::findItemAtOrAfter (double time) const
{
    if (track == nullptr)
        return nullptr;

    for (int i = findFirstItemInView (time), n = track->getNumTrackItems(); i < n; ++i)
    {
        auto* item = track->getTrackItem (i);

        if (item->getEnd() > time || item->getStart() >= time)
            return item;
    }

    return nullptr;
}

// Maps the item's times to pixels in the lane. With S = 10, L = 20 and W = 1000 a second is 50
// pixels, so an item from 12 to 15 gets x = 100 and x2 = 250. An empty rectangle means that there
// is no item, no visible range, no width or no finite start.
juce::Rectangle<float> TrackItemHolder::getItemBounds (TrackItem* item) const
{
    if (item == nullptr)
        return {};

    const auto S = visibleStart, L = visibleLength;
    const auto W = (double) getWidth();
    const auto H = (float) getHeight();

    if (L <= 0.0 || W <= 0.0)
        return {};

    auto start = item->getStart();

    if (! std::isfinite (start))
        return {};

    // Long items are cut 50 pixels outside the view on either side, which keeps coordinates small
    // and the cut ends out of sight. In the example above, an item starting at 0 is cut at 9 and
    // gets x = -50, and a far end is cut at 31, giving x2 = 1050.
    auto left = juce::jmax (start, S - 50.0 * L / W);
    auto x = (float) std::floor (juce::jmax ((left - S) * W / L, -10000.0) + 0.5);

    // These have a fixed width of 20 and share the height, time signatures above and pitches
    // below. In a row 60 high t is 0.66 * 40 = 26.4, which leaves 33.6 for the pitch; in one 30
    // high t is 19.8.
    if (item->type == TrackItem::Type::pitch || item->type == TrackItem::Type::timeSig)
    {
        auto t = 0.66f * juce::jmin (H, 40.0f);
        return item->type == TrackItem::Type::pitch ? juce::Rectangle<float> (x, t, 20.0f, H - t)
                                                    : juce::Rectangle<float> (x, 0.0f, 20.0f, t);
    }

    auto length = item->getLength();
    // An infinite length counts as none and a negative one cannot put the end before the start, so
    // both end up with the least width of 2 pixels.
    auto end = juce::jmax (start + (std::isfinite (length) ? length : 0.0), start);
    auto right = juce::jmin (end, S + (W + 50.0) * L / W);
    auto x2 = (float) std::floor (juce::jmin ((right - S) * W / L, 10000.0) + 0.5);

    return { x, 0.0f, juce::jmax (x2 - x, 2.0f), H };
}

// Lays out the whole lane. With updateComponents set, the components in view are told that their
// object changed; otherwise they only take new positions. Safe to repeat, as the counts and lists
// are built afresh each time.
void TrackItemHolder::updateClipPositions (bool updateComponents)
{
    const auto h = getRowHeight();
    // Kept to be compared at the end, where a change in either count asks for a repaint.
    const int oldInView = itemsInView, oldPainted = itemsPaintedByLane;
    itemsInView = 0;
    itemsPaintedByLane = 0;

    auto* stack = findTrackStack();
    auto* manager = stack != nullptr ? &stack->getItemComponentManager() : nullptr;
    shownComponents.clear();
    knownCursor = 0;
    knownComponents[1].clear();

    if (bigMeter != nullptr)
        bigMeter->update();

    // A folder's groups follow its members' clips; regenerated only after they changed.
    if (auto* folder = dynamic_cast<FolderTrack*> (track); folder != nullptr && selectionManager != nullptr)
        folder->generateCollectionClips (*selectionManager);

    if (h >= minHeightForItems)
    {
        // Lives to the end of this block, so the batch is over before the removal count is read
        // further down.
        std::optional<TrackItemComponentManager::LookupBatch> lookups;

        if (manager != nullptr && h > maxHeightPaintedByLane)
            lookups.emplace (*manager);

        if (recordingStrip != nullptr)
            recordingStrip->updatePosition (*this);

        forEachItemInView (getEditViewState().viewLeft.get(), getEditViewState().viewRight.get(), [&] (TrackItem& item, int index)
        {
            ++itemsInView;

            // Above this height each item gets a component. At or below it the item is only
            // counted, and paint draws it.
            if (h > maxHeightPaintedByLane)
            {
                if (manager == nullptr)
                    return;

                if (auto* c = findComponentFor (item, index, *manager))
                {
                    // Components already here keep their place in front or behind.
                    if (c->getParentComponent() != this)
                        addAndMakeVisible (c);

                    // Gathered as raw pointers and sorted after the pass, because the loop over
                    // the children uses a binary search.
                    shownComponents.push_back (c);
                    c->setInView (true);

                    if (updateComponents)
                        c->objectChanged();
                    else
                        c->updatePosition (*this);
                }
            }
            else
            {
                ++itemsPaintedByLane;
            }
        });
    }

    // Taken after the pass's own lookups, which may have taken some out.
    std::swap (knownComponents[0], knownComponents[1]);
    // Remembered along with the list, so that the next pass can tell whether its pointers still
    // hold.
    knownManager = manager;
    knownRemovals = manager != nullptr ? manager->getRemovals() : 0;
    std::sort (shownComponents.begin(), shownComponents.end());

    // The rest go, except a selected one or one under the mouse whose item is still on this
    // track: it stays at zero size, so that a drag it started goes on and the manager keeps it.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);

        // The shown ones first: most children are, and the search is cheaper than the cast.
        if (std::binary_search (shownComponents.begin(), shownComponents.end(), child))
            continue;

        auto* c = dynamic_cast<TrackItemComponent*> (child);

        // The curve editor, the meter and the recording strip have their own lifetimes and are not
        // taken off here.
        if (c == nullptr || c == recordingStrip.get())
            continue;

        const bool selected = selectionManager != nullptr && selectionManager->isSelected (&c->getItem());

        if (c->getItem().getTrack() == track && (selected || c->isMouseOverOrDragging (true)))
        {
            c->setInView (false);
            c->updatePosition (*this);
        }
        else
        {
            removeChildComponent (i);
        }
    }

    updateCurveEditorPosition (h);

    // Items painted by the lane have no component to repaint them. The old counts matter when the
    // last one leaves: painted goes from 1 to 0, and the repaint wipes it off.
    if (itemsPaintedByLane > 0 || oldInView != itemsInView || oldPainted != itemsPaintedByLane)
        repaint();
}

void TrackItemHolder::updateCurveEditorPosition (int rowHeight)
{
    if (curveEditor == nullptr)
        return;

    if (curveEditor->hasCurve())
    {
        curveEditor->viewStartTime = getEditViewState().viewLeft.get();
        curveEditor->viewEndTime = getEditViewState().viewRight.get();
        curveEditor->repaint();
    }

    // Over the clips, which the lane adds after it.
    curveEditor->toFront (false);
    // Hidden in rows of 12 pixels or less, and while the big meter covers the lane. Code that
    // makes or deletes the meter must therefore run this afterwards, as resized does through
    // updateClipPositions.
    curveEditor->setVisible (rowHeight > 12 && track != nullptr && ! track->isFrozen (2) && bigMeter == nullptr);
}

void TrackItemHolder::refreshCurveEditor()
{
    if (curveEditor != nullptr)
    {
        curveEditor->updateFromModel();
        // A curve that appeared needs the view range now, not at the next layout.
        updateCurveEditorPosition (getRowHeight());
    }
}

// Brings the strip into line with the transport and the input devices. It is made once when an
// active input records to this track, kept as it is by further calls, and deleted when that ends.
void TrackItemHolder::updateRecordingDisplay()
{
    bool recordingHere = false;

    if (track != nullptr && track->edit.getTransport().isRecording())
        for (auto* instance : track->edit.getAllInputDevices())
            if (instance->isRecordingActive() && (Track*) instance->findTargetTrack() == track)
                recordingHere = true;

    if (recordingHere && selectionManager != nullptr)
    {
        if (recordingStrip == nullptr)
        {
            // Made first, as the strip takes a reference to it; the other branch lets go of them
            // in the opposite order.
            recordingItem = new DummyRecordingTrackItem (*track);
            recordingStrip = std::make_unique<RecordingStripComponent> (*this, *selectionManager, *recordingItem);
            addAndMakeVisible (*recordingStrip);
            recordingStrip->refresh();
        }
    }
    else
    {
        recordingStrip = nullptr;
        recordingItem = nullptr;
    }

    if (bigMeter != nullptr)
        bigMeter->update();
}

//==============================================================================
void TrackItemHolder::resized()
{
    updateBackdrop();

    // The meter is made or deleted before the layout below, which hides or shows the curve editor
    // by whether there is one.
    if (ApplicationServices::get().areBigInputMetersShown())
    {
        if (bigMeter == nullptr)
        {
            bigMeter = std::make_unique<BigTrackMeterComp>();
            addAndMakeVisible (*bigMeter);
            // The meter lies over the lane, so the lane listens to the mouse on it and on its
            // children.
            bigMeter->addMouseListener (this, true);
        }

        bigMeter->setBounds (getLocalBounds());
        bigMeter->toFront (false);
    }
    else if (bigMeter != nullptr)
    {
        bigMeter = nullptr;
        updateClipPositions (true);
    }

    updateClipPositions (false);

    if (curveEditor != nullptr)
        curveEditor->setBounds (getLocalBounds());
}

// The backdrop is built from the lane's place within the row and from the row's size, so a move or
// a new parent size makes it out of date even when the lane keeps its own size.
void TrackItemHolder::moved()
{
    updateBackdrop();
}

void TrackItemHolder::parentSizeChanged()
{
    updateBackdrop();
}

void TrackItemHolder::lookAndFeelChanged()
{
    resized();
    updateBackdrop();
    repaint();
}

void TrackItemHolder::updateBackdrop()
{
    auto* row = dynamic_cast<TrackComponent*> (getParentComponent());
    auto* lf = EditDrawing::findLookAndFeel (*this);
    // Stored even when the lane does not become opaque, so that paint's comparison sets off one
    // update for a colour change, not one for each paint.
    backdropTrackColour = track != nullptr ? track->getColour() : juce::Colour();
    // Stamps are painted with the backdrop, so ones made over the old backdrop cannot be kept.
    clipStamps.clear();
    // The tests run from left to right, so the backdrop is updated only when the lane sits in a
    // row of the stack with a look-and-feel and a track. Its result has the last word.
    const bool opaque = opaqueBackdropAllowed && row != nullptr && lf != nullptr && track != nullptr
                         && row->findParentComponentOfClass<TrackComponentHolder>() != nullptr
                         && backdrop.update (*lf, getBounds(), { row->getWidth(), row->getHeight() }, backdropTrackColour,
                                             TrackComponentHolder::getBackgroundColour());

    // An opaque component must fill all of its bounds, since JUCE does not paint what lies behind
    // it. paint therefore chooses its background by isOpaque.
    if (opaque != isOpaque())
        setOpaque (opaque);
}

void TrackItemHolder::setOpaqueBackdropAllowed (bool allowed)
{
    opaqueBackdropAllowed = allowed;
    updateBackdrop();
}

void TrackItemHolder::paint (juce::Graphics& g)
{
    auto* lf = EditDrawing::findLookAndFeel (*this);

    // A colour change repaints the row without laying it out again.
    if (track != nullptr && track->getColour() != backdropTrackColour)
        updateBackdrop();

    if (lf != nullptr && isOpaque())
        backdrop.paint (g, *lf);
    else if (lf != nullptr)
        lf->fillTrackItemHolderBackground (g, getLocalBounds().toFloat());
    else
        g.fillAll (trackItemHolder);

    // Items with components draw themselves; the lane draws only those of a low row.
    if (itemsPaintedByLane == 0)
        return;

    auto clip = g.getClipBounds();

    // Over the opaque backdrop a clip's body is stamped where no earlier body reached (bodies
    // blend over each other); a scaled context lands on other pixels than the stamps'.
    const bool stamping = lf != nullptr && isOpaque() && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    // The lowest int lets the first body pass the test against paintedRight.
    auto paintedRight = std::numeric_limits<int>::min();

    forEachItemInView (visibleStart, visibleEnd, [&] (TrackItem& item)
    {
        // Grouped items are left out here; a click on one goes to its group clip in mouseUp.
        if (item.isGrouped())
            return;

        auto area = getItemBounds (&item);

        if (area.getRight() < (float) clip.getX() || area.getX() > (float) clip.getRight())
            return;

        const auto pixels = area.toNearestInt();
        auto* clipItem = stamping ? dynamic_cast<Clip*> (&item) : nullptr;

        // Stamps need whole pixels and untouched backdrop. After a body stamped from 100 to 250, a
        // clip from 240 to 300 is drawn the ordinary way and moves paintedRight to 302, so the
        // next one can be stamped only from 302 on. If the stamp is refused, the ordinary drawing
        // below takes over.
        if (clipItem != nullptr && pixels.toFloat() == area && pixels.getX() >= paintedRight
             && clipStamps.paint (g, *lf, backdrop, *clipItem, pixels))
        {
            paintedRight = juce::jmax (paintedRight, pixels.getRight());
            return;
        }

        if (lf != nullptr)
        {
            lf->drawTrackItemBackground (g, item, area);
        }
        else
        {
            g.setColour (audioClipBackground);
            g.fillRect (area);
        }

        // Edges drawn by the look-and-feel may reach a little beyond the area.
        paintedRight = juce::jmax (paintedRight, (int) std::ceil (area.getRight()) + 2);
    });
}

// Paints a component's clip body from the lane's stamps, and returns false if the conditions for
// that are not met. They match those in paint: an opaque lane, a scale of 1 and no earlier sibling
// beneath, because a stamp is made for the bare backdrop.
bool TrackItemHolder::stampBodyOf (juce::Graphics& g, const TrackItemComponent& component)
{
    auto* lf = EditDrawing::findLookAndFeel (*this);
    auto* clipItem = dynamic_cast<Clip*> (&component.getItem());
    const auto area = component.getBounds();

    if (lf == nullptr || clipItem == nullptr || ! isOpaque() || itemsPaintedByLane > 0
         || component.getParentComponent() != this || area.getWidth() < LaneClipStamps::minWidth
         || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f
         || EditDrawing::isOverlappedByAnEarlierSibling (component))
        return false;

    juce::Graphics::ScopedSaveState state (g);
    // g starts at the component's corner, while the area is in lane coordinates. For a component
    // at x = 100 the origin moves by -100, so drawing at 100 lands on the component's left edge.
    // The saved state puts the origin back on return.
    g.setOrigin (-area.getPosition());
    return clipStamps.paint (g, *lf, backdrop, *clipItem, area);
}

void TrackItemHolder::paintOverChildren (juce::Graphics& g)
{
    // Only for items the lane painted. Drawing the frames after all bodies keeps a later
    // overlapping item from covering them.
    if (itemsPaintedByLane > 0 && selectionManager != nullptr)
    {
        auto* lf = EditDrawing::findLookAndFeel (*this);

        forEachItemInView (visibleStart, visibleEnd, [&] (TrackItem& item)
        {
            if (! selectionManager->isSelected (&item))
                return;

            auto area = getItemBounds (&item);

            if (lf != nullptr)
            {
                lf->drawTrackItemHighlight (g, item, area);
            }
            else
            {
                g.setColour (red);
                g.drawRect (area, 1.0f);
            }
        });
    }

    dropTarget->drawDropIndicator (g, getLocalBounds());
}

juce::MouseCursor TrackItemHolder::getMouseCursor()
{
    if (auto* parent = getParentComponent())
        return parent->getMouseCursor();

    return juce::MouseCursor::NormalCursor;
}

juce::String TrackItemHolder::getTooltip()
{
    auto helpId = dynamic_cast<MarkerTrack*> (track) != nullptr ? "$markertrack"
                : dynamic_cast<TempoTrack*> (track) != nullptr  ? "$globaltrack"
                                                                : "$track";

    // The help id is added outside TRANS, so one translation serves all three kinds of track.
    return TRANS ("Click and drag to move the cursor; right-button-drag to zoom") + helpId;
}

//==============================================================================
void TrackItemHolder::mouseDown (const juce::MouseEvent& e)
{
    auto& view = getEditViewState();

    if (e.mods.isLeftButtonDown())
        view.setInsertPoint (track, juce::jmax (0.0, xToTime (e.x)));

    isMarqueeDrag = e.mods.isAltDown();

    // Alt comes before everything else, whichever button is down. The point is converted because
    // the marquee works in the stack's coordinates.
    if (isMarqueeDrag)
    {
        isCursorDrag = false;

        if (auto* stack = findTrackStack())
            stack->updateMarquee (stack->getLocalPoint (this, e.getPosition()), e.mods);

        return;
    }

    isCursorDrag = ! e.mods.isRightButtonDown();

    if (isCursorDrag)
    {
        auto time = xToTime (e.x);

        if (auto* item = findItemAtOrAfter (time))
        {
            const bool inside = time >= item->getStart() && time < item->getEnd();
            const bool selected = selectionManager != nullptr && selectionManager->isSelected (item);
            const bool tallMidi = dynamic_cast<MidiClip*> (item) != nullptr && getRowHeight() > 180;

            // A press on an unselected item is left for mouseUp to select, without moving the
            // cursor. With a clip from 2 to 5, a press at 3 starts no cursor drag, while one at 6
            // does. Selected items and MIDI clips in rows over 180 high behave like empty space.
            if (inside && ! selected && ! tallMidi)
                isCursorDrag = false;
        }
    }

    if (isCursorDrag)
    {
        beginDrag (e.x, e.mods.isShiftDown());
        setCursorFromMouse (e.x, e.mods.isCtrlDown());
    }
    else if (e.mods.isRightButtonDown())
    {
        // Kept inside the view: with 10 to 30 visible, a cursor at 40 gives an anchor of 30.
        auto anchor = juce::jlimit (visibleStart, visibleEnd, view.cursorPosition.get());
        beginViewDrag (e.x, e.y, anchor);
    }
}

void TrackItemHolder::mouseDrag (const juce::MouseEvent& e)
{
    yieldAfterDragStep();
    auto* stack = findTrackStack();

    if (stack == nullptr)
        return;

    if (isMarqueeDrag)
    {
        stack->updateMarquee (stack->getLocalPoint (this, e.getPosition()), e.mods);
    }
    else if (isCursorDrag)
    {
        setCursorFromMouse (e.x, e.mods.isCtrlDown());
    }
    else if (e.mods.isRightButtonDown())
    {
        // The user's setting decides whether a right-button drag scrolls or zooms.
        if (static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::scrollTracksWhenDragging)))
            dragScroll (e.x, e.y, true, stack->getHeight());
        else
            dragZoom (e.x);

        stack->getStripWindow().getSnapResolutionBox().showForAMoment();
    }
}

void TrackItemHolder::mouseUp (const juce::MouseEvent& e)
{
    auto* stack = findTrackStack();

    if (isMarqueeDrag)
    {
        if (stack != nullptr)
            stack->endMarquee();
    }
    else if (isCursorDrag)
    {
        if (isDragInProgress())
            endDrag (e.x, e.mods.isCtrlDown());

        // The insert point goes to the row under the mouse at release, which may not be the one
        // pressed. Outside any row it stays with this track.
        Track* target = track;

        if (stack != nullptr)
            if (auto* row = stack->findTrackComponentAt (stack->getLocalPoint (this, e.getPosition()).x,
                                                         stack->getLocalPoint (this, e.getPosition()).y))
                target = &row->getTrack();

        getEditViewState().setInsertPoint (target, juce::jmax (0.0, xToTime (e.x)));
    }

    isMarqueeDrag = false;
    isCursorDrag = false;

    // From here on only a click without a drag counts. The button is not tested, so a right click
    // selects too.
    if (e.mouseWasDraggedSinceMouseDown() || selectionManager == nullptr)
        return;

    auto time = xToTime (e.x);
    TrackItem* item = findItemAtOrAfter (time);

    // findItemAtOrAfter may have given the next item, which a click in the gap before it must not
    // select.
    if (item == nullptr || time < item->getStart())
        return;

    // A grouped item stands for its group: the group clip is selected in its place, if there is
    // one.
    if (item->isGrouped())
        if (auto* group = item->getGroupClip())
            item = group;

    if (e.mods.isShiftDown() && e.mods.isAltDown())
        return;

    // Ctrl toggles the item, Shift only adds it, and a plain click makes it the whole selection.
    if (e.mods.isCtrlDown())
    {
        if (selectionManager->isSelected (item))
            selectionManager->deselect (item);
        else
            selectionManager->addToSelection (item);
    }
    else if (e.mods.isShiftDown())
    {
        selectionManager->addToSelection (item);
    }
    else
    {
        selectionManager->selectOnly (item);
    }
}

void TrackItemHolder::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& transport = getEdit().getTransport();

    if (transport.isPlaying())
        transport.stop ({});
    else
        transport.play (false);
}

void TrackItemHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The lane draws the selection frames of a low row itself, so a change of selection needs a
    // repaint here.
    if (itemsPaintedByLane > 0)
        repaint();

    refreshCurveEditor();
}

//==============================================================================
namespace
{
    juce::StringArray toPaths (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;

        for (auto& f : files)
            paths.add (f.getFullPathName());

        return paths;
    }
}

bool TrackItemHolder::isInterestedInDragSource (const SourceDetails& details)
{
    const bool audio = dynamic_cast<AudioTrack*> (track) != nullptr;

    auto preset = getPresetFromDrag (details.description);

    // A preset is judged by its first child alone, on any kind of track. A preset without children
    // gives an invalid tree, which has no type and is turned down.
    if (preset.isValid())
        return preset.getChild (0).hasType ("CLIP");

    // Turned into paths so that a file list from inside the program passes the same extension test
    // as files from outside.
    if (auto list = fervaline_engine::FileDragList::getFromVar (details.description))
        return audio && ! list->files.isEmpty() && isInterestedInFileDrag (toPaths (list->files));

    if (TabWithMenu::getNewClipDragSource (details) != nullptr)
        return audio || dynamic_cast<MarkerTrack*> (track) != nullptr;

    return false;
}

void TrackItemHolder::itemDragEnter (const SourceDetails& details)     { dropTarget->itemDragEnter (details); }
void TrackItemHolder::itemDragMove (const SourceDetails& details)      { dropTarget->itemDragMove (details); }
void TrackItemHolder::itemDragExit (const SourceDetails& details)      { dropTarget->itemDragExit (details); }
void TrackItemHolder::itemDropped (const SourceDetails& details)       { dropTarget->itemDropped (details); }

bool TrackItemHolder::shouldDrawDragImageWhenOver()
{
    return dynamic_cast<AudioTrack*> (track) != nullptr;
}

// One file meant for the main window turns down the whole drop, the other files included.
bool TrackItemHolder::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
        if (isForTheMainWindow (f))
            return false;

    return true;
}

void TrackItemHolder::filesDropped (const juce::StringArray& files, int x, int)
{
    if (auto* top = getTopLevelComponent(); top != nullptr && top->isOnDesktop())
        top->toFront (true);

    if (! isInterestedInFileDrag (files) || dynamic_cast<AudioTrack*> (track) == nullptr)
        return;

    // Worked out now, not at the import, since the Ctrl key, the cursor and the view may have
    // changed by then.
    auto time = juce::ModifierKeys::getCurrentModifiers().isCtrlDown() ? getEditViewState().cursorPosition.get()
                                                                       : xToTime (x);
    pendingDrops.push_back ({ files, std::isfinite (time) ? time : 0.0 });
    // Starting again restarts the wait, so drops that follow quickly are handled together, in the
    // order they came.
    startTimer (dropDelayMs);
}

void TrackItemHolder::timerCallback()
{
    stopTimer();
    processPendingDrops();
}

void TrackItemHolder::processPendingDrops()
{
    stopTimer();

    while (! pendingDrops.empty())
    {
        auto drop = std::move (pendingDrops.front());
        // Taken off the queue before any importing, so that a nested call cannot handle the same
        // drop twice.
        pendingDrops.pop_front();

        // The import calls below are given no time, so the drop's track and time are set as the
        // insert point first.
        getEditViewState().setInsertPoint (track, juce::jmax (0.0, drop.time));

        juce::Array<juce::File> racks;
        juce::StringArray others;

        for (auto& path : drop.files)
        {
            // Folders and blank or relative paths are skipped one by one and the rest of the drop
            // goes on. The absolute test comes before the File is made, because juce::File expects
            // a full path.
            if (path.trim().isEmpty() || ! juce::File::isAbsolutePath (path) || juce::File (path).isDirectory())
                continue;

            if (juce::File (path).hasFileExtension (".fvlnrack"))
                racks.add (juce::File (path));
            else
                others.add (path);
        }

        // Racks go into the edit's rack list, ahead of the other files, which are imported through
        // the view.
        if (! racks.isEmpty())
            getEdit().getRackList().importRackFiles (racks);

        if (! others.isEmpty())
            importFilesIntoEdit (getEditViewState(), others, {});
    }
}
