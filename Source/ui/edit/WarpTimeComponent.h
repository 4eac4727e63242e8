#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/model/clips/fervaline_WarpTimeManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace fervaline_engine
{
    class AudioClipBase;
    class Edit;
    class EditViewState;
    class LoopInfo;
    class SmartThumbnail;
}

class TimeBar;

//==============================================================================
/**
    A source's waveform laid out in warp time, over a strip of warp markers the user adds
    (click), moves (drag), removes (Shift-click, or the right-click menu) and, on a clip, the
    end marker he moves in the strip's upper half. A click over a transient puts the marker on it
    unless Ctrl is held.

    The view (visible range, snap flag, timecode format, tempo grid) belongs to an Edit of the
    component's own, so that zooming the editor leaves the user's Edit alone; its tempo makes
    the loop's beats span the source. What differs between hosts comes from the ViewContext
    the component owns. Every edit goes through the WarpTimeManager with the Edit's undo; a
    press holds the graph rebuilds until the release. Message thread only.
*/
class WarpTimeComponent  : public juce::Component,
                           public juce::ChangeListener
{
public:
    //==============================================================================
    /** How the host configures the component. */
    struct ViewContext
    {
        virtual ~ViewContext() = default;

        virtual juce::Colour getBackgroundColour() = 0;
        virtual juce::Colour getWaveformColour() = 0;
        virtual juce::Colour getMarkerStripColour()         { return juce::Colours::white.withAlpha (0.0f); }
        virtual int getMarkerStripHeight()                  { return 26; }
        virtual int getMarkerSize()                         { return 10; }
        virtual bool showTimeBar()                          { return false; }
        virtual bool showZoomBar()                          { return false; }
        virtual bool shouldSaveViewState()                  { return false; }
        virtual bool showEditMenuOnRightClick()             { return false; }
        virtual bool canScroll()                            { return true; }
        virtual double getSnappedTime (juce::Component&, double time, bool invertSnap) = 0;
        virtual bool isLeftChannelShown()                   { return true; }
        virtual bool isRightChannelShown()                  { return true; }
    };

    //==============================================================================
    /** Scrolls the view over the markers' span. */
    class ZoomBar  : public juce::Component,
                     public juce::ChangeBroadcaster,
                     private juce::ScrollBar::Listener
    {
    public:
        ZoomBar (fervaline_engine::EditViewState&, fervaline_engine::WarpTimeManager&);
        ~ZoomBar() override;

        void updateRange();
        juce::ScrollBar& getScrollBar() noexcept            { return scrollBar; }

        void resized() override;

    private:
        fervaline_engine::EditViewState& viewState;
        fervaline_engine::WarpTimeManager& warpTimeManager;
        juce::ScrollBar scrollBar { false };

        void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    };

    //==============================================================================
    /** Takes over the context. */
    WarpTimeComponent (fervaline_engine::WarpTimeManager&, ViewContext*, fervaline_engine::LoopInfo&);
    ~WarpTimeComponent() override;

    fervaline_engine::WarpTimeManager& getWarpTimeManager() const noexcept  { return *warpTimeManager; }
    fervaline_engine::Edit& getOwnEdit() const noexcept                     { return *ownEdit; }
    fervaline_engine::EditViewState& getViewState() const noexcept          { return viewState; }
    ViewContext& getViewContext() const noexcept                            { return *viewContext; }
    TimeBar* getTimeBar() const noexcept                                    { return timeBar.get(); }
    ZoomBar& getZoomBar() noexcept                                          { return zoomBar; }
    fervaline_engine::SmartThumbnail* getThumbnail() const noexcept         { return thumbnail.get(); }

    juce::Range<double> getVisibleRange() const;
    float timeToX (double t) const;
    double xToTime (float x) const;

    int getHoveredMarker() const noexcept           { return hoveredMarker; }
    int getHoveredTransient() const noexcept        { return hoveredTransient; }
    bool isInEndZone() const noexcept               { return inEndZone; }
    bool isHoldingRebuilds() const noexcept         { return rebuildHold != nullptr; }

    /** The first marker (or transient, by its warp time) less than 6 pixels from x, or -1. */
    int findMarkerWithinReach (float x) const;
    int findTransientWithinReach (float x) const;

    /** Inserts a marker at x, onto the hovered transient when snapping to it. */
    void insertMarker (float x, bool snapToTransient);

    /** Removes a marker; the first and the last go back to their source times instead. */
    void removeMarker (int index);

    void keepContentInView();
    void autoScroll (double t);
    void updateThumbnail();
    void refresh();

    static constexpr int reach = 6;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    juce::MouseCursor getMouseCursor() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    fervaline_engine::WarpTimeManager::Ptr warpTimeManager;
    std::unique_ptr<ViewContext> viewContext;
    std::unique_ptr<fervaline_engine::Edit> ownEdit;
    fervaline_engine::EditViewState& viewState;
    std::unique_ptr<TimeBar> timeBar;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> rebuildHold;
    juce::Path markerShape;
    int hoveredMarker = -1, hoveredTransient = -1;
    bool inEndZone = false;
    const int stripHeight, markerSize;
    juce::ValueTree state;
    ZoomBar zoomBar;
    bool pressInStrip = false, pressInUpperHalf = false, buttonDown = false;

    void updateHover (const juce::MouseEvent&);
    juce::Range<double> getContentRange() const;
    void setVisibleRange (double start, double end);
    void drawWaveform (juce::Graphics&, juce::Rectangle<int> area);
    juce::Rectangle<float> getMarkerBox (float x, bool hovered) const;
    void showMarkerMenu (const juce::MouseEvent&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeComponent)
};

//==============================================================================
/** The wave-clip panel's context: its own remembered view, a time bar and a zoom bar, snapping
    to the source's own beat grid, the clip's colour and channel choice. */
class ClipBasedWarpTimeComponentContext  : public WarpTimeComponent::ViewContext
{
public:
    explicit ClipBasedWarpTimeComponentContext (fervaline_engine::AudioClipBase&);

    juce::Colour getBackgroundColour() override;
    juce::Colour getWaveformColour() override;
    bool showTimeBar() override                     { return true; }
    bool showZoomBar() override                     { return true; }
    bool shouldSaveViewState() override             { return true; }
    bool showEditMenuOnRightClick() override        { return true; }
    bool canScroll() override                       { return true; }
    double getSnappedTime (juce::Component&, double time, bool invertSnap) override;
    bool isLeftChannelShown() override;
    bool isRightChannelShown() override;

private:
    // Counted: a panel may still paint once while its clip is being deleted.
    juce::ReferenceCountedObjectPtr<fervaline_engine::AudioClipBase> clip;
};
