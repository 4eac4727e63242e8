#pragma once

#include "../tempo/fervaline_SnapGrid.h"
#include "../../project/fervaline_ProjectItemID.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <map>
#include <memory>

namespace fervaline_engine
{

class Edit;
class Track;
class TrackManager;
class SelectionManager;
class ViewStateHistory;
struct TrackInsertPoint;

//==============================================================================
/**
    The state of the window that shows an Edit, kept in the Edit's VIEWSTATE node so that the
    Edit reopens as it was left: the visible time range, the cursor, the marks, the snap and
    scroll switches, panel sizes and the marker mode, none of it through the undo manager. It
    also holds what every view of the Edit shares: the scroll and zoom rules that keep the
    cursor on screen, snapping to the grid of the current zoom, and the TrackManager that
    decides which tracks are shown. Model code: seconds and pixels, no painting.

    Owned by the Edit (made in its constructor, perhaps on the loading thread, and bound by
    initialise while the Edit loads). Everything else: message thread.
*/
class EditViewState  : private juce::Timer
{
public:
    explicit EditViewState (Edit&);
    ~EditViewState() override;

    /** Binds the properties to the VIEWSTATE node and starts watching its Edit's tree. */
    void initialise (const juce::ValueTree& viewStateNode);

    /** Removes from a VIEWSTATE element the attributes that change by merely looking at an
        Edit (scrolling, zooming, panel sizes), so that comparing two saved versions skips them. */
    static void stripViewOnlyAttributes (juce::XmlElement& viewStateElement);

    /** True for an attribute that stripViewOnlyAttributes removes. */
    static bool isViewOnlyAttribute (const juce::Identifier&);

    TrackManager& getTrackManager() const noexcept          { return *trackManager; }

    //==============================================================================
    /** Moves the play cursor (never below 0), and with it the insert point unless that is
        locked. With followWithView the view follows as playback does (by pages, or smoothly);
        either way the view then keeps the cursor inside a 5 % margin. */
    void setCursorPosition (double time, bool followWithView);

    /** The "cursorpos" property, for displays that listen to it. */
    juce::Value getCursorPositionAsValue();

    /** Clamped to 0 .. the Edit's length + 36 hours. */
    void setMarkIn (double);
    void setMarkOut (double);
    void setMarkInAndOut (double in, double out);

    /** Make the time (at least 0) the end or the start of the marked region, the other end
        kept where the region had it. */
    void setMarkedRegionEnd (double);
    void setMarkedRegionStart (double);

    /** The page each side-panel slot shows, from "currentSidePanel" (the names joined by ","; a
        missing or empty entry stands for the slot's first page). */
    juce::StringArray getSidePanelPageNames() const;
    juce::String getSidePanelPageName (int slot) const;

    /** Replaces the slot's entry; a slot past the end appends the name (the list is not padded). */
    void setSidePanelPageName (int slot, const juce::String& name);

    /** Inserts at index a copy of the entry before it (empty for the first); an index past the
        end appends. removeSidePanelSlot removes the entry when there is one. */
    void insertSidePanelSlot (int index);
    void removeSidePanelSlot (int index);

    /** The switches; each tells the control surfaces when they follow a view of this Edit. */
    void setSnapToTimecode (bool);
    void setScrollWhenPlaying (bool);
    void setScrollSmoothly (bool);

    /** Stops a recording first when the switch changes. */
    void setLoopPlayback (bool);

    bool isSnapping() const                                 { return snapToTimecode.get(); }

    //==============================================================================
    /** Shows start .. end: ignored when narrower than 100 samples at 44.1 kHz; kept at or after
        -1 s (while limitStartToMinusOne) and at or before 48 hours, the width unchanged. With
        keepCursorInView and "keepCursorOnScreen" a stopped cursor is dragged into the range. */
    void setVisibleTimeRange (double start, double end, bool keepCursorInView);

    void scrollTimeBy (double delta);

    /** viewleft .. viewright, never of negative length. */
    juce::Range<double> getVisibleTimeRange() const
    {
        return { viewLeft.get(), juce::jmax (viewLeft.get(), viewRight.get()) };
    }

