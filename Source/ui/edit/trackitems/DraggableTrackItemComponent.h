#pragma once

#include "TrackItemComponent.h"

//==============================================================================
/**
    The base of the tempo track's items (time-signature and pitch changes), which the user moves
    by dragging the item itself. Every step of a drag starts again from the positions at the
    first step, so that one gesture is one undo step and nothing drifts.

    Made by the TrackItemComponentManager. Message thread only.
*/
class DraggableTrackItemComponent  : public TrackItemComponent
{
public:
    DraggableTrackItemComponent (fervaline_engine::TrackItem&, fervaline_engine::SelectionManager&);
    ~DraggableTrackItemComponent() override;

    bool isDragging() const noexcept                        { return dragging; }

    void drawOutline (juce::Graphics&) override             {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** Draws the 1-pixel line down the left edge (red while selected, else the text colour) in
        the colour the text then takes; the area left for the text. */
    juce::Rectangle<int> drawStartLine (juce::Graphics&);

private:
    double dragStartBeat = 0.0;
    int mouseDownX = 0;
    bool dragging = false;

    void moveSelectedItems (double deltaBeats);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableTrackItemComponent)
};
