#include "fervaline_BenchMain.h"
#include "fervaline_BenchBlockSource.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include "fervaline_BenchScratchEdit.h"
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include "fervaline_MixEffectsLimit.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sched.h>

using namespace fervaline_engine;

// The mix-effects cost goal: 64 tracks, each an equaliser with four bands on and a compressor,
// 256 frames at 48 kHz, through the real plug-in nodes under a MixerAudioNode. Each run reports
// p50 and p99 per block and their share of the 5.33 ms the block lasts (the goal is below 25 %),
// beside an inline loop of the same biquads and detector with no nodes (the limit). sideBySide
// measures the inline loop, the nodes on one thread and the nodes on 4 threads in turns within
// one run and reports the goals' ratios (nodes over inline at most 1.3, 4 threads over one at
// most 0.4).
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

    /** The 64 tracks of real plug-in nodes under one mixer, block after block. */
    struct MixerRig
    {
        explicit MixerRig (bool useMixerThreads)  : mixer (false, useMixerThreads)
        {
            for (int t = 0; t < numTracks; ++t)
            {
                AudioFilter::Ptr eq (new EqualiserFilter ({ getEdit(), eqState() }));
                AudioFilter::Ptr comp (new CompressorFilter ({ getEdit(), compressorState() }));
                filters.add (eq);
                filters.add (comp);
                mixer.addInput (new FilterAudioNode (new FilterAudioNode (new fervaline_bench::BlockSource (noise().block), eq, true), comp, false));
            }

            playHead.play (0.0, 1.0e6, false);
            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = blockSize;
            info.playHead = &playHead;
            mixer.prepareAudioNodeToPlay (info);
        }

        ~MixerRig()     { mixer.releaseResources(); }

        void renderBlock()
        {
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &output;
            rc.bufferNumSamples = blockSize;
            rc.streamTime = { (double) block * blockSize / rate, (double) (block + 1) * blockSize / rate };
            ++block;

            mixer.prepareForNextBlock (rc);
            mixer.renderOver (rc);
            benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
        }

        juce::ReferenceCountedArray<AudioFilter> filters;
        MixerAudioNode mixer;
        PlayHead playHead;
        juce::AudioBuffer<float> output { 2, blockSize };
        juce::int64 block = 0;
    };

    /** The inline loop of the same work: the limit. */
    struct InlineRig
    {
        void renderBlock()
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

            benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
        }

        std::vector<fervaline_bench::InlineMixEffectsTrack> tracks = std::vector<fervaline_bench::InlineMixEffectsTrack> ((size_t) numTracks);
        juce::AudioBuffer<float> work { 2, blockSize }, output { 2, blockSize };
    };

    void renderThroughMixer (benchmark::State& state, int mixerThreads)
    {
        juce::ScopedNoDenormals noDenormals;
        MultiCPU::MixerThreadPool::getInstance().setNumThreads (mixerThreads);

        {
            MixerRig rig (mixerThreads > 0);
            BlockTimes times;

            for (auto _ : state)
                times.time ([&] { rig.renderBlock(); });

            times.report (state);
        }

        MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
    }

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }
}

// The goals' ratios, measured side by side: rounds of 200 blocks each of the inline loop, the
// nodes under a mixer on one thread and the nodes under a mixer with the pool's 3 threads beside
// the calling one (4 threads), so that the machine's load weighs on all three alike.
static void sideBySide (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    MultiCPU::MixerThreadPool::getInstance().setNumThreads (3);

    // The mixer renders on the audio callback's thread, which is real-time when the system
    // grants it (the mixer threads ask for it below that): the bench's thread asks as it does.
    state.counters["caller_realtime"] = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::audioThreadPriority) == 0 ? 1 : 0;

    {
        InlineRig inlineLoop;
        MixerRig oneThread (false), fourThreads (true);
        std::vector<double> inlineTimes, oneTimes, fourTimes;

        auto timeBlocks = [] (auto& rig, std::vector<double>& times)
        {
            for (int i = 0; i < 200; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                rig.renderBlock();
                times.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
            }
        };

        for (auto _ : state)
        {
            timeBlocks (inlineLoop, inlineTimes);
            timeBlocks (oneThread, oneTimes);
            timeBlocks (fourThreads, fourTimes);
        }

        const auto inlineUs = median (inlineTimes), oneUs = median (oneTimes), fourUs = median (fourTimes);
        state.counters["inline_p50_us"] = inlineUs;
        state.counters["nodes_1t_p50_us"] = oneUs;
        state.counters["nodes_4t_p50_us"] = fourUs;
        state.counters["nodes_1t_over_inline"] = inlineUs > 0.0 ? oneUs / inlineUs : 0.0;
        state.counters["nodes_4t_over_1t"] = oneUs > 0.0 ? fourUs / oneUs : 0.0;

        // What the 4-thread mixer's hand-off decision measured each way (smoothed block times).
        auto& decision = fourThreads.mixer.getHandOffDecision();
        state.counters["decision_alone_us"] = decision.getSecondsAlone() * 1.0e6;
        state.counters["decision_threads_us"] = decision.getSecondsWithHelpers() * 1.0e6;
    }

    MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);

    const sched_param ordinary {};
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &ordinary);
}

static void inlineLoopLimit (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    InlineRig rig;
    BlockTimes times;

    for (auto _ : state)
        times.time ([&] { rig.renderBlock(); });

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
BENCHMARK (nodesUnderMixerPool)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (sideBySide)->Iterations (20)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
