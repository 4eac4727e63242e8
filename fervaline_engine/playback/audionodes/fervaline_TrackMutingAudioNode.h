#pragma once

#include "fervaline_SingleInputAudioNode.h"
#include "fervaline_ChainPrefetcher.h"
#include <fervaline_engine/model/tracks/fervaline_Track.h>

namespace fervaline_engine
{

class Edit;
class InputDeviceInstance;

//==============================================================================
/**
    Silences a track's node while the track is not audible (muted, or another track soloed), or
    while an input recording into the track replaces its contents. When the track becomes
    inaudible during playback its MIDI gets the all-notes-off marker once, so that held notes end.
    A track that feeds a sidechain keeps its input running while muted so that the plug-in
    listening to it still hears it, but nothing leaves this node.

    Without a track (the Edit's frozen-track files) the node is audible while no track is soloed.

    Owned by its graph; built on the message thread. The audio thread reads the track's cached
    audible flag (and the solo switches of the Edit's tracks, for the form without a track)
    without a lock, and allocates nothing. Being the top of a track's chain, it asks for the
    objects of the chain at the start of each block's prepare pass (ChainPrefetcher).
*/
class TrackMutingAudioNode  : public SingleInputAudioNode
{
public:
    /** With gatherRecordingInputs, keeps those of the Edit's input instances (editInputs, which
        the playback context that owns them passes) that are recording into this track. */
    TrackMutingAudioNode (Track&, AudioNode* input, bool gatherRecordingInputs,
                          const juce::Array<InputDeviceInstance*>& editInputs = {});

    TrackMutingAudioNode (Edit&, AudioNode* input);

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    Edit* edit;
    Track::Ptr track;
    juce::Array<Track::Ptr> editTracks;     // the form without a track reads their solo switches
    bool wasAudible = true, keepsProcessingWhenMuted = false;
    juce::Array<InputDeviceInstance*> recordingInputs;
    ChainPrefetcher chain;                  // what the track's chain reads, asked for each block

    bool isAudibleNow() const;
    bool isAnyTrackSoloed() const;

    /** True when the track has just become inaudible. */
    bool updateMuteState (bool& audible);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMutingAudioNode)
};

} // namespace fervaline_engine
