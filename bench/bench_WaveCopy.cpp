// A wave clip at its file's own speed, block by block through the audio-file cache: the cost of
// the copying path per block beside a plain memcpy of the same frames from memory, timed in the
// same loop (ratio = node / memcpy), in processor time of batches of 32 blocks. For scale, the interpolating path over the same blocks (the
// clip at a speed a hair away from 1, which every block of a clip's ends took before).
//
// Stereo 48 kHz files of 60 s, 32-bit float (the copy is then only the cache's frames) and 24-bit
// (the toolkit's conversion to float is then part of the read), made once with sox in the
// temporary folder. Blocks of 64, 512 and 1000 frames.

#include "fervaline_BenchMain.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cstring>
#include <ctime>
#include <vector>

using namespace fervaline_engine;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int seconds = 60;

    juce::File getSource (int bits)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_wavecopy");
        folder.createDirectory();
        auto f = folder.getChildFile ("noise" + juce::String (bits) + ".wav");

        if (! f.existsAsFile())
        {
            juce::StringArray args { "sox", "-n", "-r", "48000", "-c", "2", "-b", juce::String (bits) };

            if (bits == 32)
                args.addArray ({ "-e", "floating-point" });

            args.addArray ({ f.getFullPathName(), "synth", juce::String (seconds), "whitenoise", "vol", "0.5" });
            juce::ChildProcess sox;

            if (! sox.start (args) || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0)
                logError ("sox could not make the benchmark file");
        }

        return f;
    }

    /** The file's frames in memory, for the memcpy limit. */
    juce::AudioBuffer<float> readWhole (const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));
        juce::AudioBuffer<float> b (2, r != nullptr ? (int) r->lengthInSamples : 1);
        b.clear();

        if (r != nullptr)
            r->read (&b, 0, b.getNumSamples(), 0, true, true);

        return b;
    }

    struct Player
    {
        Player (const juce::File& f, int block, double speed, double startFraction)
            : node (AudioFile (f), LiveClipLevel(), true, true, 0.0, seconds, 0.0, 0.0, 0.0, speed),
              blockSize (block), output (2, block)
        {
            playHead.playSection (0.0, 172800.0);
            NodePrepareInfo info;
            info.sampleRate = sampleRate;
            info.blockSizeSamples = blockSize;
            info.playHead = &playHead;
            node.prepareAudioNodeToPlay (info);
            numBlocks = (int) (seconds * sampleRate / blockSize) - 2;
            index = (juce::int64) (numBlocks * startFraction);
        }

        void renderNext()
        {
            // Round the file again and again; the jump back costs one blend in many blocks.
            const auto b = index++ % numBlocks;
            output.clear();
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &output;
            rc.bufferNumSamples = blockSize;
            rc.streamTime = { b * blockSize / sampleRate, (b + 1) * blockSize / sampleRate };
            rc.continuity = b == 0 ? 0 : NodeRenderContext::blockContinuous;
            rc.isRendering = true;
            node.prepareForNextBlock (rc);
            node.renderAdding (rc);
        }

        PlayHead playHead;
        WaveAudioNode node;
        int blockSize, numBlocks = 1;
        juce::int64 index = 0;
        juce::AudioBuffer<float> output;
    };

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // The processor time this thread spends on a batch of blocks: on a shared machine the wall
    // clock also counts the time other programs had the core.
    constexpr int blocksPerBatch = 32;

    double secondsOf (const std::function<void()>& f)
    {
        auto start = threadSeconds();

        for (int i = 0; i < blocksPerBatch; ++i)
            f();

        return threadSeconds() - start;
    }
}

// Arguments: block size, bits of the file, 1 for the interpolating path beside (a speed of
// 1 + 1e-6, which plays the same frames to within a sample over a block).
static void copyingPathAgainstMemcpy (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto blockSize = (int) state.range (0);
    const auto file = getSource ((int) state.range (1));
    const bool withInterpolation = state.range (2) != 0;

    // Each reads its own third of the file, so that none finds frames another has just brought
    // into the processor's cache.
    Player copying (file, blockSize, 1.0, 0.0);
    Player interpolating (file, blockSize, 1.0 + 1.0e-6, 1.0 / 3.0);
    const auto frames = readWhole (file);
    juce::AudioBuffer<float> limitOut (2, blockSize);
    const auto numBlocks = copying.numBlocks;

    // The first pass maps the file: it is not what is measured.
    for (int i = 0; i < numBlocks; ++i)
    {
        copying.renderNext();
        interpolating.renderNext();
    }

    double node = 0.0, limit = 0.0, interp = 0.0;
    juce::int64 b = (juce::int64) (numBlocks * 2 / 3);

    for (auto _ : state)
    {
        node += secondsOf ([&]
        {
            copying.renderNext();
            benchmark::DoNotOptimize (copying.output.getReadPointer (0));
        });

        limit += secondsOf ([&]
        {
            const auto start = (int) ((b++ % numBlocks) * blockSize);

            for (int c = 0; c < 2; ++c)
                std::memcpy (limitOut.getWritePointer (c), frames.getReadPointer (c, start), sizeof (float) * (size_t) blockSize);

            benchmark::ClobberMemory();
        });

        if (withInterpolation)
            interp += secondsOf ([&]
            {
                interpolating.renderNext();
                benchmark::DoNotOptimize (interpolating.output.getReadPointer (0));
            });
    }

    const auto n = (double) state.iterations() * blocksPerBatch;
    state.counters["node_us"] = node * 1.0e6 / n;
    state.counters["memcpy_us"] = limit * 1.0e6 / n;
    state.counters["ratio"] = limit > 0.0 ? node / limit : 0.0;

    if (withInterpolation)
    {
        state.counters["interp_us"] = interp * 1.0e6 / n;
        state.counters["interp_ratio"] = limit > 0.0 ? interp / limit : 0.0;
    }
}

BENCHMARK (copyingPathAgainstMemcpy)->ArgsProduct ({ { 64, 512, 1000 }, { 32, 24 }, { 1 } });

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { AudioFileManager::getInstance().clearFiles(); });
}