    /** Scrolls, the width unchanged, so that the time lies 5 % of the width inside the view. */
    void ensureTimeVisible (double time);

    /** Scales the range around the centre (factor < 1 zooms in), optionally shifted so that
        the cursor stays 2.5 % of the width inside. */
    void zoomAroundTime (float factor, double centre, bool keepCursorVisible);

    /** From 2 s before the first clip to 2 s after the Edit's end. */
    void zoomToShowWholeEdit();

    /** The edit window tells its width, which sets the time per pixel. */
    void setViewWidthInPixels (int width);
    double getSecondsPerPixel() const noexcept              { return secondsPerPixel; }

    /** The finest grid whose lines stand more than 12 pixels apart at the current zoom, for
        the tempo at the left edge and the Edit's time format. Cached until the zoom, the view
        state, a tempo or time signature, or the format changes. */
    SnapGrid getSnapGridForZoom();

    /** Whether getSnapGridForZoom would answer from its cache. */
    bool hasCachedSnapGrid() const noexcept                 { return snapGridValid; }

    /** To the nearest grid line while snapping is on (off with invertSnap), else the time. */
    double getSnappedTime (double time, bool invertSnap);
    double snapTimeDown (double time, bool invertSnap);
    double snapTimeUp (double time);

    /** Offers the cursor time to every plug-in whose automation is active and was not updated
        in the last 150 ms, so that automated parameters follow a stopped cursor. */
    void updateParametersAtCursor();

    //==============================================================================
    // The vertical layout of the tracks (the edit window's track list), in pixels from the top
    // of the list area. None of it goes through the undo manager.

    /** The top y of each track in visit order (a hidden track takes no height), then the y
        below the last one. A "tracktop" that left the list above the view is put back at 0. */
    juce::Array<double> getTrackTopPositions();

    /** A fractional track position (track floor (p) plus that part of its height) as a y. */
    double trackPositionToY (double position);

    /** The fractional position of a y; the number of tracks when no track is there. */
    double yToTrackPosition (int y);

    /** "tracktop" plus the heights of the shown tracks before it; 0 for a track of no list. */
    double getTrackY (const Track&);

    Track* getTrackAtY (int y);
    double getTrackListBottom();

    /** The heights of the shown pinned tracks (markers, tempo). */
    double getPinnedTracksHeight();

    /** Scrolls the list (or, with allowResize, scales the heights) so that the track position
        lands at targetY; the last track's top never rises above y 0. */
    void moveTrackToY (int trackIndex, bool allowResize, double targetY);

    /** The list's bottom never rises above 50 pixels from the bottom of the view. */
    void scrollTracksVertically (double deltaPixels, int visibleHeight);
    void scrollToShowTrack (Track*, int visibleHeight);
    void showTrackAndTimeRange (int firstTrack, int lastTrack, int visibleHeight, double start, double end);

    /** Heights of every track that is not pinned. */
    void scaleAllTrackHeights (float factor);
    void fitTracksToHeight (int visibleHeight);
    void fitTrackRangeToHeight (int firstTrack, int count, int visibleHeight);

    /** The height presets; the user setting "trackExpansionMode" picks what a toggle does.
        Tracks the Edit no longer holds are skipped. */
    void toggleTrackExpansion (Track&);
    void expandTrack (Track&);
    void restoreTrackHeight (Track&);
    void increaseTrackHeight (Track&);
    void decreaseTrackHeight (Track&);

    //==============================================================================
    /** Unless the insert point is locked: the next paste goes to this track (null: none) at
        this time (at least 0). */
    void setInsertPoint (Track*, double time);

    /** The next chooseInsertPoint starts from the selected track items. */
    void setInsertAfterSelection()                          { insertAfterSelection = true; }

    /** Where a paste, drop or new clip goes: a track (an audio or folder track where one
        follows) and a time, from the insert point, the selection and the cursor. May insert an
        audio track when the Edit has none. */
    void chooseInsertPoint (juce::ReferenceCountedObjectPtr<Track>& track, double& time,
                            bool pasting, bool ignoreSelectedTracks);

