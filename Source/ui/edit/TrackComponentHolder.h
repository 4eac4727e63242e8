#pragma once

#include "TrackDragTarget.h"
#include "trackitems/TrackItemComponentManager.h"
#include "TrackStackColumns.h"

#include <unordered_set>

#include <fervaline_engine/model/tracks/fervaline_Track.h>

class HoverZones;
class StripWindow;
class TimeBar;
class TrackComponent;

namespace fervaline_engine { class TrackItem; }

//==============================================================================
/**
    The vertical stack of track rows in the edit window: one TrackComponent per shown track with
    a TrackResizerComp under it, in the track tree's order. The marker and tempo rows stay pinned
    at the top while the others scroll under them. It keeps the three column positions every
    row reads (header, clip lanes, plug-in area), slides the plug-in area in and out, draws the
    bar and beat grid over all rows, and handles the empty background: cursor and zoom drags
    (through the time bar), the Alt marquee, the background menu and dropped files.

    Made by the StripWindow; the Edit and the selection manager must outlive it. Message thread.
*/
class TrackComponentHolder  : public juce::Component,
                              public juce::TooltipClient,
                              public TrackDragTarget,
                              public juce::FileDragAndDropTarget
{
public:
    TrackComponentHolder (fervaline_engine::Edit&, StripWindow&, TimeBar&, fervaline_engine::SelectionManager&);
    ~TrackComponentHolder() override;

    class TrackResizerComp;
    class MarquisComponent;

    //==============================================================================
    /** Brings the rows in line with the Edit's shown tracks, in tree order, and refreshes every
        row's clips, warning, plug-in blocks and header. */
    void updateTracks();

    /** The tracks or their contents changed: the next layout (done now) refreshes every row as
        updateTracks does. A layout alone (a scroll, a height) only places the rows, and brings
        the clips and headers of the rows on screen up to date; a row off screen catches up when
        it comes back. */
    void rowsChanged();

    void clipPositionsChanged (fervaline_engine::Track*);
    TrackComponent* findTrackComponentFor (fervaline_engine::Track*) const;
    TrackComponent* findTrackComponentAt (int x, int y) const;
    void updateInputDisplays();
    void refreshMuteSoloIndicators();
    void resizeAllRows();

    /** Slides the plug-in area to the view's "filtersVisible" over 333 ms. */
    void animatePluginArea();
    void updateCurveEditors();
    void showTrackAndTimeRange (int firstTrack, int lastTrack, double start, double end);
    juce::Rectangle<int> getClipDragArea() const;
    int trackPositionToY (double position) const;

    /** Repaints the clip-lane strip (headerWidth .. clipAreaRight, full height). */
    void repaintClipArea();

    //==============================================================================
    int getHeaderWidth() const noexcept                         { return columns.headerWidth; }

    /** The colour the stack fills behind its rows (lanes that paint opaque stand for it). */
    static juce::Colour getBackgroundColour();
    int getClipAreaRight() const noexcept                       { return columns.clipAreaRight; }
    int getPluginAreaWidth() const noexcept                     { return columns.pluginAreaWidth; }
    float getPluginAreaStart() const noexcept                   { return pluginAreaStart; }
    void setPluginAreaStart (float p) noexcept                  { pluginAreaStart = juce::jlimit (0.4f, 0.95f, p); }
    float getPluginAreaShown() const noexcept                   { return pluginAreaShown; }

    const juce::OwnedArray<TrackComponent>& getRows() const noexcept        { return rows; }
    const juce::OwnedArray<TrackResizerComp>& getResizers() const noexcept  { return resizers; }
    MarquisComponent* getMarquee() const noexcept               { return marquee.get(); }
    StripWindow& getStripWindow() const noexcept                { return stripWindow; }
    TrackItemComponentManager& getItemComponentManager() noexcept   { return itemComponents; }
    TimeBar& getTimeBar() const noexcept                        { return timeBar; }

    //==============================================================================
    /** The marquee (Alt-drag): started or moved to the point, in holder coordinates. */
    void updateMarquee (juce::Point<int>, juce::ModifierKeys);
    void endMarquee();

    /** The background menu, through the application's menu service. */
    void showBackgroundMenu();

    /** The grid lines over the clip area as rectangles (x, 0, w, height), for the given span
        of holder x; what paintOverChildren fills in one call. */
    juce::RectangleList<float> getGridLines (juce::Rectangle<int> clip) const;

    /** Fills lines of whole-pixel top and height but fractional left and width, as an
        anti-aliased fill of them would. */
    static void fillVerticalLines (juce::Graphics&, const juce::RectangleList<float>& lines, juce::Colour);

    /** The items of every shown track between two y (holder) and two times, each track's from
        the last to the first; grouped items left out. */
    juce::Array<fervaline_engine::TrackItem*> findTrackItemsInArea (double y1, double y2, double t1, double t2) const;

    /** The files of a drop on the background, sorted as filesDropped sorts them. */
    struct SortedDrop
    {
        juce::StringArray audio, midi, racks;
    };

    static SortedDrop sortDroppedFiles (const juce::StringArray&);

    /** How high the band below the last track is drawn while a drop there would make a track. */
    static constexpr int dropBandHeight = 50;

    /** The Edit tab's hover zone at the right edge that slides the plug-in area in and out. */
    static constexpr const char* filtersZone = "filters";

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    juce::MouseCursor getMouseCursor() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int x, int y) override;

    double xToTime (int x) override;
    int timeToX (double) override;
    juce::Component& getComponent() override                    { return *this; }
    fervaline_engine::Track* getTrack() override                { return nullptr; }
    bool isDropAllowedAt (int x, int y) override;
    int getDefaultNewClipType() override                        { return 0; }

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    StripWindow& stripWindow;
    TimeBar& timeBar;
    fervaline_engine::SelectionManager& selectionManager;
    TrackStackColumns columns;
    float pluginAreaStart = 0.8125f;
    float pluginAreaShown = 1.0f;
    bool isLeftButtonDrag = false;
    bool mouseDownInClipArea = false;
    TrackItemComponentManager itemComponents;   // outlives the rows, whose lanes show its components
    juce::OwnedArray<TrackComponent> rows;
    juce::OwnedArray<TrackResizerComp> resizers;
    juce::Array<fervaline_engine::TrackItem*> selectionAtMarqueeStart;
    juce::Component::SafePointer<juce::Component> componentUnderMouseAtMarqueeStart;
    std::unique_ptr<MarquisComponent> marquee;
    bool hoverZoneRegistered = false;
    bool rowRefreshPending = true;

    // One listener on the Edit's tree for every row's input blocks: a listener of each block there
    // made every change anywhere in the Edit call hundreds of them.
    struct InputDeviceWatcher;
    std::unique_ptr<InputDeviceWatcher> inputDeviceWatcher;

    /** Makes and removes rows until there is one per shown track, in order; the rows made are
        added to the set when one is given. */
    void updateRowList (std::unordered_set<const TrackComponent*>* made = nullptr);

    /** True when the rows are exactly the shown tracks, in order. */
    bool rowsMatch (const juce::Array<fervaline_engine::Track*>& allTracks) const;

    /** Whether a row overlaps the stack's own area (rows scrolled away need no refresh). */
    bool isOnScreen (const TrackComponent&) const;

    /** Whether a row or bar lies off the stack's area and would stay off it at the new bounds. */
    bool staysOffScreen (const juce::Component&, juce::Rectangle<int> newBounds) const;

    /** The rows in line with the tracks, their clips placed and headers refreshed; with
        refreshEachRow also each row's warning and plug-in blocks. */
    void updateRows (bool refreshEachRow);

    double xToTimeExact (double x) const;
    void registerHoverZone (HoverZones&);
    void updateSeparator();
    void selectMarqueeItems (juce::Array<fervaline_engine::TrackItem*>, juce::ModifierKeys);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackComponentHolder)
};
