#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Clip;
class EditPlaybackContext;

//==============================================================================
/**
    What a track or clip is asked for when it builds its playback nodes: by the playback graph
    on each rebuild, by the renderer, and by folder tracks for the tracks inside them.

    A plain record that the caller owns for the duration of the build (message thread).
*/
struct CreateAudioNodeParams
{
    /** When set, only these clips are played. */
    const juce::Array<Clip*>* allowedClips = nullptr;

    /** When set, only the tracks whose flat index (the Edit's visit order) is set are played. */
    const juce::BigInteger* allowedTracks = nullptr;

    /** The chain is for an offline render, not for live playback. */
    bool forRendering = false;

    /** The track's plug-in chain is included. */
    bool includePlugins = true;

    /** Handed unchanged to the plug-in chains, whose plug-in nodes then add anti-denormal noise. */
    bool addAntiDenormalNoise = false;

    /** The context whose live inputs play through the tracks (none for renders). */
    EditPlaybackContext* playbackContext = nullptr;
};

} // namespace fervaline_engine
