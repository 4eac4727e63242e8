// 64 readers over 64 stereo 24-bit 10-minute files, 256-frame blocks paced at the device's rate
// (one block every 5.33 ms at 48 kHz): the time of each block's reads, as a share of the block's
// 5.33 ms, and the reads that missed their 3 ms deadline; beside a plain loop that reads the same
// frames of the same files with pread from the page cache and converts them to float.
//
// The files are made once with sox in the temporary folder. By default 8 distinct files stand
// behind the 64 names (hard links), which keeps the run to 1.4 GB of disk and page cache; set
// FERVALINE_BENCH_DISTINCT_FILES=64 for 64 real files (11 GB).

#include <benchmark/benchmark.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/playback/fervaline_PlayingTransportToken.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numReaders = 64, blockSize = 256, sampleRate = 48000, minutes = 10;
    constexpr double blockMs = 1000.0 * blockSize / sampleRate;
    constexpr int bytesPerFrame = 6;

    juce::File getFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_cache");
    }

    /** The 64 file names, made on first use. */
    const juce::Array<juce::File>& getFiles()
    {
        static const juce::Array<juce::File> files = []
        {
            juce::Array<juce::File> result;
            auto folder = getFolder();
            folder.createDirectory();
            auto distinct = juce::jlimit (1, numReaders, juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_DISTINCT_FILES", "8").getIntValue());

            for (int i = 0; i < numReaders; ++i)
            {
                auto f = folder.getChildFile ("track" + juce::String (i) + ".wav");
                auto source = folder.getChildFile ("track" + juce::String (i % distinct) + ".wav");

                if (! f.existsAsFile())
                {
                    if (i < distinct)
                    {
                        juce::ChildProcess sox;

                        if (! sox.start (juce::StringArray { "sox", "-n", "-r", juce::String (sampleRate), "-c", "2", "-b", "24",
                                                             f.getFullPathName(), "synth", juce::String (minutes * 60),
                                                             "pinknoise", "vol", "0.5" })
                             || ! sox.waitForProcessToFinish (600000) || sox.getExitCode() != 0)
                            juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark file");
                    }
                    else if (::link (source.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()) != 0)
                    {
                        juce::Logger::writeToLog ("*** ERROR: could not link the benchmark file");
                    }
                }

                result.add (f);
            }

            return result;
        }();

        return files;
    }

    /** Where each reader starts: spread over the files, 9 seconds apart. */
    juce::int64 getStart (int reader)     { return (juce::int64) ((reader * 9) % (minutes * 60 - 20)) * sampleRate; }

    /** Where the sample data of a WAV file starts (after the "data" chunk's header). */
    juce::int64 getDataOffset (const juce::File& f)
    {
        juce::MemoryBlock head;
        juce::FileInputStream in (f);
        in.readIntoMemoryBlock (head, 4096);
        auto text = static_cast<const char*> (head.getData());

        for (size_t i = 12; i + 8 <= head.getSize(); ++i)
            if (std::memcmp (text + i, "data", 4) == 0)
                return (juce::int64) i + 8;

        return 44;
    }

    /** The share of the block's time that 99 % of the blocks stayed within. */
    double getP99Share (std::vector<double>& times)
    {
        if (times.empty())
            return 0.0;

        std::sort (times.begin(), times.end());
        return 100.0 * times[(size_t) ((double) (times.size() - 1) * 0.99)] / blockMs;
    }

    /** Sleeps until the next block is due, as the audio device would call. */
    struct BlockClock
    {
        void waitForNextBlock()
        {
            next += blockMs;
            auto now = juce::Time::getMillisecondCounterHiRes();

            if (next > now)
                juce::Thread::sleep ((int) (next - now));
            else
                next = now;   // late: start again from now rather than hurrying
        }

        double next = juce::Time::getMillisecondCounterHiRes();
    };
}

