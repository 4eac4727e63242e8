#include "fervaline_BenchMain.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include "fervaline_BenchScratchEdit.h"
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include "fervaline_MixEffectsLimit.h"

#include <algorithm>
#include <chrono>

using namespace fervaline_engine;

// The mix-effects cost goal: 64 tracks, each an equaliser with four bands on and a compressor,
// 256 frames at 48 kHz, through the real plug-in nodes under a MixerAudioNode. Each run reports
// p50 and p99 per block and their share of the 5.33 ms the block lasts (the goal is below 25 %),
// beside an inline loop of the same biquads and detector with no nodes (the limit).
namespace
{
    constexpr int numTracks = 64, blockSize = 256;
    constexpr double rate = 48000.0, blockMicroseconds = 1.0e6 * blockSize / rate;

    /** A stereo block of noise around the compressor's threshold, the same every block. */
    struct NoiseBlock
    {
        NoiseBlock()
        {
            juce::Random r (42);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.8f);
        }

        juce::AudioBuffer<float> block { 2, blockSize };
    };

    const NoiseBlock& noise()
    {
        static NoiseBlock n;
        return n;
    }

    struct NoiseSource  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        void renderOver (const NodeRenderContext& rc) override
        {
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                rc.destBuffer->copyFrom (c, rc.bufferStartSample, noise().block, c, 0, rc.bufferNumSamples);
        }
    };

    std::unique_ptr<fervaline_bench::ScratchEdit> benchEdit;

    Edit& getEdit()
    {
        if (benchEdit == nullptr)
            benchEdit = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_mixfx", "<EDIT/>");

        return *benchEdit->edit;
    }

    juce::ValueTree eqState()
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, EqualiserFilter::getPluginName(), nullptr);
        v.setProperty (IDs::loGain, 3.0f, nullptr);
        v.setProperty (IDs::midGain1, -4.0f, nullptr);
        v.setProperty (IDs::midGain2, 2.0f, nullptr);
        v.setProperty (IDs::hiGain, -3.0f, nullptr);
        return v;
    }

    juce::ValueTree compressorState()
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, CompressorFilter::getPluginName(), nullptr);
        v.setProperty (IDs::attack, 5.0f, nullptr);
        return v;
    }

    /** Times each block; reports p50/p99 in microseconds and as a share of the block. */
    struct BlockTimes
    {
        BlockTimes()    { times.reserve (1 << 20); }

        template <typename Fn>
        void time (Fn&& fn)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            const auto end = std::chrono::steady_clock::now();

            if (times.size() < times.capacity())
                times.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        void report (benchmark::State& state)
        {
            if (times.empty())
                return;

            std::sort (times.begin(), times.end());
            const double p50 = times[times.size() / 2], p99 = times[(times.size() * 99) / 100];
            state.counters["p50_us"] = p50;
            state.counters["p99_us"] = p99;
            state.counters["p50_share_pct"] = 100.0 * p50 / blockMicroseconds;
            state.counters["p99_share_pct"] = 100.0 * p99 / blockMicroseconds;
        }

        std::vector<double> times;
    };

    void renderThroughMixer (benchmark::State& state, int mixerThreads)
    {
        juce::ScopedNoDenormals noDenormals;
        MultiCPU::MixerThreadPool::getInstance().setNumThreads (mixerThreads);

        juce::ReferenceCountedArray<AudioFilter> filters;
        MixerAudioNode mixer (false, mixerThreads > 0);

        for (int t = 0; t < numTracks; ++t)
        {
            AudioFilter::Ptr eq (new EqualiserFilter ({ getEdit(), eqState() }));
            AudioFilter::Ptr comp (new CompressorFilter ({ getEdit(), compressorState() }));
            filters.add (eq);
            filters.add (comp);
            mixer.addInput (new FilterAudioNode (new FilterAudioNode (new NoiseSource(), eq, true), comp, false));
        }

        PlayHead playHead;
        playHead.play (0.0, 1.0e6, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        mixer.prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> output (2, blockSize);
        BlockTimes times;
        juce::int64 b = 0;

        for (auto _ : state)
        {
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &output;
            rc.bufferNumSamples = blockSize;
            rc.streamTime = { (double) b * blockSize / rate, (double) (b + 1) * blockSize / rate };
            ++b;

            times.time ([&] { mixer.prepareForNextBlock (rc); mixer.renderOver (rc); });
            benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
        }

        times.report (state);
        mixer.releaseResources();
        MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
    }

}

static void inlineLoopLimit (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    std::vector<fervaline_bench::InlineMixEffectsTrack> tracks (numTracks);
    juce::AudioBuffer<float> work (2, blockSize), output (2, blockSize);
    BlockTimes times;

    for (auto _ : state)
    {
        times.time ([&]
        {
            output.clear();

            for (auto& t : tracks)
            {
                for (int c = 0; c < 2; ++c)
                    work.copyFrom (c, 0, noise().block, c, 0, blockSize);

                t.process (work, blockSize);

                for (int c = 0; c < 2; ++c)
                    output.addFrom (c, 0, work, c, 0, blockSize);
            }
        });

        benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
    }

    times.report (state);
}

// The plug-ins' own cost: the same 64 pairs, applyToBuffer called directly, summed by hand.
static void pluginsDirect (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    juce::ReferenceCountedArray<AudioFilter> filters;
    NodePrepareInfo info;
    info.sampleRate = rate;
    info.blockSizeSamples = blockSize;

    for (int t = 0; t < numTracks; ++t)
    {
        filters.add (new EqualiserFilter ({ getEdit(), eqState() }));
        filters.add (new CompressorFilter ({ getEdit(), compressorState() }));
    }

    for (auto* f : filters)
        f->baseClassInitialise (info);

    juce::AudioBuffer<float> work (2, blockSize), output (2, blockSize);
    BlockTimes times;
    NodeRenderContext rc;
    rc.destBuffer = &work;
    rc.bufferNumSamples = blockSize;

    for (auto _ : state)
    {
        times.time ([&]
        {
            output.clear();

            for (int t = 0; t < numTracks; ++t)
            {
                for (int c = 0; c < 2; ++c)
                    work.copyFrom (c, 0, noise().block, c, 0, blockSize);

                filters.getUnchecked (2 * t)->applyToBuffer (rc);
                filters.getUnchecked (2 * t + 1)->applyToBuffer (rc);

                for (int c = 0; c < 2; ++c)
                    output.addFrom (c, 0, work, c, 0, blockSize);
            }
        });

        benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
    }

    times.report (state);

    for (auto* f : filters)
        f->baseClassDeinitialise();
}

static void nodesUnderMixerOneThread (benchmark::State& state)    { renderThroughMixer (state, 0); }
static void nodesUnderMixerPool (benchmark::State& state)         { renderThroughMixer (state, (int) state.range (0)); }

BENCHMARK (inlineLoopLimit)->Unit (benchmark::kMicrosecond);
BENCHMARK (pluginsDirect)->Unit (benchmark::kMicrosecond);
BENCHMARK (nodesUnderMixerOneThread)->Unit (benchmark::kMicrosecond);
BENCHMARK (nodesUnderMixerPool)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
