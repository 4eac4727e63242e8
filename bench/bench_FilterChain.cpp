/*
 * Times one audio block through 64 chains, each a constant stereo source followed by four gain
 * plug-ins. Chains builds the plug-ins and wraps them in nodes, prepare gives those nodes the
 * rate, block size and play head, and renderThroughNodes then asks each outermost node for its
 * block. directApplyToBuffer runs the same plug-ins in a plain loop, with the same source fill and
 * the same kind of context, so what differs is the work of the nodes. The plug-ins belong to one
 * shared edit, made on first use and released through the callback that main passes on.
 */
#include "fervaline_BenchMain.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include "fervaline_BenchScratchEdit.h"
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

// Plug-in chains through their render nodes against the plain loop they must come close to:
// 64 chains of 4 gain plug-ins called directly (the limit) and through FilterAudioNodes, and
// fine-grain against plain nodes with every parameter automated.
namespace
{
    constexpr int numChains = 64, chainLength = 4;

    // A plug-in cheap enough that the cost of calling it shows. Its type string matches the type
    // property that Chains sets on the state it is made from.
    struct BenchGain  : public AudioFilter
    {
        BenchGain (const FilterCreationInfo& info, bool automated)  : AudioFilter (info)
        {
            gain = createParameter ("gain", "Gain", { 0.0f, 1.0f });

            // The curve climbs from 0.5 to 1.0 over 1,000 seconds, so the value keeps changing
            // from block to block. At 96 kHz with blocks of 512 samples that is 187,500 blocks
            // before the last point.
            if (automated)
            {
                gain->getCurve().addPoint (0.0, 0.5f, 0.0f);
                gain->getCurve().addPoint (1000.0, 1.0f, 0.0f);
                updateInterpolatedPoints();
            }
        }

        juce::String getName() const override           { return "gain"; }
        juce::String getPluginType() const override     { return "gain"; }
        juce::String getDescription() override          { return "gain"; }
        bool requiresFixedBlockSize() const override    { return false; }
        void initialiseFilter (const NodePrepareInfo&) override {}
        void deinitialiseFilter() override              {}

        void applyToBuffer (const NodeRenderContext& rc) override
        {
            // The parameter's 0 to 1 becomes a factor of 0.5 to 1.0; a value of 0.5 gives 0.75.
            // Even four plug-ins at their lowest leave 0.25 / 16 = 0.0156 of the source, far above
            // denormals. A context without an audio buffer is passed over.
            if (rc.destBuffer != nullptr)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    rc.destBuffer->applyGain (c, rc.bufferStartSample, rc.bufferNumSamples, 0.5f + 0.5f * gain->getCurrentValue());
        }

        AutomatableParameter* gain = nullptr;
    };

    // The head of each chain. It has no input of its own, holds no state and can render at once.
    struct BenchSource  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        // Overwrites the buffer, so nothing left by the previous chain reaches this one.
        void renderOver (const NodeRenderContext& rc) override  { fill (rc); }

