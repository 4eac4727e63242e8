// Counts heap allocations made while warmed rack plug-ins render blocks: a wrapper rack around
// an equaliser and a compressor played alone (live and offline, mono and stereo sources), and
// one rack shared by two tracks (one block late), and a rack whose wiring changes while it plays
// (the change itself made uncounted, as the message thread would). Replaces the global
// allocation functions of this process only; prints "mode count" lines. The "control" mode
// widens the rack's source with AudioBuffer::setSize, which must be caught allocating.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <cstdio>
#include <functional>

#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    /** Renders the tracks' chains side by side, marking the racks at each block's start as the
        playback context does (offline the rack plug-ins mark them themselves). */
    long countFor (Edit& edit, juce::Array<int> trackIndexes, int sourceChannels, bool offline, bool control = false,
                   std::function<void()> changeBetweenBlocks = {})
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;

        auto tracks = collectAudioTracks (edit);
        auto racks = edit.getRackList().getTypes();
        std::vector<std::unique_ptr<AudioNode>> chains;

        for (auto i : trackIndexes)
        {
            AudioNode* source = new SteadyProbeSource (sourceChannels);

            if (control)
                source = new SetSizeWidener (source);

            chains.emplace_back (tracks[i]->getPluginList().createAudioNode (source, true));
        }

        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;

        for (auto& c : chains)
            c->prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (sourceChannels, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (256);

        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                if (changeBetweenBlocks != nullptr && b % 10 == 5)
                {
                    const bool wasCounting = counting.exchange (false);
                    changeBetweenBlocks();
                    counting = wasCounting;
                }

                if (! offline)
                    for (auto* r : racks)
                        r->renderPending = true;

                for (auto& c : chains)
                {
                    out.setSize (sourceChannels, blockSize, false, false, true);
                    midi.clearQuick();

                    NodeRenderContext rc;
                    rc.playHead = &playHead;
                    rc.destBuffer = &out;
                    rc.bufferNumSamples = blockSize;
                    rc.midiBuffer = &midi;
                    rc.isRendering = offline;
                    rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
                    c->prepareForNextBlock (rc);
                    c->renderOver (rc);
                }
            }
        };

        renderBlocks (0, 100);      // warm-up: the graph is built in the first block
        allocations = 0;
        counting = true;
        renderBlocks (100, 1000);
        counting = false;

        for (auto& c : chains)
            c->releaseResources();

        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_rack_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("racks.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><FILTER type=\"4bandEq\" midGain1=\"6\"/>"
                          "<FILTER type=\"compressor\" threshold=\"0.2\"/></TRACK>"
                          "<TRACK mediaId=\"1/2\"/><TRACK mediaId=\"1/3\"/></EDIT>");

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);
        auto tracks = collectAudioTracks (edit);

        juce::ReferenceCountedArray<AudioFilter> mix;
        tracks[0]->getPluginList().addFiltersTo (mix);
        auto wrapper = RackFilterType::createWrapperRack (mix, edit);
        tracks[0]->getPluginList().insertFilter (RackFilter::createStateFor (wrapper.get()), 0);

        auto shared = edit.getRackList().addNewRack();
        shared->addFilter (edit.getPluginCache().createNewFilter ("4bandEq", {}), true, 0.5f, 0.5f);

        for (int i : { 1, 2 })
            tracks[i]->getPluginList().insertFilter (RackFilter::createStateFor (shared.get()), 0);

        std::printf ("alone-mono %ld\n", countFor (edit, { 0 }, 1, false));
        std::printf ("alone-stereo %ld\n", countFor (edit, { 0 }, 2, false));
        std::printf ("offline-stereo %ld\n", countFor (edit, { 0 }, 2, true));
        std::printf ("shared-stereo %ld\n", countFor (edit, { 1, 2 }, 2, false));

        // Unwiring and rewiring the rack's output rebuilds its render graph every ten blocks.
        RackFilterConnection* outputWire = nullptr;

        for (auto* c : wrapper->getConnections())
            if (c->dst.get().isInvalid() && c->dstPin.get() == 1)
                outputWire = c;

        if (outputWire == nullptr)
            return 1;

        const auto src = outputWire->src.get();
        const int srcPin = outputWire->srcPin.get(), dstPin = outputWire->dstPin.get();
        bool wired = true;

        std::printf ("rewired-stereo %ld\n", countFor (edit, { 0 }, 2, false, false, [&]
        {
            if (wired)
                wrapper->removeConnection (src, srcPin, {}, dstPin);
            else
                wrapper->addConnection (src, srcPin, {}, dstPin);

            wired = ! wired;
        }));
        std::printf ("control %ld\n", countFor (edit, { 0 }, 1, false, true));
    }

    folder.deleteRecursively();
    return 0;
}
