// The audio callback of an Edit's playback context on a dummy JACK server (48 kHz, 256 frames):
// 64 stereo tracks, each playing one 24-bit wave clip through the tracks' own chains; then the
// same with the equaliser (four bands on) and the compressor on every track. Each case plays on
// one mixer thread and on 4, side by side in one run, taking turns in slices of about 10 s (60 s
// each in all; FERVALINE_BENCH_SECONDS sets another length), and reports per thread count the callback time per block as a share of
// the 5.33 ms budget (p50, p99, max), the blocks over budget, the server's xruns and the cache's
// missed reads; then the ratio of the 4-thread median to the one-thread median, and of the
// one-thread median to a plain loop: summing 64 ready stereo blocks, and for the effects runs
// also the same biquads and detector written inline over 64 ready blocks
// (fervaline_MixEffectsLimit.h). Each block is also timed in the calling thread's CPU time
// ("cpu_" figures, the limits timed the same way): on a shared machine a block that waits for a
// core swings the wall time, not the work the callback did on one thread.

#include "fervaline_BenchMain.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "fervaline_MixEffectsLimit.h"

#include <algorithm>
#include <cstdlib>
#include "fervaline_BenchJackServer.h"

#include <csignal>
#include <ctime>

using namespace fervaline_engine;

namespace
{
    constexpr int numTracks = 64, blockSize = 256;
    constexpr double sampleRate = 48000.0, fileSeconds = 4.0, budgetMs = 1000.0 * blockSize / sampleRate;

    /** The calling thread's CPU time in milliseconds. */
    double threadCpuMs() noexcept
    {
        timespec t {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
    }

    /** A block's wall time and the calling thread's CPU time, in milliseconds. */
    struct BlockTimer
    {
        double wallStart = juce::Time::getMillisecondCounterHiRes(), cpuStart = threadCpuMs();

        double wallMs() const noexcept  { return juce::Time::getMillisecondCounterHiRes() - wallStart; }
        double cpuMs() const noexcept   { return threadCpuMs() - cpuStart; }
    };

    struct BlockTimes
    {
        std::vector<double> wall, cpu;

        void add (const BlockTimer& t)
        {
            cpu.push_back (t.cpuMs());
            wall.push_back (t.wallMs());
        }
    };

    /** Stands between the device manager and the playback context and times each block into a
        preallocated table (no allocation on the audio thread). */
    struct TimingContext  : public DevicePlaybackContext
    {
        explicit TimingContext (EditPlaybackContext& c)  : inner (c)  {}

        void fillNextAudioBlock (juce::Range<double> t, float* const* outs, int numOuts, int n) override
        {
            const BlockTimer timer;
            inner.fillNextAudioBlock (t, outs, numOuts, n);
            const auto cpu = timer.cpuMs(), ms = timer.wallMs();

            if (recording.load())
            {
                const auto i = count.load();

                if (i < (int) times.size())
                {
                    times[(size_t) i] = ms;
                    cpuTimes[(size_t) i] = cpu;
                    count.store (i + 1);
                }

                if (AudioFileManager::getInstance().getCache().getAndClearMissedRead())
                    ++missedReads;
            }
        }

        void releaseDeviceList() override           { inner.releaseDeviceList(); }
        void rebuildDeviceList() override           { inner.rebuildDeviceList(); }
        void clearNodesCreatedFlag() override       { inner.clearNodesCreatedFlag(); }
        void clearNodes() override                  { inner.clearNodes(); }
        void requestGraphRebuild() override         { inner.requestGraphRebuild(); }
        void updateInputDevicesFromEdit() override  { inner.updateInputDevicesFromEdit(); }
        void deviceAboutToStart (double t) override { inner.deviceAboutToStart (t); }

        EditPlaybackContext& inner;
        std::vector<double> times, cpuTimes;
        std::atomic<int> count { 0 }, missedReads { 0 };
        std::atomic<bool> recording { false };
    };

    juce::File getBenchFolder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-playback");
        f.createDirectory();
        return f;
    }

