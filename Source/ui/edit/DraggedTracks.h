#pragma once

#include <fervaline_engine/model/tracks/fervaline_Track.h>

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The description of a drag of track headers: the tracks being moved, held counted.

    The least the track rows need to start one; dropping them is the drop indicator's work.
*/
class DraggedTracks  : public juce::DynamicObject
{
public:
    explicit DraggedTracks (juce::Array<fervaline_engine::Track*> t)
    {
        for (auto* track : t)
            tracks.add (track);
    }

    juce::ReferenceCountedArray<fervaline_engine::Track> tracks;
};
