#pragma once

#include "TrackComponentHolder.h"

//==============================================================================
/**
    The rectangle of an Alt-drag on the track stack, from its start (time, track position) to its
    end. Mode 0 selects the items inside, 1 zooms to it, 2 sets the marked range (and stays
    invisible). Ignores the mouse. Owned by the track stack while the drag lasts. Message thread.
*/
class TrackComponentHolder::MarquisComponent  : public juce::Component
{
public:
    enum Mode
    {
        selectItems = 0,
        zoom        = 1,
        markRange   = 2
    };

    MarquisComponent (TrackComponentHolder&, int mode);
    ~MarquisComponent() override;

    /** Bounds from the smaller to the larger of the start and end, in the holder. */
    void updateBounds();

    void paint (juce::Graphics&) override;

    double startTime = 0.0, endTime = 0.0;
    double startTrackPosition = 0.0, endTrackPosition = 0.0;
    const int mode;

private:
    TrackComponentHolder& holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarquisComponent)
};
