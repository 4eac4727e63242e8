// The media panel's file operations on a big project. (1) "Search for Unused Files" over a
// project of 20 Edits of 500 clips each and 4,000 audio items (Project::findOrphanedItems, each
// Edit loaded for inspection): the time (limit 2 s, else it needs a progress window). (2) Moving
// 100 source files to the trash (ProjectItem::deleteSourceFile, with its .trashinfo records)
// against trash-put of 100 files of the same size (ratio), both into a scratch XDG_DATA_HOME.

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "misc/FervalineProjectHost.h"

#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/project/fervaline_ProjectHost.h>

using namespace fervaline_engine;

namespace
{
    // 20 Edits of 500 clips give 10,000 references to 4,000 items, so the first 2,000 items are
    // used three times and the rest twice.
    constexpr int numEdits = 20, clipsPerEdit = 500, numAudioItems = 4000, numFilesToTrash = 100;

    // Both benchmarks work in this folder and delete it when they finish, so neither may count on
    // files left by the other.
    juce::File scratchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_mediafileoperations");
    }

    /** The Edits' 10,000 clips name the first 4,000 audio items round-robin; 100 more items
        are never used, so the list never empties and the search loads every Edit. */
    Project::Ptr makeProjectOfEdits()
    {
        auto project = fervaline_bench::makeListedProject (scratchFolder(), "Unused");

        if (project == nullptr)
            return {};

        auto folder = project->getDirectory();
        juce::Array<ProjectItemID> audio;

        // Audio items take the ids 1 to 4100. The last 100 lie beyond numAudioItems, which the
        // modulo below never reaches, so no clip names them.
        for (int i = 0; i < numAudioItems + 100; ++i)
        {
            auto file = folder.getChildFile ("take " + juce::String (i) + ".wav");
            file.replaceWithText ("x");
            audio.add (ProjectItemID (i + 1, project->getProjectId()));
            project->createItemWithID (file.getFileName(), "wave", "take " + juce::String (i), {}, 2, audio.getLast());
        }

        for (int e = 0; e < numEdits; ++e)
        {
            juce::String text ("<EDIT><TRACK>");

            for (int c = 0; c < clipsPerEdit; ++c)
            {
                // Each Edit names 500 consecutive items. Edit 7 ends at index 3999, and Edit 8
                // starts at 8 * 500 = 4000, which wraps to index 0.
                auto id = audio[(e * clipsPerEdit + c) % numAudioItems];
                text << "<CLIP type=\"wave\" name=\"c" << c << "\" start=\"" << c << "\" length=\"1\" source=\"" << id.toString() << "\"/>";
            }

            text << "</TRACK></EDIT>";
            auto file = folder.getChildFile ("edit " + juce::String (e) + ".fervalineedit");
            file.replaceWithText (text);
            // Edit ids start at 5000, clear of the audio ids that end at 4100. Raising the number
            // of audio items by more than the gap allows would need a larger offset only if the
            // 100 spare items grew too.
            project->createItemWithID (file.getFileName(), "edit", "edit " + juce::String (e), {}, 1,
                                       ProjectItemID (numAudioItems + 1000 + e, project->getProjectId()));
        }

        project->save();
        return project;
    }

    // Writes n files of 88,200 zero bytes each. Both sides of the trash comparison use this, so
    // they move files of equal number and size.
    juce::Array<juce::File> makeFiles (const juce::File& folder, int n)
    {
        juce::Array<juce::File> files;
        folder.createDirectory();

        for (int i = 0; i < n; ++i)
        {
            files.add (folder.getChildFile ("take " + juce::String (i) + ".wav"));
            files.getLast().replaceWithData (std::string (44100 * 2, '\0').data(), 44100 * 2);
        }

        return files;
    }
}

