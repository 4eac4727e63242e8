// A hard-disk recorder's ".prj" of 24 tracks x 500 events (written by the fixtures' python
// script), its 1,200 takes made by sox: the whole import into an Edit (tracks, clips, an item per
// take, until the project is saved) against parsing the file alone (ratio), and the number of
// times the project file is written (inotify). One save per item would write it 1,200 times.

#include "fervaline_BenchFileWrites.h"
#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"

#include "import/HDRProjectFile.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;

namespace
{
    // Takes are counted per track, so the session has 24 x 50 = 1,200 wave files for its 24 x 500
    // = 12,000 events.
    constexpr int numTracks = 24, numEvents = 500, numTakes = 50;

    juce::File scratch()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-recorder");
    }

    /** The session and its takes, made once: one sox take copied under every name. */
    juce::File makeSession()
    {
        auto folder = scratch().getChildFile ("recorder");
        auto prj = folder.getChildFile ("session.prj");

        // An earlier run's session is used again only if the ".prj" is there with exactly 1,200
        // waves beside it; with any other count the folder is emptied and made anew.
        if (prj.existsAsFile() && folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav") == numTracks * numTakes)
            return prj;

        folder.deleteRecursively();
        folder.createDirectory();
        auto script = juce::File (FERVALINE_RECORDER_FIXTURES).getChildFile ("make_prj_fixtures.py");
        auto take = folder.getChildFile ("take.wav");

        auto run = [] (const juce::StringArray& command)
        {
            // True only if the program started, ended within 60 seconds and returned 0.
            juce::ChildProcess p;
            return p.start (command) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
        };

        // The script runs first, and sox is not started if it failed. Either failure returns an
        // empty File, which the benchmark checks for before it times anything.
        if (! run ({ "python3", script.getFullPathName(), "--bench", prj.getFullPathName(), juce::String (numTracks),
                     juce::String (numEvents), juce::String (numTakes) })
            || ! run ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", take.getFullPathName(), "synth", "0.25", "sine", "440" }))
            return {};

        // Numbers start at 1 and are padded with zeros, from "t01-k001.wav" to "t24-k050.wav".
        for (int t = 1; t <= numTracks; ++t)
            for (int k = 1; k <= numTakes; ++k)
                take.copyFileTo (folder.getChildFile ("t" + juce::String (t).paddedLeft ('0', 2)
                                                        + "-k" + juce::String (k).paddedLeft ('0', 3) + ".wav"));

        // The pattern "*.wav" matches the master take too: left here it would make the count
        // 1,201, and the session would be rebuilt on every run.
        take.deleteFile();
        return prj;
    }
}

static void BM_RecorderImportOf24TracksOf500Events (benchmark::State& state)
{
    auto prj = makeSession();

    if (prj == juce::File())
    {
        state.SkipWithError ("python3 or sox could not make the session");
        return;
    }

    // These are overwritten in each iteration, not summed, so the counters show the last import.
    // Only "run" carries on, giving each iteration a project name of its own.
    double importMs = 0.0, parseMs = 0.0;
    int writes = 0, clips = 0, items = 0, tracks = 0, run = 0;

    for (auto _ : state)
    {
        auto project = fervaline_bench::makeListedProject (scratch().getChildFile ("projects"), "Recorder" + juce::String (run++));
        auto editItem = project->createNewEdit();
        // Saved before the write counter exists, so that adding the Edit's item is not counted as
        // a write of the import. The item count taken next leaves that item out in the same way.
        project->save();
        const int itemsBefore = project->getNumItems();

        {
            // The inner scope ends the Edit and the write counter before the project's folder is
            // deleted below.
            auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID(), editItem->getSourceFile());

            // The parse time includes reading the file from disk.
            auto start = juce::Time::getMillisecondCounterHiRes();
            juce::MemoryBlock bytes;
            prj.loadFileAsData (bytes);
            HDRProjectFile parseOnly (prj, bytes, *edit);
            benchmark::DoNotOptimize (parseOnly.parse());
            parseMs = juce::Time::getMillisecondCounterHiRes() - start;

            fervaline_bench::FileWrites counter (project->getFile());
            start = juce::Time::getMillisecondCounterHiRes();

            if (! HDRProjectFile::import (prj, *edit))
            {
                state.SkipWithError ("the session did not import");
                return;
            }

            // The import counts as finished only when the project has no unsaved changes. Messages
            // are dispatched in 1 ms slices until then, so the time and the write count read
            // afterwards include that wait.
            while (project->hasChanged())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            importMs = juce::Time::getMillisecondCounterHiRes() - start;
            writes = counter.count();
            items = project->getNumItems() - itemsBefore;
            clips = 0;
            auto audioTracks = collectAudioTracks (*edit);
            tracks = audioTracks.size();

            for (auto* t : audioTracks)
                clips += t->getClips().size();
        }

        project->getDirectory().deleteRecursively();
        ProjectManager::getInstance()->removeProject (project->getFile());
    }

    state.counters["importMs"] = importMs;
    state.counters["parseMs"] = parseMs;
    state.counters["ratio"] = importMs / juce::jmax (0.001, parseMs);
    state.counters["projectWrites"] = writes;
    state.counters["tracks"] = tracks;
    state.counters["clips"] = clips;
    state.counters["items"] = items;
}

// The time the library prints covers the whole loop body, with project set-up, Edit loading and
// clean-up; "importMs" is the import alone.
BENCHMARK (BM_RecorderImportOf24TracksOf500Events)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
