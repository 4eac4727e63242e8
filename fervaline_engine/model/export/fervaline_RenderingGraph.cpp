/*
 * Turns a choice of tracks into one node tree that an offline render can pull audio from. A
 * temporary builder first collects the chains of the allowed tracks, then adds muted chains for
 * side-chain sources those tracks need, and finally sums everything and optionally puts the master
 * stage on top. The passes share two lists, the tracks already covered and the side-chain sources
 * found, so their order matters. The overload taking render parameters only translates them into
 * node options and calls the general one.
 */
#include "fervaline_RenderingGraph.h"
#include "fervaline_RendererParameters.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/tracks/fervaline_PluginStage.h>
#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MuteAudioNode.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_engine
{

namespace
{
    // Lives for one build. It owns the collected nodes until finish() hands them to the mixer, so
    // nodes still held when it is destroyed are deleted with it.
    struct RenderGraphBuilder
    {
        RenderGraphBuilder (const CreateAudioNodeParams& p, Edit& e)
            : params (p), edit (e), allTracks (collectAllTracks (e))
        {
            params.forRendering = true;
        }

        bool isTrackRendered (int index) const
        {
            // The index is a position in allTracks, so the bits must have been set in that same
            // order. A null set allows every track, whereas an empty set allows none.
            return params.allowedTracks == nullptr || (*params.allowedTracks)[index];
        }

        /** A folder above the track that does not process silences it, as its own flag does. */
        static bool isProcessingWithParents (const Track& t)
        {
            return t.isProcessing (true);
        }

        // Climbs through all the enclosing folders. A folder without processing plug-ins, or one
        // not selected, doesn't end the search, because a folder further out may still be the
        // rendered submix.
        bool isInsideRenderedSubmix (const Track& t) const
        {
            for (auto* folder = t.getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
                if (folder->containsProcessingPlugins())
                    if (params.allowedTracks == nullptr || isTrackRendered (allTracks.indexOf (folder)))
                        return true;

            return false;
        }

        /** Heard through another rendered audio track that it feeds. */
        bool feedsRenderedTrack (const AudioTrack& track) const
        {
            for (int j = allTracks.size(); --j >= 0;)
                if (auto* other = dynamic_cast<AudioTrack*> (allTracks.getUnchecked (j)))
                    if (other != &track && isTrackRendered (j) && track.getOutput().feedsInto (other))
                        return true;

            return false;
        }

        void addSidechainSourcesOf (Track& t)
        {
            for (auto* source : t.getSidechainSourceTracks())
                sideChainSources.addIfNotAlreadyThere (source);
        }

        /** The track and every audio track feeding into it, nearest first. */
        void markRenderedWithFeeders (AudioTrack& track)
        {
            // The array grows while the loop walks it, giving a breadth-first search: if C feeds B
            // and B feeds A, starting at A gives A, B, C. The contains() test stops a track being
            // queued twice, so a feedback loop can't run forever.
            juce::Array<AudioTrack*> reached { &track };

            for (int i = 0; i < reached.size(); ++i)
                for (auto* feeder : collectAudioTracks (edit))
                    if (! reached.contains (feeder) && feeder->getOutput().getDestinationTrack() == reached.getUnchecked (i))
                        reached.add (feeder);

            for (auto* t : reached)
            {
                rendered.addIfNotAlreadyThere (t);
                addSidechainSourcesOf (*t);
            }
        }

        void add (AudioNode* node)
        {
            if (node != nullptr)
                inputs.add (node);
        }

        /** The sum's mixer decides block by block whether its threads pay (MixerHandOffDecision). */
        bool shouldMixOnMultipleCPUs() const
        {
            return GlobalFunctions::getNumberOfCPUsToUse() > 1 && inputs.size() > 1;
        }

        void addTracks()
        {
            for (int i = 0; i < allTracks.size(); ++i)
            {
                auto* track = allTracks.getUnchecked (i);

                // A track covered by an earlier chain is skipped here, since a second node for it
                // would put its sound in the sum twice.
                if (! isTrackRendered (i) || ! isProcessingWithParents (*track) || rendered.contains (track))
                    continue;

                if (auto* audioTrack = dynamic_cast<AudioTrack*> (track))
                {
                    // Needed besides the rendered list: a feeder visited before its destination
                    // isn't in that list yet.
                    if ((audioTrack->isPartOfSubmix() && isInsideRenderedSubmix (*audioTrack))
                         || feedsRenderedTrack (*audioTrack))
                        continue;

                    // The track's chain ends in its own muting node: mute and solo hold in renders.
                    if (auto* node = audioTrack->createAudioNode (params))
                    {
                        add (node);
                        markRenderedWithFeeders (*audioTrack);
                    }
                }
                else if (auto* folder = dynamic_cast<FolderTrack*> (track))
                {
                    // Subtracks are marked only when the folder produced a node; without one they
                    // stay out of the rendered list.
                    if (auto* node = folder->createAudioNode (params))
                    {
                        add (node);

                        for (auto* sub : folder->getAllSubTracks (true))
                        {
                            rendered.addIfNotAlreadyThere (sub);
                            addSidechainSourcesOf (*sub);
                        }
                    }
                }
            }
        }

        void addSidechainSources()
        {
            // A side-chain source must sound in full even if it, or its clips, lie outside the
            // selection, so both limits are lifted on a copy and params keeps them.
            auto unrestricted = params;
            unrestricted.allowedClips = nullptr;
            unrestricted.allowedTracks = nullptr;

            for (auto* source : sideChainSources)
                if (auto* audioTrack = dynamic_cast<AudioTrack*> (source))
                    if (! rendered.contains (audioTrack))
                        if (auto* node = audioTrack->createAudioNode (unrestricted))
                            add (new MuteAudioNode (node));   // feeds its side-chain input, is not heard
        }

        AudioNode* finish (bool includeMasterPlugins)
        {
            if (inputs.isEmpty())
                return nullptr;

            // The thread choice counts the inputs, so it has to be made before the loop below
            // empties them.
            auto mixer = std::make_unique<MixerAudioNode> (true, shouldMixOnMultipleCPUs());

            while (! inputs.isEmpty())
                mixer->addInput (inputs.removeAndReturn (0));

            AudioNode* top = mixer.release();

            if (includeMasterPlugins)
            {
                // Each stage wraps the one before, so the sound passes through the master
                // plug-ins, then the master volume if there is one, then the Edit's fades.
                top = createPluginStage (edit.getMasterPluginList(), top, params.addAntiDenormalNoise);

                if (auto* volume = edit.getMasterVolumeFilter())
                    top = volume->createAudioNode (top, false);

                top = createEditFadeNode (edit, top);
            }

            return top;
        }

        CreateAudioNodeParams params;
        Edit& edit;
        const juce::Array<Track*> allTracks;
        juce::Array<Track*> rendered, sideChainSources;
        // Summed in the order added. Removing a node with removeAndReturn() gives up ownership
        // without deleting it.
        juce::OwnedArray<AudioNode> inputs;
    };
}

AudioNode* createRenderingAudioNode (const CreateAudioNodeParams& params, Edit& edit, bool includeMasterPlugins)
{
    FERVALINE_CRASH_TRACER

    RenderGraphBuilder builder (params, edit);
    // Must run first: it fills both the rendered list and the side-chain sources that the next
    // call compares.
    builder.addTracks();
    builder.addSidechainSources();
    return builder.finish (includeMasterPlugins);
}

AudioNode* createRenderingAudioNode (const Renderer::Parameters& p)
{
    jassert (p.edit != nullptr);

    CreateAudioNodeParams options;
    // An empty clip list becomes null, meaning no clip limit, but the track bits are passed even
    // when empty, which selects nothing and gives a null graph. Both pointers refer into p, so p
    // must stay alive while they are used.
    options.allowedClips = p.clipsToRender.isEmpty() ? nullptr : &p.clipsToRender;
    options.allowedTracks = &p.tracksToRender;
    options.forRendering = true;
    options.includePlugins = p.processPlugins;
    options.addAntiDenormalNoise = p.antiDenormalNoise;
    return createRenderingAudioNode (options, *p.edit, p.processMasterPlugins);
}

} // namespace fervaline_engine
