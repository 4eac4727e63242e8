// Counts heap allocations made while warmed plug-in chains render blocks: plain and fine-grain
// nodes, mono sources widened to stereo inside the chain and stereo ones, with MIDI in every
// block and a play-head jump now and then; a compressor keyed from another track through the
// side-chain wires. Replaces the global allocation functions of this process only (operator new
// and the C allocator); prints "mode count" lines. The "control" mode widens with
// AudioBuffer::setSize, which must be caught allocating.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/plugins/fervaline_SidechainReceiveAudioNode.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_SidechainSendAudioNode.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    /** A gain that, as volume and pan does, makes a mono block stereo. */
    struct WideningGain  : public AudioFilter
    {
        using AudioFilter::AudioFilter;

        juce::String getName() const override           { return "gain"; }
        juce::String getPluginType() const override     { return "gain"; }
        juce::String getDescription() override          { return "gain"; }
        bool requiresFixedBlockSize() const override    { return false; }
        bool takesMidiInput() const override            { return true; }
        void initialiseFilter (const NodePrepareInfo&) override {}
        void deinitialiseFilter() override              {}

        void applyToBuffer (const NodeRenderContext& rc) override
        {
            if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
                return;

            if (rc.destBuffer->getNumChannels() == 1)
            {
                if (widenWithSetSize)
                    rc.destBuffer->setSize (2, rc.destBuffer->getNumSamples(), true, false, true);
                else if (! rc.setNumChannels (2))
                    return;

                rc.destBuffer->copyFrom (1, rc.bufferStartSample, *rc.destBuffer, 0, rc.bufferStartSample, rc.bufferNumSamples);
            }

            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                rc.destBuffer->applyGain (c, rc.bufferStartSample, rc.bufferNumSamples, 0.9f);
        }

        bool widenWithSetSize = false;
    };

    /** The mix effects: an equaliser with all four bands on, then a compressor. */
    AudioNode* addMixEffects (Edit& edit, AudioNode* node, juce::ReferenceCountedArray<AudioFilter>& filters)
    {
        juce::ValueTree eqState (IDs::FILTER);
        eqState.setProperty (IDs::type, EqualiserFilter::getPluginName(), nullptr);

        for (auto id : { IDs::loGain, IDs::midGain1, IDs::midGain2, IDs::hiGain })
            eqState.setProperty (id, 4.0f, nullptr);

        juce::ValueTree compState (IDs::FILTER);
        compState.setProperty (IDs::type, CompressorFilter::getPluginName(), nullptr);

        auto* eq = new EqualiserFilter ({ edit, eqState });
        auto* comp = new CompressorFilter ({ edit, compState });
        filters.add (eq);
        filters.add (comp);
        return new FilterAudioNode (new FilterAudioNode (node, eq, true), comp, false);
    }

    long countFor (Edit& edit, bool fineGrain, int sourceChannels, bool control = false, bool mixEffects = false)
    {
        constexpr double rate = 96000.0;
        constexpr int blockSize = 512;

        AudioNode* node = new SteadyProbeSource (sourceChannels);
        juce::ReferenceCountedArray<AudioFilter> filters;

        if (mixEffects)
            node = addMixEffects (edit, node, filters);

        for (int i = 0; i < (mixEffects ? 0 : 4); ++i)
        {
            juce::ValueTree v (IDs::FILTER);
            v.setProperty (IDs::type, "gain", nullptr);
            auto* f = new WideningGain ({ edit, v });
            f->widenWithSetSize = control;
            filters.add (f);

            // Automated, as the fine-grain nodes are made for.
            if (fineGrain)
            {
                f->createParameter ("gain", "Gain", { 0.0f, 1.0f })->getCurve().addPoint (0.0, 0.5f, 0.0f);
                f->updateInterpolatedPoints();
                node = new FineGrainFilterAudioNode (node, f, i == 0);
            }
            else
            {
                node = new FilterAudioNode (node, f, i == 0);
            }
        }

        std::unique_ptr<AudioNode> chain (node);
        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        chain->prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (sourceChannels, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (256);

        ChainBlocks blocks { *chain, playHead, out, midi, rate, sourceChannels, blockSize, 50, control };
        auto renderBlocks = [&] (int first, int count) { blocks.render (first, count); };

        renderBlocks (0, 100);   // warm-up: buffers and arrays reach their size
        allocations = 0;
        counting = true;
        renderBlocks (100, 500);

        // New band settings are taken up by the audio thread (coefficients made in place).
        if (mixEffects)
        {
            counting = false;
            filters[0]->state.setProperty (IDs::midFreq1, 1234.0f, nullptr);
            filters[0]->getAutomatableParameter (4)->applyNewValue (-7.0f, true);
            counting = true;
        }

        renderBlocks (600, 500);
        counting = false;

        chain->releaseResources();
        return allocations.load();
    }
    /** Whether a receive node in the tree found its send. */
    bool receiveFoundItsSend (AudioNode& root)
    {
        struct Finder  : public AudioNode::Visitor
        {
            void visit (AudioNode* n) override
            {
                if (auto* r = dynamic_cast<SidechainReceiveAudioNode*> (n))
                    found = found || r->getSendNode() != nullptr;
            }

            bool found = false;
        } finder;

        root.visitNodes (finder);
        return finder.found;
    }

    /** The first track's chain (compressor keyed from the second track, then volume and pan)
        over a source, beside the key track's send: two roots, as two device graphs render.
        Returns the count, or -1 when the receive node did not find the send. */
    long countSidechain (Edit& edit, int sourceChannels)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;

        auto tracks = collectAudioTracks (edit);
        auto* comp = tracks[0]->getPluginList().getFilters()[0];

        if (comp->countWires() == 0)
            comp->setSidechainSourceByName (comp->getSidechainSourceNames (false)[0]);

        std::unique_ptr<AudioNode> chain (tracks[0]->getPluginList().createAudioNode (new SteadyProbeSource (sourceChannels), true));
        std::unique_ptr<AudioNode> send (new SidechainSendAudioNode (new SteadyProbeSource (2), tracks[1]->itemID));
        const juce::Array<AudioNode*> roots { chain.get(), send.get() };

        PlayHead playHead;
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        info.rootNodes = &roots;

        for (auto* r : roots)
            r->prepareAudioNodeToPlay (info);

        if (! receiveFoundItsSend (*chain))
            return -1;

        juce::AudioBuffer<float> mainOut (sourceChannels, blockSize), keyOut (2, blockSize);
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (256);

        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                NodeRenderContext rc;
                rc.playHead = &playHead;
                rc.bufferNumSamples = blockSize;
                rc.midiBuffer = &midi;
                rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
                rc.continuity = (b % 50) == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;

                for (auto* r : roots)
                    r->prepareForNextBlock (rc);

                rc.destBuffer = &mainOut;
                chain->renderOver (rc);
                rc.destBuffer = &keyOut;
                send->renderOver (rc);
            }
        };

        renderBlocks (0, 100);
        allocations = 0;
        counting = true;
        renderBlocks (100, 1000);
        counting = false;

        for (auto* r : roots)
            r->releaseResources();

        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_chain_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("chains.fervalineedit");
    // The side-chain run plays the first track's chain keyed from the second track.
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><FILTER type=\"compressor\" sidechainTrigger=\"1\"/>"
                          "<FILTER type=\"volume\"/></TRACK><TRACK mediaId=\"1/2\"/></EDIT>");

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);

        std::printf ("plain-mono %ld\n", countFor (edit, false, 1));
        std::printf ("plain-stereo %ld\n", countFor (edit, false, 2));
        std::printf ("fine-mono %ld\n", countFor (edit, true, 1));
        std::printf ("fine-stereo %ld\n", countFor (edit, true, 2));
        std::printf ("mix-mono %ld\n", countFor (edit, false, 1, false, true));
        std::printf ("mix-stereo %ld\n", countFor (edit, false, 2, false, true));
        std::printf ("sidechain-mono %ld\n", countSidechain (edit, 1));
        std::printf ("sidechain-stereo %ld\n", countSidechain (edit, 2));
        std::printf ("control %ld\n", countFor (edit, false, 1, true));
    }

    folder.deleteRecursively();
    return 0;
}
