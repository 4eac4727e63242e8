/*
 * Renders one 512-sample stereo block again and again through a MixerAudioNode and sets its cost
 * beside a bare vector-add loop over the same kind of data. BlockSource supplies seeded noise, and
 * Fixture joins such sources to a mixer and fills the render context that each iteration reuses
 * unchanged. The last benchmark plays two fixtures in turn, one allowed to use the mixer thread
 * pool and one not. That pool is shared by the process, so its size is set before the fixtures are
 * built and put back to 0 at the end.
 */
#include <benchmark/benchmark.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numInputs = 64, blockSize = 512;

    /** A track stand-in: copies its own precomputed stereo block, as a source node fills its block. */
    struct BlockSource  : public AudioNode
    {
        // The seed makes a source's noise the same on every run and different from its
        // neighbours'. Samples lie in -0.5 to 0.5, so 64 inputs sum to at most 32 in size, which
        // float holds without clipping.
        explicit BlockSource (int seed)  : block (2, blockSize)
        {
            juce::Random r (seed);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, r.nextFloat() - 0.5f);
        }

        // Raises the channel count to 2 but never lowers it: properties that already say 6 stay at
        // 6.
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = juce::jmax (p.numberOfChannels, 2); }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        void renderOver (const NodeRenderContext& rc) override
        {
            // The destination's channel number also indexes the source block, so the destination
            // may have at most 2 channels, and bufferNumSamples may not exceed blockSize.
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                rc.destBuffer->copyFrom (c, rc.bufferStartSample, block, c, 0, rc.bufferNumSamples);
        }

        juce::AudioBuffer<float> block;
    };

    struct Fixture
    {
        // The inputs go in before the mixer is prepared, and the context is filled last. It points
        // at this object's own playHead and output, so a copied or moved Fixture would still
        // render into the old one.
        Fixture (bool doublePrecision, bool multiCPU, int inputs = numInputs)  : mixer (doublePrecision, multiCPU), output (2, blockSize)
        {
            for (int i = 0; i < inputs; ++i)
                mixer.addInput (new BlockSource (i));

            NodePrepareInfo info;
            info.blockSizeSamples = blockSize;
            mixer.prepareAudioNodeToPlay (info);

            playHead.play (0, 1000, false);
            rc.playHead = &playHead;
            // One block at 48 kHz: 512 / 48000 is about 10.67 ms. It is never advanced, so each
            // render covers the same span.
            rc.streamTime = { 0.0, blockSize / 48000.0 };
            rc.destBuffer = &output;
            rc.bufferNumSamples = blockSize;
        }

        PlayHead playHead;
        MixerAudioNode mixer;
        juce::AudioBuffer<float> output;
        NodeRenderContext rc;
    };
}

// The limit: summing 64 ready stereo blocks with the vector add, no nodes.
static void plainSummingLoop (benchmark::State& state)
{
    juce::OwnedArray<BlockSource> sources;

    for (int i = 0; i < numInputs; ++i)
        sources.add (new BlockSource (i));

    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        // Clearing is part of the timed work; without it the sums would pile up from one iteration
        // to the next.
        output.clear();

        for (auto* s : sources)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::add (output.getWritePointer (c), s->block.getReadPointer (c), blockSize);

        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
}

static void mixerFloat (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Fixture f (false, false);

    for (auto _ : state)
    {
        f.mixer.renderOver (f.rc);
        benchmark::DoNotOptimize (f.output.getReadPointer (0));
    }
}

static void mixerDouble (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Fixture f (true, false);

    for (auto _ : state)
    {
        f.mixer.renderOver (f.rc);
        benchmark::DoNotOptimize (f.output.getReadPointer (0));
    }
}

// Mixer threads besides the calling thread against one thread, block by block in the same run:
// 8, 64 and 256 inputs with 1 and 3 helpers (the machine is shared, so more threads may not help;
// the mixer hands a block to them only when its measured work is worth it, so the ratio stays
// at or below about 1).
static void mixerMultiCPU (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto inputs = (int) state.range (0);
    // Must come before the renders, as this gives the pool the helpers for this run.
    MultiCPU::MixerThreadPool::getInstance().setNumThreads ((int) state.range (1));
    Fixture alone (false, false, inputs), withThreads (false, true, inputs);
    double secondsAlone = 0.0, secondsWithThreads = 0.0;

    auto timeBlock = [] (Fixture& f)
    {
        auto start = juce::Time::getHighResolutionTicks();
        f.mixer.renderOver (f.rc);
        benchmark::DoNotOptimize (f.output.getReadPointer (0));
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    };

    for (auto _ : state)
    {
        // One block of each in turn, so that a change in the machine's load falls on both sums
        // alike.
        secondsAlone += timeBlock (alone);
        secondsWithThreads += timeBlock (withThreads);
    }

    const auto n = (double) state.iterations();
    // Mean microseconds per block: 0.002 s over 100 iterations gives 20.
    state.counters["one_thread_us"] = secondsAlone * 1.0e6 / n;
    state.counters["threads_us"] = secondsWithThreads * 1.0e6 / n;
    state.counters["ratio"] = secondsAlone > 0 ? secondsWithThreads / secondsAlone : 0.0;

    MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
}

BENCHMARK (plainSummingLoop);
BENCHMARK (mixerFloat);
BENCHMARK (mixerDouble);
// Six runs: range (0) is the inputs, range (1) the helpers. Real time is used because the helpers'
// work does not show in the calling thread's CPU time.
BENCHMARK (mixerMultiCPU)->ArgsProduct ({ { 8, 64, 256 }, { 1, 3 } })->UseRealTime();

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
