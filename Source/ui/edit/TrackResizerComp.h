#pragma once

#include "TrackComponentHolder.h"

//==============================================================================
/**
    The 2-pixel bar under each track row: dragging it resizes the track (with Shift, Ctrl or the
    right button it rescales every track so that the boundary follows the mouse). Invisible at
    rest; the bar under the last pinned marker or tempo track is drawn as the separator.

    Owned by the track stack, parallel to its row. Message thread only.
*/
class TrackComponentHolder::TrackResizerComp  : public juce::Component,
                                                public juce::TooltipClient
{
public:
    TrackResizerComp (fervaline_engine::Track&, fervaline_engine::EditViewState&);
    ~TrackResizerComp() override;

    fervaline_engine::Track& getTrack() const noexcept      { return *track; }

    bool isSeparator = false;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override         { repaint(); }
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;

private:
    fervaline_engine::Track::Ptr track;
    fervaline_engine::EditViewState& viewState;
    int trackIndex = 0;
    double bottomAtMouseDown = 0.0;
    double heightAtMouseDown = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackResizerComp)
};
