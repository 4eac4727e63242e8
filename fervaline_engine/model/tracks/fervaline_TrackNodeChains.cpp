// The playback chains of audio and folder tracks (AudioTrack::createAudioNode,
// FolderTrack::createAudioNode), kept beside each other: a submix builds its tracks' chains.

#include "fervaline_AudioTrack.h"
#include "fervaline_FolderTrack.h"
#include "fervaline_TrackOutput.h"
#include "fervaline_CreateAudioNodeParams.h"
#include "fervaline_PluginStage.h"
#include "fervaline_TrackComp.h"
#include "fervaline_TrackCompManager.h"
#include "../edit/fervaline_Edit.h"
#include "../clips/fervaline_Clip.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/fervaline_EditPlaybackContext.h"
#include "../../playback/devices/fervaline_WaveInputDevice.h"
#include "../../playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "../../playback/devices/fervaline_MidiInputDeviceInstanceBase.h"
#include "../../playback/fervaline_EditPlaybackContext.h"
#include "../../playback/audionodes/fervaline_BufferingAudioNode.h"
#include "../../playback/audionodes/fervaline_CombiningAudioNode.h"
#include "../../playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h"
#include "../../playback/audionodes/fervaline_MixerAudioNode.h"
#include "../../playback/audionodes/fervaline_PlayHeadAudioNode.h"
#include "../../playback/audionodes/fervaline_SidechainSendAudioNode.h"
#include "../../playback/audionodes/fervaline_TrackMutingAudioNode.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <algorithm>

namespace fervaline_engine
{

namespace
{
    bool isUsing64BitMixing (const CreateAudioNodeParams& params)
    {
        // Rendering asks for 64 bits whatever the setting says; the callers also require more than
        // one track to mix.
        return params.forRendering || (bool) GlobalFunctions::getSettingValue (SettingKeys::use64Bit);
    }

    bool isTrackAllowed (const CreateAudioNodeParams& params, const Track& t)
    {
        // Without a set of allowed tracks every track passes; otherwise the track's index in the
        // Edit's list is looked up in it.
        return params.allowedTracks == nullptr || (*params.allowedTracks)[t.getIndexInEditTrackList()];
    }

    bool isClipAllowed (const CreateAudioNodeParams& params, Clip* c)
    {
        return params.allowedClips == nullptr || params.allowedClips->contains (c);
    }

    MixerAudioNode* makeMixer (bool use64, bool multiCPU, std::initializer_list<AudioNode*> firstInputs = {})
    {
        auto* m = new MixerAudioNode (use64, multiCPU);

        for (auto* n : firstInputs)
            m->addInput (n);

        return m;
    }

    void addAll (MixerAudioNode& m, const juce::Array<AudioNode*>& nodes)
    {
        for (auto* n : nodes)
            m.addInput (n);
    }

    void addAllFromLast (MixerAudioNode& m, const juce::Array<AudioNode*>& nodes)
    {
        // The reverse order of addAll: nodes A, B, C reach the mixer as C, B, A. The live inputs
        // are added this way.
        for (int i = nodes.size(); --i >= 0;)
            m.addInput (nodes.getUnchecked (i));
    }

    // Routing loops are refused when an Edit loads and when outputs change, so a chain never
    // meets its own track again; this bound keeps a loop that slipped through from recursing
    // without end.
    int chainDepth = 0;     // message thread only

    struct ScopedChainDepth
    {
        // Counting in the constructor and destructor keeps the depth right on each early return
        // from createAudioNode.
        ScopedChainDepth()      { ++chainDepth; }
        ~ScopedChainDepth()     { --chainDepth; }

