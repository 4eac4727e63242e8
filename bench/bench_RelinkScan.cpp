// The relink scan over a tree of 100,000 files (100 folders of 1,000) with 200 missing items of a
// project, their files somewhere in the tree: the time until the scan has found them all against
// `find <tree> -name lost0.wav -o -name lost1.wav ...` (ratio), and the message thread's time for
// one update of the results with everything found.

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"

#include "ui/workspace/RelinkLostFilesComponent.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // The lost files come on top of these, so the finished tree holds 100 x 1000 + 200 = 100,200
    // files.
    constexpr int numFolders = 100, filesPerFolder = 1000, numLost = 200;

    juce::File scratch()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-relink");
    }

    juce::String lostName (int i)     { return "lost" + juce::String (i) + ".wav"; }

    /** The tree, made once: empty files, the lost ones spread over the folders. */
    juce::File makeTree()
    {
        auto tree = scratch().getChildFile ("tree");
        // The marker lies beside the tree and is written last. A run that stops halfway leaves no
        // marker, and the next one deletes the partial tree and starts again. It records only that
        // a tree was completed, so delete it by hand after changing the constants above.
        auto done = scratch().getChildFile ("tree.done");

        if (done.existsAsFile())
            return tree;

        tree.deleteRecursively();

        for (int d = 0; d < numFolders; ++d)
        {
            auto folder = tree.getChildFile ("folder" + juce::String (d));
            folder.createDirectory();

            for (int f = 0; f < filesPerFolder; ++f)
                folder.getChildFile ("f" + juce::String (f) + ".wav").create();
        }

        // 37 and 100 share no factor, so 100 successive items visit each folder once and 200 items
        // put two in each: items 0 and 100 go to folder0, items 1 and 101 to folder37.
        for (int i = 0; i < numLost; ++i)
            tree.getChildFile ("folder" + juce::String ((i * 37) % numFolders)).getChildFile (lostName (i)).create();

        done.create();
        return tree;
    }
}

static void BM_RelinkScanOf100000Files (benchmark::State& state)
{
    auto tree = makeTree();
    HeadlessApplicationServices services;
    auto* previous = ApplicationServices::setInstance (&services);

    auto project = fervaline_bench::makeListedProject (scratch().getChildFile ("projects"), "Relink");

    if (project->getNumItems() < numLost)
    {
        auto gone = scratch().getChildFile ("gone");
        gone.createDirectory();

        for (int i = 0; i < numLost; ++i)
        {
            auto f = gone.getChildFile (lostName (i));
            f.create();
            // The file exists while its item is created and is deleted straight after. The item
            // then points at a missing file whose name occurs again in the tree.
            project->createNewItem (f, "wave", f.getFileNameWithoutExtension(), {}, 5, false);
            f.deleteFile();
        }
    }

    double scanMs = 0.0, findMs = 0.0, updateMs = 0.0;
    int found = 0;

    for (auto _ : state)
    {
        RelinkLostFilesComponent dialog (*project);

        // A scan still running after construction has to end before the clock starts, or its time
        // would count towards the search of the tree.
        while (dialog.getScanner().isScanning())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        auto start = juce::Time::getMillisecondCounterHiRes();
        dialog.setDirectoryToSearch (tree);

        while (dialog.getScanner().isScanning())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        scanMs = juce::Time::getMillisecondCounterHiRes() - start;
        found = dialog.getScanner().getFoundFiles().size();

        start = juce::Time::getMillisecondCounterHiRes();
        dialog.updateSearchResults();
        updateMs = juce::Time::getMillisecondCounterHiRes() - start;

        juce::StringArray args { "find", tree.getFullPathName() };

        // "-o" goes between two tests, so the first name gets none: -name lost0.wav -o -name
        // lost1.wav and so on.
        for (int i = 0; i < numLost; ++i)
        {
            if (i > 0)
                args.add ("-o");

            args.add ("-name");
            args.add (lostName (i));
        }

        start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess find;
        find.start (args, juce::ChildProcess::wantStdOut);
        // This reads until the output ends, so findMs covers launching the process, its walk and
        // the reading of its results.
        auto output = find.readAllProcessOutput();
        findMs = juce::Time::getMillisecondCounterHiRes() - start;
        benchmark::DoNotOptimize (output);
    }

    // Each pass overwrites these values, so the counters show the last one. The divisor is at
    // least 1 ms, which keeps the ratio finite.
    state.counters["scanMs"] = scanMs;
    state.counters["findMs"] = findMs;
    state.counters["ratio"] = scanMs / juce::jmax (1.0, findMs);
    state.counters["found"] = found;
    state.counters["updateMs"] = updateMs;

    // The project reference goes before the manager is reset. The earlier services must be back
    // before this function returns, because the installed instance is a local object.
    project = nullptr;
    ProjectManager::resetForTests();
    ApplicationServices::setInstance (previous);
}

BENCHMARK (BM_RelinkScanOf100000Files)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
