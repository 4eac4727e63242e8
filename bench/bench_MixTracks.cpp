/*
 * Renders a fixed noise block through chains of plug-in nodes under a mixer, times that with and
 * without the mixer pool, then times an external sox process over the same noise stored as a file.
 * One shared scratch edit, made on first use, supplies both the edit the plug-ins are created in
 * and the folder for the audio files. A rig is built afresh for each render, so plug-in state from
 * one run can't reach the next. The pool has to be sized before the pooled rig is built and goes
 * back to zero threads once that rig is gone.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchBlockSource.h"
#include "fervaline_BenchScratchEdit.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>

using namespace fervaline_engine;

// A mix of the everyday effects, rendered offline: 32 stereo tracks, each through volume/pan, a
// meter, the equaliser (four bands), the compressor, the reverb and the delay, under one mixer,
// 60 s at 48 kHz in blocks of 512. Reports the real-time factor (seconds of audio per second of
// work) and p99 per block on one thread and with the mixer pool (3 threads beside the caller),
// and the same 32 tracks through sox's own chain of those effects (equalizer x4, compand,
// reverb, echo) on a 60 s file each, one after the other, in the same run: sox's effects are not
// the same algorithms, so that ratio is a speed yardstick, not a like-for-like peer.
namespace
{
    constexpr int numTracks = 32, blockSize = 512, seconds = 60;
    constexpr double rate = 48000.0;
    // The cast applies to the product before the division, so this is integer division: 2,880,000
    // samples / 512 = 5625 blocks exactly. A length or block size that doesn't divide evenly would
    // drop the tail, while the real-time factors would still count the full 60 s.
    constexpr int numBlocks = (int) (seconds * rate) / blockSize;

    // Built once, on the first call, from a fixed seed, so the nodes and the sox input get
    // identical samples, scaled to within 0.3 of zero.
    const juce::AudioBuffer<float>& noiseBlock()
    {
        static juce::AudioBuffer<float> b = []
        {
            juce::AudioBuffer<float> n (2, blockSize);
            juce::Random r (11);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    n.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.3f);

            return n;
        }();

        return b;
    }

    std::unique_ptr<fervaline_bench::ScratchEdit> benchEdit;

    // Creates the edit on demand, so a call made after benchEdit has been reset would build a new
    // one.
    fervaline_bench::ScratchEdit& scratch()
    {
        if (benchEdit == nullptr)
            benchEdit = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_mixtracks", "<EDIT/>");

        return *benchEdit;
    }

    // Describes the plug-in as a state tree, its type plus the given properties, and has the
    // filter manager build it. Properties that aren't passed are simply absent from the tree.
    AudioFilter::Ptr makeFilter (const char* type, std::initializer_list<std::pair<juce::Identifier, juce::var>> properties = {})
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, type, nullptr);

        for (auto& p : properties)
            v.setProperty (p.first, p.second, nullptr);

        return FilterManager::getInstance()->createFilter (*scratch().edit, v);
    }

    /** The 32 tracks, each source wrapped in its six plug-in nodes, under one mixer. */
    struct MixRig
    {
        explicit MixRig (bool useMixerThreads)  : mixer (false, useMixerThreads)
        {
            for (int t = 0; t < numTracks; ++t)
            {
                AudioNode* node = new fervaline_bench::BlockSource (noiseBlock());

                // Each pass wraps the node built so far, so the source ends up innermost and the
                // delay outermost: audio meets the effects in the order listed. Pan cycles with
                // the track number: t = 0 gives -0.4, t = 2 gives 0 and t = 4 gives 0.4.
                for (auto& f : { makeFilter ("volume", { { IDs::volume, 0.8 }, { IDs::pan, (t % 5 - 2) * 0.2 } }),
                                 makeFilter ("level"),
                                 makeFilter ("4bandEq", { { IDs::loGain, 3.0 }, { IDs::midGain1, -4.0 },
                                                          { IDs::midGain2, 2.0 }, { IDs::hiGain, -3.0 } }),
                                 makeFilter ("compressor", { { IDs::attack, 5.0 } }),
                                 makeFilter ("reverb"),
                                 makeFilter ("delay") })
                {
                    jassert (f != nullptr);
                    filters.add (f);
                    node = new FilterAudioNode (node, f, false);
                }

                mixer.addInput (node);
            }

            playHead.play (0.0, 1.0e6, false);
            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = blockSize;
            info.playHead = &playHead;
            mixer.prepareAudioNodeToPlay (info);
        }

        // Runs before any member is destroyed, so the play head that the mixer was prepared with
        // still exists during the release.
        ~MixRig()    { mixer.releaseResources(); }

        void renderBlock (juce::int64 block)
        {
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &output;
            rc.bufferNumSamples = blockSize;
            rc.isRendering = true;
            // The block number alone sets the time range, so callers must pass consecutive numbers
            // for a continuous stream. Block 1 covers about 10.67 to 21.33 ms.
            rc.streamTime = { (double) block * blockSize / rate, (double) (block + 1) * blockSize / rate };

            mixer.prepareForNextBlock (rc);
            mixer.renderOver (rc);
            benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
        }

        // Declared before the mixer, so it is destroyed after it and the plug-ins outlive the
        // mixer.
        juce::ReferenceCountedArray<AudioFilter> filters;
        MixerAudioNode mixer;
        PlayHead playHead;
        juce::AudioBuffer<float> output { 2, blockSize };
    };

    struct RenderTimes
    {
        double seconds = 0, p99Us = 0;
    };

    /** Renders the 60 s, timing each block. */
    RenderTimes renderMix (bool useMixerThreads)
    {
        MixRig rig (useMixerThreads);
        std::vector<double> blockUs;
        blockUs.reserve ((size_t) numBlocks);
        // Taken after the rig is built and the vector reserved, so neither set-up nor reallocation
        // counts towards the total.
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto blockStart = std::chrono::steady_clock::now();
            rig.renderBlock (b);
            blockUs.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - blockStart).count());
        }

        RenderTimes r;
        r.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        std::sort (blockUs.begin(), blockUs.end());
        // With 5625 sorted times this is index 5568, leaving 56 slower blocks above it.
        r.p99Us = blockUs[(blockUs.size() * 99) / 100];
        return r;
    }

    juce::File trackFile()
    {
        auto f = scratch().folder.getChildFile ("track.wav");

        // An existing file is reused as it is. The writer is destroyed at the end of this scope,
        // which completes the WAV before its path is handed out.
        if (! f.existsAsFile())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 2, 32, {}, 0));

            for (int b = 0; b < numBlocks; ++b)
                w->writeFromAudioSampleBuffer (noiseBlock(), 0, blockSize);
        }

        return f;
    }

    /** sox's chain of the same kinds of effect on each track's file, one after the other; -1 when sox fails. */
    double soxSeconds()
    {
        const auto in = trackFile().getFullPathName();
        const auto out = scratch().folder.getChildFile ("sox.wav").getFullPathName();
        const juce::StringArray command { "sox", "-D", in, "-e", "floating-point", out,
                                          "vol", "0.8",
                                          "equalizer", "80", "0.5q", "3", "equalizer", "3000", "0.5q", "-4",
                                          "equalizer", "5000", "0.5q", "2", "equalizer", "17000", "0.5q", "-3",
                                          "compand", "0.005,0.1", "6:-70,-60,-20", "-5", "-90", "0.2",
                                          "reverb", "30", "50", "100",
                                          "echo", "0.8", "0.7", "150", "0.5" };
        // The input file already exists by now, but process launches and sox's own file reading
        // and writing are part of the time. Each pass overwrites the same output.
        const auto start = std::chrono::steady_clock::now();

        for (int t = 0; t < numTracks; ++t)
        {
            juce::ChildProcess p;

            if (! (p.start (command, 0) && p.waitForProcessToFinish (600000) && p.getExitCode() == 0))
                return -1.0;
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

static void mixOf32TracksSideBySide (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    // Writes the sox input ahead of the benchmark loop, so that the iteration's time doesn't
    // include it.
    trackFile();
    RenderTimes one, pool;
    double sox = 0;

    for (auto _ : state)
    {
        one = renderMix (false);

        MultiCPU::MixerThreadPool::getInstance().setNumThreads (3);
        // The pooled rig is destroyed inside renderMix, before the pool is emptied below.
        pool = renderMix (true);
        MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);

        sox = soxSeconds();
    }

    // Audio length over wall time, so higher is faster: 60 s rendered in 6 s gives 10.
    state.counters["rt_factor_1t"] = seconds / one.seconds;
    state.counters["rt_factor_4t"] = seconds / pool.seconds;
    state.counters["p99_block_us_1t"] = one.p99Us;
    state.counters["p99_block_us_4t"] = pool.p99Us;
    state.counters["block_us"] = 1.0e6 * blockSize / rate;
    state.counters["sox_s"] = sox;
    // A failed sox run shows as -1 here and in sox_s, so it can't be mistaken for a ratio.
    state.counters["ours_1t_over_sox"] = sox > 0 ? one.seconds / sox : -1.0;
    state.counters["ours_4t_over_1t"] = pool.seconds / one.seconds;
}

// Wall time is used because much of the work happens in pool threads and child processes, which
// the calling thread's CPU time would miss.
BENCHMARK (mixOf32TracksSideBySide)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

int main (int argc, char** argv)
{
    // The callback lets the edit be destroyed before static destruction, which is when benchEdit
    // would otherwise go.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