    /** 64 stereo 24-bit files of noise, made once. */
    juce::Array<juce::File> getSourceFiles()
    {
        juce::Array<juce::File> files;
        juce::WavAudioFormat wav;
        juce::Random r (1);

        for (int i = 0; i < numTracks; ++i)
        {
            auto f = getBenchFolder().getChildFile ("source" + juce::String (i) + ".wav");

            if (! f.existsAsFile())
            {
                std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), sampleRate, 2, 24, {}, 0));
                juce::AudioBuffer<float> b (2, (int) (fileSeconds * sampleRate));

                for (int ch = 0; ch < 2; ++ch)
                    for (int s = 0; s < b.getNumSamples(); ++s)
                        b.setSample (ch, s, (r.nextFloat() - 0.5f) * 0.1f);

                w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
            }

            files.add (f);
        }

        return files;
    }

    double percentile (std::vector<double> v, double p)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[(size_t) std::min ((double) v.size() - 1, p * (double) (v.size() - 1))];
    }

    /** The limit: summing 64 ready stereo blocks with the vector add, in milliseconds per block
        (median wall time, median thread CPU time). */
    std::pair<double, double> measurePlainLoopMs()
    {
        juce::OwnedArray<juce::AudioBuffer<float>> blocks;
        juce::Random r (2);

        for (int i = 0; i < numTracks; ++i)
        {
            auto* b = blocks.add (new juce::AudioBuffer<float> (2, blockSize));

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    b->setSample (ch, s, r.nextFloat() - 0.5f);
        }

        juce::AudioBuffer<float> out (2, blockSize);
        BlockTimes times;

        for (int rep = 0; rep < 2000; ++rep)
        {
            const BlockTimer timer;
            out.clear();

            for (auto* b : blocks)
                for (int ch = 0; ch < 2; ++ch)
                    out.addFrom (ch, 0, *b, ch, 0, blockSize);

            times.add (timer);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }

        return { percentile (times.wall, 0.5), percentile (times.cpu, 0.5) };
    }

    /** The effects' limit: the same biquads and detector inline over 64 ready stereo blocks,
        summed, in milliseconds per block (median wall time, median thread CPU time). */
    std::pair<double, double> measureInlineEffectsMs()
    {
        juce::ScopedNoDenormals noDenormals;
        std::vector<fervaline_bench::InlineMixEffectsTrack> tracks (numTracks, fervaline_bench::InlineMixEffectsTrack (sampleRate));
        juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize), out (2, blockSize);
        juce::Random r (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                source.setSample (ch, s, (r.nextFloat() - 0.5f) * 0.1f);

        BlockTimes times;

        for (int rep = 0; rep < 2000; ++rep)
        {
            const BlockTimer timer;
            out.clear();

            for (auto& t : tracks)
            {
                for (int ch = 0; ch < 2; ++ch)
                    work.copyFrom (ch, 0, source, ch, 0, blockSize);

                t.process (work, blockSize);

                for (int ch = 0; ch < 2; ++ch)
                    out.addFrom (ch, 0, work, ch, 0, blockSize);
            }

            times.add (timer);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }

        return { percentile (times.wall, 0.5), percentile (times.cpu, 0.5) };
    }

    /** The bench's files as items of a project of its own, registered while it lives. */
    struct SourceProject
    {
        SourceProject()
        {
            auto file = getBenchFolder().getChildFile ("bench.fervaline");
            file.deleteFile();   // each run lists the files afresh
            project = new Project (file);
            project->createNewProjectId();
            registration = std::make_unique<ScopedTemporaryProject> (*project);

            for (auto& f : getSourceFiles())
                items.add (project->createNewItem (f, "wave", f.getFileNameWithoutExtension(), {}, 5, false));
        }

        Project::Ptr project;
        std::unique_ptr<ScopedTemporaryProject> registration;
        juce::ReferenceCountedArray<ProjectItem> items;
    };

    /** 64 tracks, each with a clip of its own file over the whole file, routed to the output;
        with the effects, an equaliser and a compressor after the clip. */
    juce::String makeEditText (const SourceProject& sources, const juce::String& outputName, bool withEffects)
    {
        juce::String tracks;

        for (int i = 0; i < numTracks; ++i)
        {
            tracks << "<TRACK mediaId=\"1/" << (i + 1) << "\">"
                   << "<CLIP type=\"wave\" name=\"source " << i << "\" start=\"0\" length=\"" << fileSeconds
                   << "\" source=\"" << sources.items[i]->getID().toString() << "\"/>";

            if (withEffects)
                tracks << "<FILTER type=\"4bandEq\" " << fervaline_bench::mixEffectsEqualiserProperties() << "/>"
                       << "<FILTER type=\"compressor\" attack=\"5\"/>";

            tracks << "<OUTPUTDEVICES><DEVICE name=\"" << outputName << "\"/></OUTPUTDEVICES></TRACK>";
        }

        return "<EDIT>" + tracks + "</EDIT>";
    }
}

