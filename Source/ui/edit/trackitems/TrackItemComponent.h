#pragma once

#include "SelectableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/model/tracks/fervaline_TrackItem.h>

namespace fervaline_engine
{
    class EditViewState;
    class SelectionManager;
}

class TabWithMenu;
class TrackItemHolder;

//==============================================================================
/**
    The base of every component that shows one track item (a clip, a marker, a time-signature
    or pitch change) in a clip lane. It selects its item by mouse, hands drags of a selected item
    to the lane, shows a button bar while hovered or selected, places itself from the item's
    times and converts between its own x and edit time.

    Made and owned by the TrackItemComponentManager; a lane only parents and places it. The
    conversions use the times at the component's edges (set by updatePosition), so that they hold
    also for a component that reaches past the lane's edges. Message thread only.
*/
class TrackItemComponent  : public juce::Component,
                            public SelectableComponent,
                            private juce::AsyncUpdater
{
public:
    TrackItemComponent (fervaline_engine::TrackItem&, fervaline_engine::SelectionManager&, bool showSelected);
    ~TrackItemComponent() override;

    fervaline_engine::TrackItem& getItem() const noexcept   { return *item; }

    /** The item's edit-time range, never ending before it starts. */
    virtual juce::Range<double> getTimeRange() const;

    /** Takes its bounds from the lane: the item's rectangle while in view, else zero size at the
        item's start. */
    virtual void updatePosition (TrackItemHolder&);

    virtual void drawOutline (juce::Graphics&);

    /** Paints the item's contents into an area of another component (the ghost-track layer). */
    virtual void paintContentsInArea (juce::Graphics&, int x, int y, int width, int height);

    /** Makes the button bar when there is none. */
    virtual void showButtons() {}

    //==============================================================================
    /** Takes ownership of a button bar (null removes the bar); it covers the top 18 pixels. */
    void setButtons (juce::Component* newBar);
    juce::Component* getButtons() const noexcept            { return buttons.get(); }

    static constexpr int buttonBarHeight = 18;
    static constexpr int dragThreshold = 10;
    static constexpr int hideTimerIntervalMs = 100;

    /** Set by the lane on every layout pass: whether the item lies in the visible range. */
    void setInView (bool b) noexcept                        { inView = b; }
    bool isInView() const noexcept                          { return inView; }

    /** The view state of the lane holding the component; null outside a lane. */
    fervaline_engine::EditViewState* getEditViewState() const;

    TrackItemHolder* getLane() const;

    /** Shows the Edit tab's edit-operations menu from the message loop (the item's tab: the
        one holding the component, else the one showing its Edit); nothing when the tab, the
        component or the item's track has gone by then. */
    void showEditOpsMenuLater();

    /** The Edit tab holding the component, else the one showing the item's Edit, or null. */
    TabWithMenu* findEditTab() const;

    /** Whether the item still sits on a track of its Edit (not deleted with it). */
    bool isItemOnATrack() const;

    /** Repaints the component of the item's group clip, when the item is grouped. */
    void repaintGroupComponent();

    //==============================================================================
    // Conversions between the component's x and edit time; a zero width or span answers the
    // left edge's time (or 0 pixels), never infinity.
    float timeToX (double t) const;
    int timeToXInt (double t) const;
    double timeToWidth (double duration) const;
    int timeToWidthInt (double duration) const;
    double widthToTime (int pixels) const;
    double xToTime (int x) const;
    double xToItemTime (int x) const;
    double itemTimeToX (double t) const;
    int itemTimeToXInt (double t) const;
    int beatOffsetToX (double beats) const;
    double sourceTimeToEditTime (double t) const;
    double editTimeToSourceTime (double t) const;
    bool isCutOffAtLeft() const;
    bool isCutOffAtRight() const;

    double getVisibleStartTime() const noexcept             { return visibleStart; }
    double getVisibleEndTime() const noexcept               { return visibleEnd; }

    //==============================================================================
    /** Shift selects the range from the selection to this item over tracks; other clicks use
        the plain rule. */
    void userPressedMouse (const juce::MouseEvent&) override;
    void selectionStatusChanged() override;
    void objectChanged() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** Removes its component's bar once the mouse has left and the item is not selected. */
    class HideTimer  : public juce::Timer
    {
    public:
        explicit HideTimer (TrackItemComponent& c)  : owner (c)    { startTimer (hideTimerIntervalMs); }
        void timerCallback() override;

    private:
        TrackItemComponent& owner;
        JUCE_DECLARE_NON_COPYABLE (HideTimer)
    };

protected:
    /** Selects from the selected items' tracks and times to this item. */
    void selectRangeTo();

    /** The mouse event handed to the lane, in its coordinates. */
    void forwardMouseDown (const juce::MouseEvent&);

    /** Notes the press's keys; true when Alt gave the whole gesture to the track stack's marquee. */
    bool beginGesture (const juce::MouseEvent&);

    /** While the gesture is the marquee's, hands it the step (or, with end, ends it); true then. */
    bool passToMarquee (const juce::MouseEvent&, bool end);

    /** After a press on a selected item, the next insert point follows the selection. */
    void letInsertPointFollowSelection();

    bool isItemSelected() const;

    std::unique_ptr<HideTimer> hideTimer;
    std::unique_ptr<juce::Component> buttons;
    fervaline_engine::TrackItem::Ptr item;
    double itemStart = 0.0, visibleStart = 0.0, visibleEnd = 0.0;
    bool marqueeGesture = false, handledOnMouseDown = false, inView = false;

private:
    void handleAsyncUpdate() override                       { showButtons(); }
    void bringInnerSiblingsToFront();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItemComponent)
};
