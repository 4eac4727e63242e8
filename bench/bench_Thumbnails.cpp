#include <benchmark/benchmark.h>

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_FervalineThumbnailCache.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace fervaline_engine;

namespace
{
    /** A scratch app-data folder (so thumbnails never reach the user's) and a one-hour stereo
        44.1 kHz 16-bit WAV made once by sox for the whole run. */
    struct BenchFiles
    {
        BenchFiles()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);

            juce::ChildProcess sox;

            if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", audio.getFullPathName(),
                                                 "synth", "3600", "sine", "440", "sine", "660", "vol", "0.5" })
                 || ! sox.waitForProcessToFinish (600000) || sox.getExitCode() != 0)
                juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark file");
        }

        ~BenchFiles()   { folder.deleteRecursively(); }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_thumbnails") };
        juce::File audio { folder.getChildFile ("one_hour.wav") };
    };

    std::unique_ptr<BenchFiles> files;

    BenchFiles& getFiles()
    {
        if (files == nullptr)
            files = std::make_unique<BenchFiles>();

        return *files;
    }

    juce::AudioFormatManager& readFormats()         { return AudioFileFormatManager::getInstance().getReadFormats(); }
    FervalineThumbnailCache& thumbnailCache()       { return AudioFileManager::getInstance().getThumbnailCache(); }

    juce::File storedSummary()
    {
        return thumbnailCache().getThumbnailFile (nullptr, juce::FileInputSource (getFiles().audio).hashCode());
    }

    /** Seconds from setSource until the summary is complete (polled: no message loop runs here). */
    double timeBuild (juce::AudioThumbnailBase& thumb)
    {
        auto start = std::chrono::steady_clock::now();

        if (! thumb.setSource (new juce::FileInputSource (getFiles().audio)))
            return -1.0;

        while (! thumb.isFullyLoaded())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

// Cold: no stored summary, the file read and summarised in 65536-frame slices on the cache's
// thread. Beside it, the toolkit's stock thumbnail (same 256-frame resolution) on the same file.
static void coldSummaryBesideStockThumbnail (benchmark::State& state)
{
    getFiles();
    juce::AudioThumbnailCache stockCache (1);
    double ours = 0, stock = 0;

    for (auto _ : state)
    {
        // Cold on both sides: the stock cache would otherwise hand back the last build from memory.
        storedSummary().deleteFile();
        stockCache.clear();
        FervalineThumbnail thumb (readFormats(), thumbnailCache());
        auto o = timeBuild (thumb);

        juce::AudioThumbnail stockThumb (FervalineThumbnail::defaultSamplesPerThumbSample, readFormats(), stockCache);
        auto s = timeBuild (stockThumb);

        if (o < 0 || s < 0)
        {
            state.SkipWithError ("the file could not be read");
            break;
        }

        state.SetIterationTime (o);
        ours += o;
        stock += s;
    }

    state.counters["ours_s"] = ours / (double) state.iterations();
    state.counters["stock_s"] = stock / (double) state.iterations();
    state.counters["ours_over_stock"] = ours / stock;
}

// Warm: the stored summary is read back instead of the audio (the file written by the last build).
static void reloadFromStoredSummary (benchmark::State& state)
{
    getFiles();

    if (! storedSummary().existsAsFile())
    {
        // Its destructor waits for the slice that writes the stored file.
        FervalineThumbnail builder (readFormats(), thumbnailCache());
        timeBuild (builder);
    }

    for (auto _ : state)
    {
        FervalineThumbnail thumb (readFormats(), thumbnailCache());

        if (! thumb.setSource (new juce::FileInputSource (getFiles().audio)) || ! thumb.isFullyLoaded())
        {
            state.SkipWithError ("the stored summary was not used");
            break;
        }
    }

    state.counters["summary_bytes"] = (double) storedSummary().getSize();
}

BENCHMARK (coldSummaryBesideStockThumbnail)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();
BENCHMARK (reloadFromStoredSummary)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    files.reset();
    return 0;
}
