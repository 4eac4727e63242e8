#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include "fervaline_BenchChordFile.h"
#include <benchmark/benchmark.h>

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_ProxyGeneratorJob.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// A stretched proxy of a 5-minute stereo 44.1 kHz 16-bit file played at speed 0.9 and 3 semitones
// up (mode 6), rendered by the clip's proxy job, beside the rubberband program doing the same
// stretch (time ratio 1.111, pitch +3) on the same file in the same run.
// "ratio_to_rubberband": the job's time over the program's as usually called (its faster engine);
// "ratio_to_rubberband_fine": over the program with --fine, the engine mode 6 uses;
// "blocks_off": how far the proxy's length is from the clip's, in 1024-frame blocks.

using namespace fervaline_engine;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int seconds = 300;
    constexpr double speed = 0.9, semitones = 3.0;

    /** The Edit with its clip, its source (a chord with a little noise and a click every half
        second) listed in a project of the bench's own, all in a scratch folder. */
    struct ProxyBench
    {
        ProxyBench()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
            SelectableUpdateTimer::getInstance();
            writeSource();

            project = new Project (folder.getChildFile ("bench.fervaline"));
            project->createNewProjectId();
            registration = std::make_unique<ScopedTemporaryProject> (*project);
            auto item = project->createNewItem (source, "wave", "source", {}, 5, false);

            auto editFile = folder.getChildFile ("bench.fervalineedit");
            editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"long\" start=\"0\" length=\""
                                      + juce::String (seconds / speed, 6) + "\" speed=\"" + juce::String (speed)
                                      + "\" pitchChange=\"" + juce::String (semitones) + "\" elastiqueMode=\"6\" source=\""
                                      + item->getID().toString() + "\"/></TRACK></EDIT>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
            clip = dynamic_cast<WaveAudioClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
        }

        ~ProxyBench()
        {
            edit.reset();
            registration.reset();
            project = nullptr;
            AudioFileManager::getInstance().clearFiles();
            folder.deleteRecursively();
        }

        void writeSource()
        {
            writeChordWithClicks (source, sampleRate, seconds);
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_proxy", {}) };
        juce::File source { folder.getChildFile ("source.wav") };
        Project::Ptr project;
        std::unique_ptr<ScopedTemporaryProject> registration;
        std::unique_ptr<Edit> edit;
        WaveAudioClip* clip = nullptr;
    };

    std::unique_ptr<ProxyBench> bench;
    double rubberbandSeconds[2] = {};

    ProxyBench& getBench()
    {
        if (bench == nullptr)
            bench = std::make_unique<ProxyBench>();

        return *bench;
    }

    using fervaline_bench::secondsSince;
}

// Argument 0: the program as usually called ("rubberband -t 1.111 -p 3", its faster engine);
// 1: with --fine, the engine mode 6 uses.
static void rubberbandProgram (benchmark::State& state)
{
    auto& b = getBench();
    auto fine = state.range (0) != 0;
    auto dest = b.folder.getChildFile ("rubberband.wav");
    juce::StringArray args { "rubberband", "-q" };

    if (fine)
        args.add ("--fine");

    args.addArray ({ "-t", juce::String (1.0 / speed, 6), "-p", juce::String (semitones),
                     b.source.getFullPathName(), dest.getFullPathName() });
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess process;

        if (! process.start (args, 0) || ! process.waitForProcessToFinish (1200000) || process.getExitCode() != 0)
        {
            state.SkipWithError ("rubberband failed");
            return;
        }

        total += secondsSince (start);
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    rubberbandSeconds[fine ? 1 : 0] = perIteration;
    state.counters["s"] = perIteration;
    state.counters["realtimeFactor"] = seconds / perIteration;
}

static void stretchedProxyJob (benchmark::State& state)
{
    auto& b = getBench();
    auto proxy = b.clip->getPlaybackFile();
    auto dest = AudioFile (b.folder.getChildFile ("proxy.wav"));
    ProxyGeneratorJob job (b.clip->getAudioFile(), proxy, *b.clip, true);
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();

        if (! job.renderToFile (dest))
        {
            state.SkipWithError ("the proxy render failed");
            return;
        }

        total += secondsSince (start);
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    auto frames = dest.getLengthInSamples();
    auto clipFrames = b.clip->getLength() * sampleRate;
    state.counters["s"] = perIteration;
    state.counters["realtimeFactor"] = seconds / perIteration;
    state.counters["blocks_off"] = std::abs ((double) frames - clipFrames) / 1024.0;
    state.counters["ratio_to_rubberband_fine"] = rubberbandSeconds[1] > 0.0 ? perIteration / rubberbandSeconds[1] : 0.0;
    state.counters["ratio_to_rubberband"] = rubberbandSeconds[0] > 0.0 ? perIteration / rubberbandSeconds[0] : 0.0;
}

BENCHMARK (rubberbandProgram)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (stretchedProxyJob)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { bench.reset(); });
}
