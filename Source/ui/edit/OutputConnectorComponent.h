#pragma once

#include "FilterConnectorComponent.h"

//==============================================================================
/**
    A drop point of a track's plug-in chain in the track row: connector i stands before the
    track's plug-in i, the last one after them all. A plug-in dropped there goes into the
    track's list at that place (moving it when it came from a chain), unless the list is full
    or the track may not hold it: then a bubble says so and nothing changes.

    Owned by the track row; the track outlives it. Message thread only.
*/
class OutputConnectorComponent  : public FilterConnectorComponent
{
public:
    OutputConnectorComponent (fervaline_engine::Edit&, fervaline_engine::Track&, int insertIndex);

    int getInsertIndex() const noexcept                 { return insertIndex; }

    void insertFilter (const fervaline_engine::AudioFilter::Ptr&, bool selectAfterwards) override;
    bool canAcceptFilter (fervaline_engine::AudioFilter*) override;
    bool isInterestedInDragSource (const SourceDetails&) override;

    /** The warning a track's chain calls for after a drop, empty for none: for an audio track
        with one synthesizer, when its output reaches no wave device, or when plug-ins lie
        before the synthesizer. The chain is given as whether each plug-in, in order, is one. */
    static juce::String getSynthWarning (const juce::Array<bool>& isSynthInChainOrder,
                                         bool isAudioTrack, bool outputsToWaveDevice);

    /** A plug-in that takes MIDI and no audio. */
    static bool isSynthesizer (const fervaline_engine::AudioFilter&);

private:
    const int insertIndex;

    bool slotTakesDrop() const;
    static bool hasFreezePoint (const fervaline_engine::Track&);

    void checkForSynthWarnings();
};
