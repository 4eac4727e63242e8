#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{
    class EditViewState;
    class Track;
}

//==============================================================================
/**
    The named actions that read and move the view's positions, scroll and zoom the track area
    and step through a window's tabs. They act on the active Edit tab's view state (through
    ActionContext) and do nothing, or answer 0 or -1, without one; the forms that take a view
    state do the arithmetic on it. Message thread only.
*/
namespace ViewActions
{
    /** "cursor", "transport", "viewLeft", "viewRight", "markIn", "markOut" (exact case); 0 for
        any other name or without a view state. */
    double getPosition (const juce::String& name);
    double getPosition (const fervaline_engine::EditViewState&, const juce::String& name);

    /** [name, time]: "cursor" and "transport" move the transport, "markIn" and "markOut" one end
        of the marked region; an argument that is not an array of two or more does nothing. */
    void setPosition (const juce::var& nameAndTime);

    /** Makes the time (raised to 0) one end of the marked region and keeps the other end; past
        the other end the region becomes empty at that time. */
    void setMarkInKeepingEnd (fervaline_engine::EditViewState&, double time);
    void setMarkOutKeepingStart (fervaline_engine::EditViewState&, double time);

    void scrollToTopOfTracks();
    void scrollToBottomOfTracks();
    void scrollTracks (double xProportion, double yPixels);
    void setViewBounds (double start, double end);
    void zoom (double horizontal, double vertical);
    void zoomToFit();
    void zoomAroundMarkedRegion();
    void zoomAroundMarkedRegion (fervaline_engine::EditViewState&);
    void growShrinkTrack();
    void rescaleTracksToFit();
    void resetTrackHeightsToDefault();
    void expandSelectedTracks();
    void undoSelectZoom();
    void redoSelectZoom();
    int getTrackAreaHeight();

    void moveTransportToPreviousMarker();
    void moveTransportToNextMarker();
    void markAroundSelected();
    void jumpToMarkIn();
    void jumpToMarkOut();

    /** A track's default height, 32 pixels more for each input beyond an audio track's first. */
    double getDefaultHeightWithInputs (const fervaline_engine::Track&);

    /** The index of the active main window's current tab; -1 without a window or a current tab. */
    int getWindowTabIndex();

    /** Moves that many tabs on, wrapping round at either end. */
    void changeWindowTabIndex (int step);

    /** (current + step) modulo count, never negative; -1 without tabs. */
    int getWrappedTabIndex (int current, int step, int count);
}