    /** Where a new track goes: after the last selected track, else after the last top-level one. */
    void getInsertPointFromSelection (TrackInsertPoint&);

    /** "Paste inserting": opens a gap as long as the clipboard's clips at the cursor on the
        selected tracks (or every clip track) and pastes into it. */
    void pasteClipSetOntoSelectedTracks();

    /** The first selection manager that shows this view, or null. */
    SelectionManager* findSelectionManager() const;

    //==============================================================================
    /** 0 combines every marker on the plain marker track, 1 splits them onto the bars-and-beats
        and the timecode marker tracks by their sync (with undo), 2 only changes the property. */
    void setMarkerMode (int mode);
    int getLastMarkerMode() const                           { return lastMarkerMode.get(); }
    bool isMarkerModeTwo() const                            { return markerMode.get() == 2; }

    //==============================================================================
    /** Snapshots of the visible range and the track layout to step back and forth through. */
    void storeViewState();
    void restorePreviousViewState();
    void restoreNextViewState();
    ViewStateHistory& getViewStateHistory() const noexcept  { return *viewHistory; }

    //==============================================================================
    /** The VIEWSTATE properties (no undo); a missing property reads as its default. The marks
        are unordered: the marked range runs from the earlier to the later. "tracktop" is 0 or
        negative (scrolled down). The panel proportions belong to the windows that read them. */
    juce::CachedValue<double> cursorPosition, viewLeft, viewRight, trackTop, markIn, markOut;
    juce::CachedValue<float> filterAreaWidth, sidePanelsWidth, rackEditorHeight, searchPanelTagHeight,
                             midiControllerHeight, midiVelocityHeight;

    /** 0: one marker track for every marker; 1: markers sit on the track of their kind. */
    juce::CachedValue<int> markerMode, lastMarkerMode;
    juce::CachedValue<juce::String> currentSidePanel, enabledTrackTags, disabledSearchLibraries;
    juce::CachedValue<bool> sidePanelsShown;
    juce::CachedValue<int> sidePanelsCount;
    juce::CachedValue<bool> scrollWhenPlaying, scrollSmoothly, keepCursorOnScreen, tempoTrackVisible,
                            controlsVisible, inputsVisible, filtersVisible, snapToTimecode, loopPlayback,
                            videoActive, showTaggedTracks, trackCompsVisible, trackCompsEditable,
                            minimalTransportBar;

    /** Where the next paste or new clip goes (not saved); while insertPointLock is above 0
        cursor moves leave it alone. */
    double insertPointTime = 0.0;
    ProjectItemID insertPointTrack;
    bool insertAfterSelection = false;
    int insertPointLock = 0;

    /** Whether setVisibleTimeRange keeps the start at or after -1 s. */
    bool limitStartToMinusOne = true;

    /** Heights of tracks before they were expanded, by track id (not saved). */
    std::map<ProjectItemID, double> rememberedTrackHeights;

    /** The shortest visible range (100 samples at 44.1 kHz) and the latest end (48 hours). */
    static constexpr double minimumVisibleWidth = 0.0022675736961451248;
    static constexpr double maximumVisibleEnd = 172800.0;

    /** "tracktop" outside (-100000, 0] (or not a number) reads as 0. */
    static double limitTrackTop (double) noexcept;

    juce::ValueTree state;
    Edit& edit;

private:
    //==============================================================================
    class TreeWatcher;

    std::unique_ptr<TrackManager> trackManager;
    std::unique_ptr<TreeWatcher> treeWatcher;
    std::unique_ptr<ViewStateHistory> viewHistory;
    double secondsPerPixel = 0.05;
    SnapGrid cachedSnapGrid;
    bool snapGridValid = false;

    void startCursorTimer();
    void followCursor (double requestedTime, double left, double right);
    void keepCursorInsideMargins (double width, double margin);
    void invalidateSnapGrid() noexcept                      { snapGridValid = false; }
    TimeDisplayFormat getTimeDisplayFormat() const;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditViewState)
};

} // namespace fervaline_engine
