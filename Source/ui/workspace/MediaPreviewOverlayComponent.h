#pragma once

#include "../FilePreviewPlayer.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Clip; }

//==============================================================================
/**
    A transparent layer over the drawing of a media item's waveform: pressing positions a
    preview of the item's audio at the time under the mouse, dragging scrubs, releasing plays
    from there. A thin marker follows the play position, and the preview stops once it passes
    the right edge. Plays through its own FilePreviewPlayer at preview slot 0; the owner's play
    button may start and stop it too (and read the player to show its state).

    The shown range (view start .. end, seconds) maps onto the width; the play range limits
    where a release starts and where the marker goes. Owned by the media view it covers.
    Message thread only.
*/
class MediaPreviewOverlayComponent  : public juce::Component,
                                      public juce::TooltipClient,
                                      private juce::Timer,
                                      private juce::ChangeListener
{
public:
    MediaPreviewOverlayComponent (fervaline_engine::ProjectItem::Ptr, fervaline_engine::Clip*,
                                  double viewStart, double viewEnd);
    ~MediaPreviewOverlayComponent() override;

    static constexpr int timerIntervalMs = 40;

    void startPreview();
    void stopPreview();

    /** What the owner's play button does: stops a playing preview, else starts one. */
    void togglePlayback();

    void setPlayRange (double lowest, double highest);
    void setHighlightRange (double start, double end);
    double getHighlightStart() const noexcept       { return juce::jmin (highlightStart, highlightEnd); }
    double getHighlightEnd() const noexcept         { return juce::jmax (highlightStart, highlightEnd); }

    double xToTime (int x) const;
    float timeToX (double time) const;

    FilePreviewPlayer& getPlayer() noexcept         { return player; }
    const juce::File& getFile() const noexcept      { return file; }

    /** The marker's time, -1 without one. */
    double getMarkerPosition() const noexcept       { return markerPosition; }

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Moves the marker with the play position (the timer's tick; public for tests). */
    void timerCallback() override;

private:
    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void moveTransportTo (double time);
    void repaintMarkerStrip (double time);
    double limitToPlayRange (double time) const     { return juce::jlimit (lowestTime, highestTime, time); }

    FilePreviewPlayer player;
    fervaline_engine::ProjectItem::Ptr item;
    juce::File file;
    double viewStart, viewEnd;
    double lowestTime = 0.0, highestTime = 1e99;
    double markerPosition = -1.0, dragPosition = -1.0;
    double highlightStart = 0.0, highlightEnd = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaPreviewOverlayComponent)
};