static void BM_SearchForUnusedFilesOver20EditsOf500Clips (benchmark::State& state)
{
    FervalineProjectHost host;     // loads the Edits as the program does
    // The host is a local object registered by address, so each way out of this function has to
    // clear the instance before the host is destroyed.
    ProjectHost::setInstance (&host);
    auto project = makeProjectOfEdits();

    if (project == nullptr)
    {
        state.SkipWithError ("no project");
        ProjectHost::setInstance (nullptr);
        return;
    }

    int numFound = 0;

    for (auto _ : state)
        numFound = project->findOrphanedItems().size();

    // The counters come from three further searches, timed apart from the benchmark's own loop.
    // The 2 s limit is only reported, as 1 or 0; exceeding it does not fail the run.
    const auto seconds = fervaline_bench::bestSecondsOf (3, [&] { project->findOrphanedItems(); });
    state.counters["searchMs"] = seconds * 1000.0;
    state.counters["within2s"] = seconds <= 2.0 ? 1 : 0;
    state.counters["unusedFound"] = numFound;      // 100 expected

    // The project leaves the manager's list while its file still exists; only then are the host
    // unregistered and the folder deleted.
    ProjectManager::getInstance()->removeProject (project->getFile());
    ProjectHost::setInstance (nullptr);
    scratchFolder().deleteRecursively();
}

BENCHMARK (BM_SearchForUnusedFilesOver20EditsOf500Clips)->Iterations (3)->Unit (benchmark::kMillisecond);

static void BM_Delete100SourceFilesAgainstTrashPut (benchmark::State& state)
{
    // Set before anything is trashed, because the child trash-put process inherits this
    // environment and so uses the same scratch trash as the program's own code.
    auto dataHome = scratchFolder().getChildFile ("data-home");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    double ownSeconds = 1.0e9, trashPutSeconds = 1.0e9;
    int round = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        // The round number gives each pass a new project and a new folder of plain files, so no
        // pass meets files from an earlier one.
        auto project = fervaline_bench::makeListedProject (scratchFolder(), "Trash " + juce::String (++round));
        juce::ReferenceCountedArray<ProjectItem> items;

        for (auto& f : makeFiles (project->getDirectory().getChildFile ("Audio"), numFilesToTrash))
            items.add (project->createNewItem (f, "wave", f.getFileNameWithoutExtension(), {}, 2, false));

        auto others = makeFiles (scratchFolder().getChildFile ("plain " + juce::String (round)), numFilesToTrash);
        state.ResumeTiming();

        // This clock yields the best round for the ratio. The benchmark's own timer also covers
        // just this deletion, since the set-up and trash-put run while it is paused.
        auto start = juce::Time::getMillisecondCounterHiRes();

        for (auto* item : items)
            item->deleteSourceFile();

        ownSeconds = juce::jmin (ownSeconds, fervaline_bench::secondsSince (start));

        state.PauseTiming();
        // All 100 paths go to a single process, so trash-put pays its start-up once per round, and
        // that cost is part of its time.
        juce::StringArray args { "trash-put" };

        for (auto& f : others)
            args.add (f.getFullPathName());

        start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess trashPut;

        if (trashPut.start (args, 0))
            trashPut.waitForProcessToFinish (60000);

        trashPutSeconds = juce::jmin (trashPutSeconds, fervaline_bench::secondsSince (start));

        // Checked after both clocks have stopped, so looking at the files adds nothing to either
        // time.
        for (auto* item : items)
            if (item->getSourceFile().existsAsFile())
                state.SkipWithError ("a file was not moved");

        ProjectManager::getInstance()->removeProject (project->getFile());
        state.ResumeTiming();
    }

    state.counters["ownMs"] = ownSeconds * 1000.0;
    state.counters["trashPutMs"] = trashPutSeconds * 1000.0;
    // The lower bound keeps the divisor above zero. As an example, 0.05 s against 0.2 s gives
    // 0.25, and a value below 1 means the program was faster.
    state.counters["ratio"] = ownSeconds / juce::jmax (0.0001, trashPutSeconds);
    // Must be read before the scratch folder is deleted, as the trash lies inside it. Records from
    // both sides are counted: three rounds of 100 + 100 files make 600 when each file gets its
    // record.
    state.counters["records"] = DesktopTrash::getHomeTrashFolder().getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles);

    scratchFolder().deleteRecursively();
}

BENCHMARK (BM_Delete100SourceFilesAgainstTrashPut)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Redirects the app data folder before the runner starts, so that the benchmarks do not work
    // on the user's own settings.
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
