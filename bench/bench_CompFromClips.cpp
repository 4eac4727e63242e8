/*
 * Times two ways of turning the same four sine files into 63 s of audio each and reports one
 * against the other. A fixture made on first use writes the takes, a project that lists them and
 * an Edit file with overlapping clips, and both benchmarks share it. soxTrimPerClip leaves its
 * time in soxSeconds, by which compFromFourClips divides its own, so the order of the two
 * BENCHMARK lines matters. main hands over a lambda that destroys the fixture, whose destructor
 * still calls the project and audio file managers.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>

#include "ui/edit/trackitems/AudioCompFromClips.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

// A comp of four clips of 60 s (stereo, 48 kHz, 24 bits, one per track, each starting 1 s after
// the one before, so the union is 63 s) made by createAudioCompFromClips: four renders of the
// union through the Renderer and the new comp clip. Beside it sox reads each clip's file and
// writes the same 63 s ("sox in.wav out.wav trim 0 63", padded as the render is), in the same
// run. "ratio_to_sox": the comp's time over sox's. The whole comp runs on the message thread,
// so its time is also the time the message thread is blocked ("blocked_s").

using namespace fervaline_engine;

namespace
{
    constexpr int numClips = 4, clipSeconds = 60;
    // The last clip starts at numClips - 1 = 3 s and lasts 60 s, so the union ends at 3 + 60 = 63
    // s. This holds only while clip i starts at i seconds, as the constructor writes it.
    constexpr double unionSeconds = clipSeconds + numClips - 1;

    // Succeeds only if the process starts, ends within 600000 ms and exits with 0. Stream flags of
    // 0 capture no output, so sox can't block on a pipe that nobody reads.
    bool run (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (600000) && p.getExitCode() == 0;
    }

    struct CompFromClipsBench
    {
        CompFromClipsBench()
        {
            // The services go in before the project manager is asked for, and the pointer returned
            // is kept for the destructor to put back.
            previousServices = ApplicationServices::setInstance (&services);
            folder.createDirectory();
            auto projectFile = folder.getChildFile ("Bench.fervaline");
            {
                // The project is saved and this reference dropped before the manager is given the
                // same file.
                Project::Ptr p = new Project (projectFile);
                p->createNewProjectId();
                p->setProjectProperty ("name", "Bench");
                p->save();
            }
            auto* pm = ProjectManager::getInstance();
            project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());

            juce::String tracks;

            for (int i = 0; i < numClips; ++i)
            {
                auto f = folder.getChildFile ("take" + juce::String (i) + ".wav");
                run ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", f.getFullPathName(),
                       "synth", juce::String (clipSeconds), "sine", juce::String (220 * (i + 1)), "vol", "0.5" });
                files.add (f);
                auto item = project->createNewItem (f, "wave", "take" + juce::String (i), {}, 5, false);
                // Each clip has a track to itself, since the clips overlap in time. For i = 2 the
                // track is 1234/3 and the clip 1234/102, running from 2 s to 62 s. Track numbers 1
                // to 4 stay clear of clip numbers 100 to 103.
                tracks << "<TRACK mediaId=\"1234/" << (i + 1) << "\" name=\"t" << i << "\"><CLIP type=\"wave\" name=\"c" << i
                       << "\" start=\"" << i << "\" length=\"" << clipSeconds << "\" source=\"" << item->getID().toString()
                       << "\" mediaId=\"1234/" << (100 + i) << "\"/></TRACK>";
            }

            editFile = folder.getChildFile ("bench.fervalineedit");
            editFile.replaceWithText ("<EDIT>" + tracks + "</EDIT>");
        }

        ~CompFromClipsBench()
        {
            // The path is read while the project is still held, because removeProject needs it
            // afterwards. The audio file manager is cleared before the folder goes, and the
            // previous services return while the services member still exists.
            const auto projectFile = project->getFile();
            project = nullptr;
            ProjectManager::getInstance()->removeProject (projectFile);
            AudioFileManager::getInstance().clearFiles();
            ApplicationServices::setInstance (previousServices);
            folder.deleteRecursively();
        }

        /** One comp from a freshly opened Edit; its wall time in seconds, or a negative value. */
        double makeComp()
        {
            // A new Edit for each call keeps the comp clip of one iteration out of the next.
            // Opening it and gathering the clips happen before the clock starts, so they count in
            // the benchmark's own time but not in the seconds returned.
            auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
            GlobalFunctions::setSettingValue (SettingKeys::lastEditRender, edit->getProjectItemID().toString());
            juce::Array<Selectable*> clips;

            for (auto* t : collectAllTracks (*edit))
                if (auto* audioTrack = dynamic_cast<AudioTrack*> (t))
                    for (auto* c : audioTrack->getClips())
                        clips.add (c);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto comp = createAudioCompFromClips (false, clips, edit->getViewState());
            const auto seconds = fervaline_bench::secondsSince (start);
            return comp != nullptr ? seconds : -1.0;
        }

        HeadlessApplicationServices services;
        ApplicationServices* previousServices = nullptr;
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_compclips", {}) };
        juce::File editFile;
        Project::Ptr project;
        juce::Array<juce::File> files;
    };

    std::unique_ptr<CompFromClipsBench> bench;
    double soxSeconds = 0.0;

    // Builds the fixture on the first call, which both benchmarks make before their timed loops,
    // so writing the takes is in neither figure.
    CompFromClipsBench& getBench()
    {
        if (bench == nullptr)
            bench = std::make_unique<CompFromClipsBench>();

        return *bench;
    }
}

static void soxTrimPerClip (benchmark::State& state)
{
    auto& b = getBench();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < numClips; ++i)
        {
            auto out = b.folder.getChildFile ("sox" + juce::String (i) + ".wav");

            // Clip i gets i seconds of silence before it and 3 - i after it: for i = 1 that is 1 +
            // 60 + 2 = 63 s.
            if (! run ({ "sox", b.files[i].getFullPathName(), out.getFullPathName(), "pad", juce::String (i),
                         juce::String (numClips - 1 - i), "trim", "0", juce::String (unionSeconds) }))
            {
                state.SkipWithError ("sox failed");
                return;
            }
        }

        // Covers all four files, with the start of a sox process for each. Every iteration
        // overwrites the one before, so the counter shows the last.
        soxSeconds = fervaline_bench::secondsSince (start);
    }

    state.counters["s"] = soxSeconds;
}

static void compFromFourClips (benchmark::State& state)
{
    auto& b = getBench();
    double seconds = 0.0;

    for (auto _ : state)
    {
        seconds = b.makeComp();

        if (seconds < 0.0)
        {
            state.SkipWithError ("no comp clip was made");
            return;
        }
    }

    state.counters["blocked_s"] = seconds;

    // soxSeconds is still 0 if the sox benchmark was filtered out or failed at once, and the ratio
    // is then left out. A comp of 3 s against 2 s for sox gives 1.5.
    if (soxSeconds > 0.0)
        state.counters["ratio_to_sox"] = seconds / soxSeconds;
}

BENCHMARK (soxTrimPerClip)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (compFromFourClips)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { bench = nullptr; });
}
