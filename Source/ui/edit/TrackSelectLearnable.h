#pragma once

#include "ui/MidiLearnOverlay.h"

#include <functional>

//==============================================================================
/**
    What MIDI learn can bind to a track row: "Select" (1400), which selects the row's track,
    named after the track ("Track #2: Select"). The row paints its label over the header while
    learning.

    A member of the row rather than one of its bases, because the row's getTrack answers a
    reference where a learnable control's answers a pointer. Owned by its TrackComponent; the
    track outlives it. Message thread only.
*/
class TrackSelectLearnable  : public MidiLearnOverlay
{
public:
    explicit TrackSelectLearnable (fervaline_engine::Track&);

    fervaline_engine::Track* getTrack() override        { return &track; }
    juce::String getAssignableName() override;

    /** The header of the row: what the control-surface overlay frames. */
    std::function<int()> getHeaderWidth;
    juce::Rectangle<int> getPreferredOverlaySize() override;

private:
    fervaline_engine::Track& track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSelectLearnable)
};
