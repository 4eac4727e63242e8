#pragma once

#include "../model/tracks/fervaline_Track.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Made by isolateTracksForRender: the tracks of a render solo-isolated and unmuted. Its
    destructor (restoreTracksAfterRender) switches off only the isolation it switched on and
    mutes again only the tracks it unmuted.

    Message thread.
*/
class TrackRenderIsolation
{
public:
    TrackRenderIsolation (void* owner, const juce::Array<Track*>&);
    ~TrackRenderIsolation();

private:
    void* owner;
    juce::ReferenceCountedArray<Track> tracks;
    juce::BigInteger unmuted, isolated;

    JUCE_DECLARE_NON_COPYABLE (TrackRenderIsolation)
};

/** Solo-isolates and unmutes the tracks until the result is deleted. */
std::unique_ptr<TrackRenderIsolation> isolateTracksForRender (void* owner, const juce::Array<Track*>&);

} // namespace fervaline_engine