namespace
{
    struct Figures
    {
        double p50 = 0, p99 = 0, maxMs = 0, cpuP50 = 0, cpuP99 = 0;
        int blocks = 0, overBudget = 0, missed = 0, xruns = 0;
    };

    /** What the blocks of one thread count took, gathered over its slices of playing. */
    struct Measured
    {
        std::vector<double> times, cpuTimes;
        int missed = 0, xruns = 0;

        Figures summarise() const
        {
            Figures f;
            f.blocks = (int) times.size();
            f.p50 = percentile (times, 0.5);
            f.p99 = percentile (times, 0.99);
            f.cpuP50 = percentile (cpuTimes, 0.5);
            f.cpuP99 = percentile (cpuTimes, 0.99);
            f.maxMs = times.empty() ? 0.0 : *std::max_element (times.begin(), times.end());
            f.overBudget = (int) std::count_if (times.begin(), times.end(), [] (double ms) { return ms > budgetMs; });
            f.missed = missed;
            f.xruns = xruns;
            return f;
        }
    };

    double getSecondsPerMeasurement()
    {
        auto text = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_SECONDS", "60");
        return juce::jmax (1.0, text.getDoubleValue());
    }

    /** Plays the Edit with that many mixer threads allowed for the given time, adding what the
        blocks took to `into`. */
    void measure (DeviceManager& dm, juce::AudioIODevice& device, const juce::File& editFile,
                  ProjectItemID editId, int threads, double seconds, Measured& into)
    {
        GlobalFunctions::setSettingValue (SettingKeys::cpu, threads);
        dm.updateNumCPUs();

        auto edit = std::make_unique<Edit> (0, nullptr, 1, editId, editFile);

        {
            EditPlaybackContext context (edit->getViewState());
            TimingContext timing (context);
            timing.times.resize ((size_t) (seconds * sampleRate / blockSize) + 1000);
            timing.cpuTimes.resize (timing.times.size());
            dm.removeContext (&context);
            dm.addContext (&timing);

            context.getPlayHead().play (0.0, fileSeconds, true);
            context.buildAndStart (0.0);
            juce::Thread::sleep (1000);     // the cache maps the files

            const auto xrunsBefore = device.getXRunCount();
            timing.count = 0;
            timing.missedReads = 0;
            timing.recording = true;
            juce::Thread::sleep ((int) (seconds * 1000.0));
            timing.recording = false;
            into.xruns += device.getXRunCount() - xrunsBefore;

            dm.removeContext (&timing);
            context.clearNodes();

            into.times.insert (into.times.end(), timing.times.begin(), timing.times.begin() + timing.count.load());
            into.cpuTimes.insert (into.cpuTimes.end(), timing.cpuTimes.begin(), timing.cpuTimes.begin() + timing.count.load());
            into.missed += timing.missedReads.load();
        }
    }
}