        bool isTooDeep() const  { return chainDepth > Edit::maximumNumTracks; }
    };
}

//==============================================================================
AudioNode* AudioTrack::createAudioNode (CreateAudioNodeParams& params)
{
    FERVALINE_CRASH_TRACER

    const ScopedChainDepth depth;

    // The count includes this call, so a chain of exactly maximumNumTracks tracks still passes. A
    // null result is left out by the feeder loop below.
    if (depth.isTooDeep())
    {
        logError ("routing loop at track " + getName() + ": its chain is left out");
        return nullptr;
    }

    const bool live = ! params.forRendering;

    // A track frozen on its own plays its freeze file, and none of its clips, inputs or feeders.
    if (live && isFrozen (individualFreeze))
        return createFreezeAudioNode (params.addAntiDenormalNoise);

    // Made before the track is known to have clips: the branch with clips passes it on to the play
    // head node, the other one deletes it.
    auto* clipNode = new CombiningAudioNode();

    for (auto* clip : getClips())
        if (isClipAllowed (params, clip))
            clipNode->addInput (clip->getStart(), clip->getEnd(), clip->createAudioNode (params));

    // Each input of the playing context (the one building the graph, else the Edit's own) that
    // plays live into this track adds its node.
    juce::Array<AudioNode*> liveInputNodes;
    auto* inputsContext = params.playbackContext != nullptr ? params.playbackContext : edit.getCurrentPlaybackContext();

    if (live && inputsContext != nullptr)
        for (auto* in : inputsContext->getAllInputs())
            if (in->isLivePlayEnabled() && in->findTargetTrack() == this)
                if (auto* node = in->createInputAudioNode())
                    liveInputNodes.add (node);

    const auto n = liveInputNodes.size();

    juce::Array<AudioNode*> inputTrackNodes;
    int m = 0;

    for (auto* feeder : collectAudioTracks (edit))
    {
        if (feeder == this || feeder->getOutput().getDestinationTrack() != this)
            continue;

        // Counts each track routed here, even one that is not processing or gives no node, so m
        // can be above 0 while inputTrackNodes is empty. In contrast, n counts only nodes that
        // were really made.
        ++m;

        // Recursion goes upstream: the feeder builds its whole chain, with its own feeders, and
        // ends up as an input of this track's mixer.
        if (feeder->isProcessing (true))
            if (auto* node = feeder->createAudioNode (params))
                inputTrackNodes.add (node);
    }

    // With a single feeder both options stay off, even when rendering; two or more are needed
    // before the setting or the CPU count matters.
    const bool use64 = isUsing64BitMixing (params) && m > 1;
    const bool multiCPU = m > 1 && GlobalFunctions::getNumberOfCPUsToUse() > 1;

    auto mutingOver = [this] (AudioNode* x, bool gatherRecordingInputs) -> AudioNode*
    {
        return new TrackMutingAudioNode (*this, x, gatherRecordingInputs);
    };

    // The stages are nested as muting over send over plug-ins, so the side-chain send takes the
    // signal after the track's plug-ins and inside the outer muting node.
    auto sendStage = [this] (AudioNode* x) -> AudioNode*
    {
        return isSidechainSource() ? new SidechainSendAudioNode (x, itemID) : x;
    };

    auto pluginStage = [this, &params] (AudioNode* x) -> AudioNode*
    {
        return params.includePlugins ? createPluginStage (getPluginList(), x, params.addAntiDenormalNoise) : x;
    };

    AudioNode* result = nullptr;

    // Asks for clips on the track, not for allowed ones: if allowedClips shuts all of them out,
    // this branch still runs with an empty clipNode.
    if (! getClips().isEmpty())
    {
        AudioNode* node = new PlayHeadAudioNode (clipNode);

        // Stages added by their own work: the ARA clips' nodes and the clips' side-chain sends.

        // A comp group lets the track be heard only in its own sections.
        if (compGroup.get() != -1)
            if (auto group = edit.getTrackCompManager().getTrackCompForTrack (this))
                node = group->createAudioNode (*this, node);

        // Wrapped around the comp group's node, so the injected MIDI is added outside the section
        // gating.
        node = new LiveMidiInjectingAudioNode (node, *this);

        // Uses up node and the feeder nodes, so it may run only once per chain; the cases below
        // each call it at most once. Live, the clips get a muting node of their own before the
        // feeders are mixed in.
        auto clipsWithInputTracks = [&]
        {
            auto* mixer = makeMixer (use64, multiCPU, { live ? mutingOver (node, true) : node });
            addAll (*mixer, inputTrackNodes);
            return mixer;
        };

        if (n == 0)
        {
            auto* x = m == 0 ? node : clipsWithInputTracks();
            // Live, one muting node of this track's chain gathers the recording inputs: this outer
            // one when m is 0, otherwise the one clipsWithInputTracks put over the clips.
            // Rendering gathers none.
            result = mutingOver (sendStage (pluginStage (x)), live && m == 0);
        }
        else
        {
            // The clips, with any feeders, are muted on their own before the live inputs join, so
            // this muting node does not cover the live inputs. The plug-ins then work on the sum
            // of both.
            auto* t = m == 0 ? mutingOver (node, live) : mutingOver (clipsWithInputTracks(), false);
            auto* y = makeMixer (use64, false, { t });
            addAllFromLast (*y, liveInputNodes);
            result = mutingOver (sendStage (pluginStage (y)), false);
        }
    }
    else
    {
        delete clipNode;

        if (n > 0)
        {
            MixerAudioNode* y = nullptr;

            if (m == 0)
            {
                y = makeMixer (use64, false);
            }
            else
            {
                auto* inputs = makeMixer (use64, multiCPU);
                addAll (*inputs, inputTrackNodes);
                // As with clips, the feeders get their own mixer and muting node first, and the
                // live inputs are added beside that node.
                y = makeMixer (use64, multiCPU, { mutingOver (inputs, false) });
            }

            addAllFromLast (*y, liveInputNodes);
            result = mutingOver (sendStage (pluginStage (y)), false);
        }
        else if (m > 0)
        {
            auto* inputs = makeMixer (use64, multiCPU);
            addAll (*inputs, inputTrackNodes);
            result = mutingOver (sendStage (pluginStage (inputs)), false);
        }
        else
        {
            // No clips, live inputs or feeders: a mixer without inputs gives the plug-in stage
            // something to wrap. With plug-ins left out there is no muting node either.
            auto* x = makeMixer (false, false);
            result = params.includePlugins ? mutingOver (sendStage (pluginStage (x)), false)
                                           : sendStage (x);
        }
    }

    if (live)
    {
        // The track's own inputs hear what it plays (audio one block late, MIDI one block
        // ahead), so that another track can record it.
        if (waveInputDevice->isEnabled())
            result = waveInputDevice->createWaveInputDeviceNode (result);

        // Wraps the wave input's node when both are enabled, so the MIDI input's node is then the
        // outermost.
        if (midiInputDevice->isEnabled())
            result = midiInputDevice->createMidiInputDeviceNode (result);

        auto* devices = DeviceManager::getInstanceWithoutCreating();
        // Without a device manager the multiplier is 1, which rules out the buffering below.
        const auto multiplier = devices != nullptr ? devices->getInternalBufferMultiplier() : 1;

        // Aux sends and returns, racks and hosts must render in step with the other tracks.
        const auto& filters = getPluginList().getFilters();
        const bool pluginPreventsBuffering = std::any_of (filters.begin(), filters.end(),
                                                          [] (AudioFilter* f) { return f->preventsTrackBuffering(); });

        // Only a chain with no live inputs or feeders and with both of its own input devices off
        // is rendered in larger blocks; any of these ties it to others block by block.
        if (n == 0 && m == 0 && multiplier != 1 && ! pluginPreventsBuffering
             && ! waveInputDevice->isEnabled() && ! midiInputDevice->isEnabled())
        {
            const auto blockSize = devices != nullptr ? devices->getBlockSize() : 16;
            // A device block of 256 samples and a multiplier of 4 give a buffer of 1024 samples.
            result = new BufferingAudioNode (result, blockSize * multiplier);
        }
    }

    return result;
}

//==============================================================================
AudioNode* FolderTrack::createAudioNode (CreateAudioNodeParams& params)
{
    FERVALINE_CRASH_TRACER

    if (! containsProcessingPlugins())
        return nullptr;

    juce::Array<Track*> subTracks;
    getSubTracks (subTracks, false);

    juce::Array<AudioTrack*> audioSubs;
    juce::Array<FolderTrack*> subFolders;

    for (auto* t : subTracks)
    {
        // Sub-tracks of other kinds add nothing to the submix.
        if (auto* a = dynamic_cast<AudioTrack*> (t))
            audioSubs.add (a);
        else if (auto* f = dynamic_cast<FolderTrack*> (t))
            subFolders.add (f);
    }

    if (audioSubs.isEmpty() && subFolders.isEmpty())
        return nullptr;

    // The two counts differ: one audio track and one sub-folder are enough for several CPUs, but
    // 64-bit mixing needs two audio tracks directly in this folder.
    const bool use64 = isUsing64BitMixing (params) && audioSubs.size() > 1;
    const bool multiCPU = audioSubs.size() + subFolders.size() >= 2 && GlobalFunctions::getNumberOfCPUsToUse() > 1;

    auto* mixer = makeMixer (use64, multiCPU);

    for (auto* f : subFolders)
    {
        if (! f->isProcessing (true))
            continue;

        // A sub-folder with processing plug-ins builds its own submix, so its tracks pass through
        // those plug-ins first. One without is flattened, and its audio tracks feed this mixer
        // directly.
        if (f->containsProcessingPlugins())
        {
            mixer->addInput (f->createAudioNode (params));
        }
        else
        {
            // Only a plain sub-folder's own audio tracks: deeper ones play through their outputs.
            juce::Array<Track*> inner;
            f->getSubTracks (inner, false);

            for (auto* t : inner)
                if (auto* a = dynamic_cast<AudioTrack*> (t))
                    if (isTrackAllowed (params, *a))
                        mixer->addInput (a->createAudioNode (params));
        }
    }

    for (auto* a : audioSubs)
        if (isTrackAllowed (params, *a))
            mixer->addInput (a->createAudioNode (params));

    // The folder's plug-ins work on the finished sum, not on single tracks.
    auto* top = params.includePlugins ? createPluginStage (getPluginList(), mixer, params.addAntiDenormalNoise)
                                      : mixer;

    // Outermost, so the folder's muting covers the whole submix, plug-ins included.
    return new TrackMutingAudioNode (*this, top, false);
}

} // namespace fervaline_engine
