#pragma once

#include "LaneBackdrop.h"
#include "LaneClipStamps.h"
#include "TimeWindow.h"
#include "TrackDragTarget.h"

#include <deque>
#include <vector>

namespace fervaline_engine
{
    class CurveEditor;
    class SelectionManager;
    class Track;
    class TrackItem;
}

class DummyRecordingTrackItem;
class TrackItemComponent;
class TrackItemComponentManager;
class TrackComponentHolder;

//==============================================================================
/**
    The clip lane of one track row: a TimeWindow over the edit view's visible range that shows
    the items in view. Rows of 16 pixels and more get one TrackItemComponent per item in view
    (from the track stack's manager); rows of 10 to 15 pixels paint their items themselves, and
    lower rows show none. A selected component (or one under the mouse) whose item left the
    view stays a child at zero size, so that a drag it started goes on. The walk over the items
    starts at the first one in view and stops at the first that starts after it.

    Presses move the cursor (unless they land in an unselected item), right-drags zoom, Alt hands
    the press to the track stack's marquee, and a click selects the item under it. Files dropped
    on an audio track's lane wait 100 ms, first in first out, then go to the import.

    Made by its TrackComponent. Message thread only.
*/
class TrackItemHolder  : public TimeWindow,
                         public juce::TooltipClient,
                         public juce::DragAndDropTarget,
                         public juce::FileDragAndDropTarget,
                         public juce::ChangeListener,
                         private juce::Timer
{
public:
    TrackItemHolder (fervaline_engine::EditViewState&, fervaline_engine::Track*, fervaline_engine::SelectionManager*);
    ~TrackItemHolder() override;

    class TrackDragTargetPimpl;
    class BigTrackMeterComp;
    class RecordingStripComponent;

    static constexpr int minHeightForItems = 10;
    static constexpr int maxHeightPaintedByLane = 15;
    static constexpr int dropDelayMs = 100;

    /** Places the items in view; updateComponents makes each component show its item anew. */
    void updateClipPositions (bool updateComponents);

    /** Shows or removes the strip of a recording on this track, and brings the big input meter
        to the track's inputs. */
    void updateRecordingDisplay();

    /** The strip of the recording on this track, or null while it records nothing. */
    RecordingStripComponent* getRecordingStrip() const noexcept     { return recordingStrip.get(); }

    /** The track's curve editor (the tempo curve on the tempo track), or null. It covers the
        whole lane, gets the view range while it has a curve to show, and is shown while the row
        is more than 12 pixels high, the track is not frozen and no big meter covers the lane. */
    fervaline_engine::CurveEditor* getCurveEditor() const noexcept  { return curveEditor.get(); }

    /** Lets the curve editor read again which curve it shows. */
    void refreshCurveEditor();

    /** The big input meter, or null while big input meters are hidden. */
    BigTrackMeterComp* getBigMeter() const noexcept                 { return bigMeter.get(); }

    /** An item's rectangle in the lane, at most 50 pixels beyond either edge and within
        ±10000 pixels, at least 2 pixels wide. */
    juce::Rectangle<float> getItemBounds (fervaline_engine::TrackItem*) const;

    /** The index of the first item that ends after the start time or starts at or after it (the
        item count when none does). */
    int findFirstItemInView (double viewStart) const;

    /** The item the time lies in, else the next one; null when none follows. */
    fervaline_engine::TrackItem* findItemAtOrAfter (double time) const;

    fervaline_engine::Track* getTrack() const noexcept          { return track; }
    int getNumItemsInView() const noexcept                      { return itemsInView; }
    int getNumItemsPaintedByLane() const noexcept               { return itemsPaintedByLane; }
    TrackDragTargetPimpl& getDropTarget() const noexcept        { return *dropTarget; }

    /** A drop waiting for the timer: the files and the time they go to. */
    struct PendingFileDrop
    {
        juce::StringArray files;
        double time = 0.0;
    };

    const std::deque<PendingFileDrop>& getPendingDrops() const noexcept     { return pendingDrops; }

    /** Imports every waiting drop now, oldest first (the timer does this 100 ms after a drop). */
    void processPendingDrops();

    /** Inside a stack the lane paints what its row and the stack show beneath it and is opaque
        (LaneBackdrop); tests turn that off to paint the same picture in layers. */
    void setOpaqueBackdropAllowed (bool);

    /** The bodies this lane stamps over its opaque backdrop (one per look it has painted). */
    const LaneClipStamps& getClipStamps() const noexcept        { return clipStamps; }

    /** Paints a clip component's body as this lane stamps it over the backdrop, in the
        component's graphics, and answers true; false when something else lies beneath the
        component (an earlier one overlapping it, bodies the lane paints) or it cannot be stamped
        there, and the component must draw it. */
    bool stampBodyOf (juce::Graphics&, const TrackItemComponent&);

    //==============================================================================
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** File lists on audio tracks, new-clip drags on audio and marker tracks, clip presets
        anywhere; the drags themselves are the drop target's. */
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int x, int y) override;