static void playbackCallback (benchmark::State& state)
{
    const bool withEffects = state.range (0) != 0;
    constexpr int threadCounts[] = { 1, 4 };

    auto* dm = DeviceManager::getInstanceWithoutCreating();
    auto* device = dm != nullptr ? dm->getAudioDeviceManager().getCurrentAudioDevice() : nullptr;

    if (device == nullptr || dm->getNumWaveOutputDevices() == 0)
    {
        state.SkipWithError ("the JACK device did not open (jackd missing?)");
        return;
    }

    auto* output = dm->getWaveOutputDevice (0);
    SourceProject sources;

    auto editFile = getBenchFolder().getChildFile ("bench.fervalineedit");
    editFile.replaceWithText (makeEditText (sources, output->getName(), withEffects));
    const ProjectItemID editId (77, sources.project->getProjectId());

    {
        Edit edit (0, nullptr, 1, editId, editFile);
        int numClips = 0, numFilters = 0;

        for (auto* t : collectAudioTracks (edit))
        {
            numClips += t->getClips().size();
            numFilters += t->getPluginList().size();
        }

        if (numClips != numTracks || numFilters != (withEffects ? 2 * numTracks : 0))
        {
            state.SkipWithError ("the Edit did not load its clips and plug-ins");
            return;
        }
    }

    // The thread counts take turns in slices of about 10 s, so that the machine's load, which
    // changes from minute to minute on a shared machine, weighs on both alike.
    const auto seconds = getSecondsPerMeasurement();
    const int numSlices = juce::jmax (1, juce::roundToInt (seconds / 10.0));
    Measured measured[2];

    for (auto _ : state)
        for (int slice = 0; slice < numSlices; ++slice)
            for (int i = 0; i < 2; ++i)
                measure (*dm, *device, editFile, editId, threadCounts[i], seconds / numSlices, measured[i]);

    const Figures figures[2] = { measured[0].summarise(), measured[1].summarise() };

    for (int i = 0; i < 2; ++i)
    {
        const auto& f = figures[i];
        const auto suffix = "_" + std::to_string (threadCounts[i]) + "t";
        state.counters["blocks" + suffix] = f.blocks;
        state.counters["p50_pct_budget" + suffix] = 100.0 * f.p50 / budgetMs;
        state.counters["p99_pct_budget" + suffix] = 100.0 * f.p99 / budgetMs;
        state.counters["max_pct_budget" + suffix] = 100.0 * f.maxMs / budgetMs;
        state.counters["cpu_p50_pct_budget" + suffix] = 100.0 * f.cpuP50 / budgetMs;
        state.counters["cpu_p99_pct_budget" + suffix] = 100.0 * f.cpuP99 / budgetMs;
        state.counters["over_budget" + suffix] = f.overBudget;
        state.counters["xruns" + suffix] = f.xruns;
        state.counters["missed_reads" + suffix] = f.missed;
    }

    state.counters["p50_4t_over_1t"] = figures[0].p50 > 0.0 ? figures[1].p50 / figures[0].p50 : 0.0;

    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const auto plain = measurePlainLoopMs();
    state.counters["p50_1t_over_plain_loop"] = ratio (figures[0].p50, plain.first);

    if (withEffects)
    {
        const auto limit = measureInlineEffectsMs();
        state.counters["p50_1t_over_inline_effects"] = ratio (figures[0].p50, limit.first);
        state.counters["cpu_p50_1t_over_inline_effects"] = ratio (figures[0].cpuP50, limit.second);
    }

    state.SetLabel (juce::String (juce::String (withEffects ? "wave clips + EQ + compressor" : "wave clips")
                                   + ", " + juce::String (seconds, 0) + " s per thread count").toStdString());
}

// Plain tracks, then with the effects; each on 1 and 4 mixer threads.
BENCHMARK (playbackCallback)->Arg (0)->Arg (1)->ArgName ("effects")
    ->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();

    // One server and one device manager for every run: the device opens once.
    fervaline_bench::DummyJackServer server ("fervaline-bench-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