        // Static so that the direct loop can use it without a node, and both sides pay the same
        // price for the source. It needs a destination buffer, which makeContext sets.
        static void fill (const NodeRenderContext& rc)
        {
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.25f, rc.bufferNumSamples);
        }
    };

    std::unique_ptr<fervaline_bench::ScratchEdit> benchEdit;

    // Makes the edit on the first call and hands out the same one afterwards, so later benchmarks
    // don't pay for building it.
    Edit& getEdit()
    {
        if (benchEdit == nullptr)
            benchEdit = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_chains", "<EDIT/>");

        return *benchEdit->edit;
    }

    // Selects which node class Chains wraps around each plug-in.
    enum class NodeKind { plain, fineGrain };

    /** 64 chains: their plug-ins (for the direct loop) and their outermost nodes. */
    struct Chains
    {
        Chains (bool automated, NodeKind kind)
        {
            for (int c = 0; c < numChains; ++c)
            {
                // Grows from the source outwards: each new node takes the one before as its input.
                // Only the outermost pointer ends up in the nodes list.
                AudioNode* node = new BenchSource();

                for (int i = 0; i < chainLength; ++i)
                {
                    juce::ValueTree v (IDs::FILTER);
                    v.setProperty (IDs::type, "gain", nullptr);
                    AudioFilter::Ptr f (new BenchGain ({ getEdit(), v }, automated));
                    // Plug-ins are stored chain by chain, so plug-in i of chain c sits at c * 4 +
                    // i; chain 2's last one is at 11. directApplyToBuffer depends on this order.
                    filters.add (f);

                    if (kind == NodeKind::fineGrain)
                        node = new FineGrainFilterAudioNode (node, f, false);
                    else
                        node = new FilterAudioNode (node, f, false);
                }

                nodes.emplace_back (node);
            }
        }

        // Must run before the first renderOver, with the same rate and block size as the contexts
        // that follow.
        void prepare (double rate, int block, PlayHead& ph)
        {
            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = block;
            info.playHead = &ph;

            for (auto& n : nodes)
                n->prepareAudioNodeToPlay (info);
        }

        // Declared before the nodes, so the nodes are destroyed while this array still holds the
        // plug-ins.
        juce::ReferenceCountedArray<AudioFilter> filters;
        std::vector<std::unique_ptr<AudioNode>> nodes;
    };

    // Describes block number b. With 256 samples at 48 kHz, block 2 runs from 0.010667 to 0.016
    // seconds. The context only points to the play head and buffer, so both must outlive it.
    NodeRenderContext makeContext (PlayHead& ph, juce::AudioBuffer<float>& buffer, int block, double rate, juce::int64 b)
    {
        NodeRenderContext rc;
        rc.playHead = &ph;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = block;
        rc.streamTime = { (double) b * block / rate, (double) (b + 1) * block / rate };
        return rc;
    }

    void renderThroughNodes (benchmark::State& state, bool automated, NodeKind kind, double rate, int block)
    {
        Chains chains (automated, kind);
        PlayHead ph;
        // The play range is far longer than the automation curve, so the measured blocks stay
        // within it.
        ph.play (0.0, 1.0e6, false);
        chains.prepare (rate, block, ph);
        juce::AudioBuffer<float> buffer (2, block);
        juce::int64 b = 0;

        for (auto _ : state)
        {
            // The block number keeps counting over iterations, so each block's stream time starts
            // where the last one ended.
            auto rc = makeContext (ph, buffer, block, rate, b++);

            // All chains render over the same buffer in turn; only the last one's samples are left
            // at the end.
            for (auto& n : chains.nodes)
                n->renderOver (rc);

            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }

        // Counts chains, not blocks, so the reported rate is chains per second and can be compared
        // between the benchmarks.
        state.SetItemsProcessed (state.iterations() * numChains);
    }
}

// The limit: each chain's block filled and handed to its 4 plug-ins' applyToBuffer directly.
static void directApplyToBuffer (benchmark::State& state)
{
    Chains chains (false, NodeKind::plain);
    PlayHead ph;
    ph.play (0.0, 1.0e6, false);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::int64 b = 0;

    for (auto _ : state)
    {
        // Same block size and rate as filterNodes, its counterpart.
        auto rc = makeContext (ph, buffer, 256, 48000.0, b++);

        for (int c = 0; c < numChains; ++c)
        {
            BenchSource::fill (rc);

            for (int i = 0; i < chainLength; ++i)
                chains.filters.getUnchecked (c * chainLength + i)->applyToBuffer (rc);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    state.SetItemsProcessed (state.iterations() * numChains);
}

static void filterNodes (benchmark::State& state)              { renderThroughNodes (state, false, NodeKind::plain, 48000.0, 256); }
// Differs from the fine-grain run below only in the kind of node, so the gap between the two is
// the price of finer automation.
static void plainNodesAutomated96k (benchmark::State& state)   { renderThroughNodes (state, true, NodeKind::plain, 96000.0, 512); }
static void fineGrainNodesAutomated96k (benchmark::State& state) { renderThroughNodes (state, true, NodeKind::fineGrain, 96000.0, 512); }

// The same pair without automation: what the slicing itself costs.
static void plainNodes96k (benchmark::State& state)            { renderThroughNodes (state, false, NodeKind::plain, 96000.0, 512); }
static void fineGrainNodes96k (benchmark::State& state)        { renderThroughNodes (state, false, NodeKind::fineGrain, 96000.0, 512); }

BENCHMARK (directApplyToBuffer)->Unit (benchmark::kMicrosecond);
BENCHMARK (filterNodes)->Unit (benchmark::kMicrosecond);
BENCHMARK (plainNodesAutomated96k)->Unit (benchmark::kMicrosecond);
BENCHMARK (fineGrainNodesAutomated96k)->Unit (benchmark::kMicrosecond);
BENCHMARK (plainNodes96k)->Unit (benchmark::kMicrosecond);
BENCHMARK (fineGrainNodes96k)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Lets the shared edit go through the runner's callback instead of waiting for static
    // destruction after main.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