private:
    //==============================================================================
    fervaline_engine::Track* track;
    fervaline_engine::SelectionManager* selectionManager;
    std::unique_ptr<TrackDragTargetPimpl> dropTarget;
    std::unique_ptr<fervaline_engine::CurveEditor> curveEditor;
    std::unique_ptr<BigTrackMeterComp> bigMeter;
    std::unique_ptr<RecordingStripComponent> recordingStrip;
    juce::ReferenceCountedObjectPtr<DummyRecordingTrackItem> recordingItem;
    bool isCursorDrag = false;
    bool isMarqueeDrag = false;
    int itemsInView = 0;
    int itemsPaintedByLane = 0;
    std::deque<PendingFileDrop> pendingDrops;
    std::vector<juce::Component*> shownComponents;   // kept between passes: no allocation each time

    /** The components a layout pass found, by the item's index on the track: the next pass
        takes them from here rather than from the manager's lookup. */
    struct KnownComponent
    {
        int index;
        const fervaline_engine::TrackItem* item;
        TrackItemComponent* component;
    };

    std::vector<KnownComponent> knownComponents[2];   // the last pass's, and the one being made
    size_t knownCursor = 0;
    TrackItemComponentManager* knownManager = nullptr;
    juce::uint32 knownRemovals = 0;
    LaneBackdrop backdrop;
    LaneClipStamps clipStamps;   // the short row's bodies over that backdrop
    juce::Colour backdropTrackColour;
    bool opaqueBackdropAllowed = true;

    /** Works out the row's picture beneath the lane and marks the lane opaque when it stands for
        all of it. */
    void updateBackdrop();

    TrackComponentHolder* findTrackStack() const;
    int getRowHeight() const;
    void updateCurveEditorPosition (int rowHeight);
    void timerCallback() override;

    TrackItemComponent* findComponentFor (fervaline_engine::TrackItem&, int index, TrackItemComponentManager&);

    template <typename Fn>
    void forEachItemInView (double start, double end, Fn&&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItemHolder)
};

//==============================================================================
/** The drop target that stands for one lane: its x maps as the lane's, its track is the lane's,
    drops are allowed everywhere, and a new-clip drag makes a marker on a marker track. */
class TrackItemHolder::TrackDragTargetPimpl  : public TrackDragTarget
{
public:
    explicit TrackDragTargetPimpl (TrackItemHolder&);
    ~TrackDragTargetPimpl() override;

    double xToTime (int x) override;
    int timeToX (double) override;
    juce::Component& getComponent() override                    { return lane; }
    fervaline_engine::Track* getTrack() override                { return lane.getTrack(); }
    bool isDropAllowedAt (int, int) override                    { return true; }
    int getDefaultNewClipType() override;

private:
    TrackItemHolder& lane;

    JUCE_DECLARE_NON_COPYABLE (TrackDragTargetPimpl)
};
