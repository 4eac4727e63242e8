/*
 * Gates one input node by audibility, which is worked out afresh in each render call and compared
 * with the value kept from the call before. A change from audible to inaudible takes a separate
 * path that adds a MIDI marker; otherwise the input is passed on, run unheard or left alone. The
 * prefetch chain is gathered on prepare, fetched before each block and dropped on purge or
 * release.
 */
#include "fervaline_TrackMutingAudioNode.h"
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/utilities/fervaline_MidiMessageBuilders.h>

namespace fervaline_engine
{

TrackMutingAudioNode::TrackMutingAudioNode (Track& t, AudioNode* inputToOwn, bool gatherRecordingInputs,
                                            const juce::Array<InputDeviceInstance*>& editInputs)
    : SingleInputAudioNode (inputToOwn), edit (&t.edit), track (&t)
{
    // Read once here, so a track that becomes a sidechain source later needs a new node.
    keepsProcessingWhenMuted = t.isSidechainSource();

    if (gatherRecordingInputs)
        for (auto* i : editInputs)
            if (i != nullptr && i->isRecording() && static_cast<Track*> (i->findTargetTrack()) == &t)
                recordingInputs.add (i);

    // Starting from the present state means a node built for an already muted track reports no
    // change on its first block.
    wasAudible = t.isAudibleCached();
}

TrackMutingAudioNode::TrackMutingAudioNode (Edit& e, AudioNode* inputToOwn)
    : SingleInputAudioNode (inputToOwn), edit (&e)
{
    // A snapshot of the tracks, so that the audio thread never walks the Edit's list while the
    // message thread changes it; a change of tracks rebuilds the graph anyway.
    for (auto* t : collectAllTracks (e))
        editTracks.add (t);

    wasAudible = ! isAnyTrackSoloed();
}

bool TrackMutingAudioNode::isAnyTrackSoloed() const
{
    // One soloed track is enough; an empty list gives false, so the node is then audible.
    for (auto& t : editTracks)
        if (t->isSolo (false))
            return true;

    return false;
}

bool TrackMutingAudioNode::isAudibleNow() const
{
    // A null track marks the form built from an Edit.
    if (track == nullptr)
        return ! isAnyTrackSoloed();

    if (! track->isAudibleCached())
        return false;

    // One input that asks for muting silences a track that is otherwise audible.
    for (auto* i : recordingInputs)
        if (i->shouldTrackContentsBeMuted())
            return false;

    return true;
}

bool TrackMutingAudioNode::updateMuteState (bool& audible)
{
    audible = isAudibleNow();

    if (audible == wasAudible)
        return false;

    // Stored in both directions, so call this once per render: for audible, muted, muted, audible
    // it returns true only at the second, and a repeated call would miss the change.
    wasAudible = audible;
    return ! audible;
}

void TrackMutingAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);
    chain.gather (*this);
}

bool TrackMutingAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    // Cleared before the base class purges, so the chain keeps nothing gathered from nodes that
    // may go.
    chain.clear();
    return SingleInputAudioNode::purgeSubNodes (keepAudio, keepMidi);
}

void TrackMutingAudioNode::releaseResources()
{
    chain.clear();
    SingleInputAudioNode::releaseResources();
}

void TrackMutingAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    chain.fetch();

    if (track != nullptr)
        track->fetchAudibilityAhead();

    SingleInputAudioNode::prepareForNextBlock (rc);
}

void TrackMutingAudioNode::renderOver (const NodeRenderContext& rc)
{
    bool audible;
    const bool justMuted = updateMuteState (audible);

    if (justMuted && rc.midiBuffer != nullptr && ! keepsProcessingWhenMuted)
    {
        // The input's last block still carries note-offs it may send; the markers end every
        // note the output still holds.
        rc.clear();
        rc.midiBuffer->add (makeMarkerMessage (rc.midiBufferOffset));
        SingleInputAudioNode::renderOver (rc);
        rc.clear();
        rc.midiBuffer->add (makeMarkerMessage (rc.midiBufferOffset));
        return;
    }

    if (audible)
    {
        SingleInputAudioNode::renderOver (rc);
        return;
    }

    if (keepsProcessingWhenMuted)
        SingleInputAudioNode::renderOver (rc);

    // Needed even when the input was skipped, because this call must replace whatever the buffers
    // held.
    rc.clear();
}

void TrackMutingAudioNode::renderAdding (const NodeRenderContext& rc)
{
    bool audible;
    const bool justMuted = updateMuteState (audible);

    if (justMuted && rc.midiBuffer != nullptr && ! keepsProcessingWhenMuted)
    {
        rc.midiBuffer->add (makeMarkerMessage (rc.midiBufferOffset));
        SingleInputAudioNode::renderAdding (rc);
        return;
    }

    // Returns without clearing, since the destination may already hold other nodes' output.
    if (! audible)
    {
        if (keepsProcessingWhenMuted)
            renderAddingUsingRenderOver (rc);   // the input runs; nothing is added

        return;
    }

    SingleInputAudioNode::renderAdding (rc);
}

} // namespace fervaline_engine
