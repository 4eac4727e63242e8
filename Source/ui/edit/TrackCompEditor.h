#pragma once

#include "TrackComponent.h"

#include <fervaline_engine/model/tracks/fervaline_TrackComp.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

//==============================================================================
/**
    Laid over the lane of a track in a comp group: shades the time that other tracks of the group
    own and, while the edit window edits comps, lets the user make sections for this track, move
    their boundaries, move whole sections and give a section to this track with a click
    (Shift-click on one of its own takes it away). Times are the comp's: seconds, or beats when
    the comp counts in beats.

    Made by the track row while its track is in a group. Message thread only.
*/
class TrackComponent::CompEditor  : public juce::Component,
                                    private fervaline_engine::ValueTreeAllEventListener
{
public:
    using TrackComp = fervaline_engine::TrackCompManager::TrackComp;
    using CompSection = fervaline_engine::TrackCompManager::CompSection;

    CompEditor (fervaline_engine::Track&, TrackComp&);
    ~CompEditor() override;

    class EditorList;

    TrackComp& getComp() const noexcept                     { return *comp; }

    /** The edit times at the left and right edges (the row's visible range). */
    void setVisibleRange (double start, double end, bool forceRepaint);

    double xToCompTime (int x) const;
    int compTimeToX (double t) const;

    enum DragMode { none = 0, sectionStart, sectionEnd, wholeSection, readyToCreate, creating };
    DragMode getDragMode() const noexcept                   { return dragMode; }

    /** Whether the edit window edits comps now; tests set it for a window-less editor. */
    std::function<bool()> isCompEditingMode;

    /** Whether Alt is held: the real keyboard, or what a test sets in isAltDown. */
    static bool isAltKeyDown();
    static inline std::function<bool()> isAltDown;

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    fervaline_engine::Track::Ptr track;
    TrackComp::Ptr comp;
    double viewStart = 0.0, viewEnd = 0.0, secondsPerPixel = 0.0;
    double mouseDownTime = 0.0, grabOffset = std::numeric_limits<double>::max();
    bool dragging = false, gestureValid = false;
    int lastMouseX = 0;
    DragMode dragMode = none;
    juce::WeakReference<CompSection> section;
    EditorList* editorList = nullptr;

    void valueTreeChanged() override                        { repaint(); }
    double secondsToCompTime (double) const;
    double compTimeToSeconds (double) const;
    bool inCompEditingMode() const;
    void updateDragMode (int x);
    void showMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompEditor)
};