// The cache: every reader is positioned (as a node's prepareForNextBlock does) and reads its block
// with the live 3 ms timeout.
static void cacheReadersAtDeviceRate (benchmark::State& state)
{
    auto& files = getFiles();
    auto& cache = AudioFileManager::getInstance().getCache();
    PlayingTransportToken playing;   // the refresher runs every millisecond

    juce::ReferenceCountedArray<AudioFileCache::Reader> readers;
    juce::Array<juce::int64> positions;

    for (int i = 0; i < numReaders; ++i)
    {
        readers.add (cache.createReader (AudioFile (files[i])));
        positions.add (getStart (i));

        if (readers.getLast() == nullptr)
        {
            state.SkipWithError ("no reader");
            return;
        }

        readers.getLast()->setReadPosition (positions.getLast());
    }

    juce::Thread::sleep (500);   // the first mappings
    cache.getAndClearMissedRead();

    juce::AudioBuffer<float> buffer (2, blockSize);
    BlockClock clock;
    int missedBlocks = 0, failedReads = 0;
    double worstMs = 0.0, totalMs = 0.0;
    std::vector<double> times;
    times.reserve (4096);

    for (auto _ : state)
    {
        clock.waitForNextBlock();
        auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < numReaders; ++i)
        {
            auto* r = readers.getObjectPointerUnchecked (i);
            r->setReadPosition (positions.getReference (i));

            if (! r->readSamples (blockSize, buffer, 0, true, true, 3))
                ++failedReads;

            positions.getReference (i) += blockSize;
        }

        auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (elapsed / 1000.0);
        worstMs = juce::jmax (worstMs, elapsed);
        totalMs += elapsed;
        times.push_back (elapsed);

        if (cache.getAndClearMissedRead())
            ++missedBlocks;

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["meanBlockShare%"] = 100.0 * totalMs / (double) state.iterations() / blockMs;
    state.counters["p99BlockShare%"] = getP99Share (times);
    state.counters["missedBlocks"] = missedBlocks;
    state.counters["failedReads"] = failedReads;
    state.counters["worstBlockShare%"] = 100.0 * worstMs / blockMs;
    state.counters["mappedMB"] = (double) cache.getTotalBytesMapped() / (1024.0 * 1024.0);
}

// The plain loop: pread of the same frames of the same files (page cache), 24-bit to float.
static void plainPreadAtDeviceRate (benchmark::State& state)
{
    auto& files = getFiles();
    juce::Array<int> fds;
    juce::Array<juce::int64> positions;

    for (int i = 0; i < numReaders; ++i)
    {
        fds.add (::open (files[i].getFullPathName().toRawUTF8(), O_RDONLY));
        positions.add (getStart (i));
    }

    auto headerBytes = getDataOffset (files[0]);
    juce::HeapBlock<unsigned char> raw (blockSize * bytesPerFrame);
    juce::AudioBuffer<float> buffer (2, blockSize);
    BlockClock clock;
    double worstMs = 0.0, totalMs = 0.0;
    std::vector<double> times;
    times.reserve (4096);

    for (auto _ : state)
    {
        clock.waitForNextBlock();
        auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < numReaders; ++i)
        {
            auto got = ::pread (fds[i], raw, (size_t) (blockSize * bytesPerFrame),
                                (off_t) (headerBytes + positions[i] * bytesPerFrame));
            juce::ignoreUnused (got);

            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int f = 0; f < blockSize; ++f)
            {
                auto* p = raw + f * bytesPerFrame;
                left[f] = (float) (juce::int32) (((juce::uint32) p[0] << 8) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 24)) * (1.0f / 2147483648.0f);
                right[f] = (float) (juce::int32) (((juce::uint32) p[3] << 8) | ((juce::uint32) p[4] << 16) | ((juce::uint32) p[5] << 24)) * (1.0f / 2147483648.0f);
            }

            positions.getReference (i) += blockSize;
        }

        auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (elapsed / 1000.0);
        worstMs = juce::jmax (worstMs, elapsed);
        totalMs += elapsed;
        times.push_back (elapsed);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["meanBlockShare%"] = 100.0 * totalMs / (double) state.iterations() / blockMs;
    state.counters["p99BlockShare%"] = getP99Share (times);

    for (auto fd : fds)
        ::close (fd);

    state.counters["worstBlockShare%"] = 100.0 * worstMs / blockMs;
}

// 3000 blocks: 16 seconds of playback each.
BENCHMARK (cacheReadersAtDeviceRate)->Unit (benchmark::kMicrosecond)->Iterations (3000)->UseManualTime();
BENCHMARK (plainPreadAtDeviceRate)->Unit (benchmark::kMicrosecond)->Iterations (3000)->UseManualTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    getFiles();

    // The page cache holds the files for both runs alike: read each once.
    for (auto& f : getFiles())
    {
        juce::FileInputStream in (f);
        juce::HeapBlock<char> chunk (1 << 20);

        while (in.read (chunk, 1 << 20) > 0) {}
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
