// The project screen on big projects. (1) The media list over a project of 5,000 items (4,500
// WAV files of random lengths, 500 Edit files): setProject, a re-sort by Size, and one item's
// rename (which rebuilds every row), each against a plain std::stable_sort of the same items by
// the same order (ratio; limit 200 ms per re-sort). (2) The project search over 50 projects of
// 1,000 items: the time to the first and to the last result shown, against Project::searchItems
// called in a loop on the same projects (ratio), and the longest stall of the message thread
// meanwhile (limit 50 ms).

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/MediaListItems.h"
#include "ui/workspace/ProjectListComponent.h"
#include "ui/workspace/SearchComponent.h"

#include <fervaline_engine/project/fervaline_SearchOperation.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Measures how long the message thread was kept busy. JUCE calls timers on that thread, so a
    // callback due after 1 ms comes late by as long as other work holds the thread.
    struct Watchdog  : private juce::Timer
    {
        // Counting starts here, so work done before the first callback is part of the first gap.
        Watchdog()              { last = juce::Time::getMillisecondCounterHiRes(); startTimer (1); }
        ~Watchdog() override    { stopTimer(); }

        double longestGapMs = 0.0;

    private:
        void timerCallback() override
        {
            auto now = juce::Time::getMillisecondCounterHiRes();
            // Callbacks at 10, 11 and 48 ms leave 37 here. A stall is counted only when the next
            // callback arrives, so the loop must keep running after it.
            longestGapMs = juce::jmax (longestGapMs, now - last);
            last = now;
        }

        double last = 0.0;
    };

    // Checks the condition between turns of about 1 ms of the message loop, on this same thread,
    // so the condition may read the components without a lock. One that already holds returns true
    // without a turn; after two minutes the result is false.
    bool pumpUntil (const std::function<bool()>& condition)
    {
        auto end = juce::Time::getMillisecondCounter() + 120000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return true;
    }

    juce::File scratchFolder()
    {
        // Both benchmarks use this one folder and delete it whole before they fill it, so two runs
        // of the program at the same time would destroy each other's files.
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_projectscreen");
    }

    // Writes mono 16-bit silence, two bytes a sample: only the file's size matters to the list's
    // sort.
    bool writeWav (const juce::File& file, int numSamples)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

        if (writer == nullptr)
            return false;

        juce::AudioBuffer<float> silence (1, numSamples);
        silence.clear();
        return writer->writeFromAudioSampleBuffer (silence, 0, numSamples);
    }

    /** A listed project of n items: every tenth an Edit file, the rest WAVs of random lengths;
        the items whose index is a multiple of 100 are called "needle ..." for the search. */
    Project::Ptr makeProject (const juce::String& name, int n)
    {
        auto project = fervaline_bench::makeListedProject (scratchFolder(), name);

        if (project == nullptr)
            return {};

        // Seeded with the item count, so each run gets the same lengths and its times can be
        // compared with those of another run. Projects of equal size get equal files.
        juce::Random random (n);
        auto folder = project->getDirectory();

        for (int i = 0; i < n; ++i)
        {
            // Indices 0, 100, ... 900 give ten needles per 1,000 items. None of them is an Edit,
            // since those have indices ending in 9.
            auto itemName = (i % 100 == 0 ? "needle " : "take ") + juce::String (i);
            juce::File file;
            juce::String type;

            if (i % 10 == 9)
            {
                file = folder.getChildFile ("edit " + juce::String (i) + ".fervalineedit");
                file.replaceWithText ("<EDIT creationTime=\"" + juce::String (1700000000000 + i) + "\"/>");
                type = "edit";
            }
            else
            {
                file = folder.getChildFile ("take " + juce::String (i) + ".wav");
                // Lengths run from 1 to 4,000 samples, so no file is without sound data, and among
                // 4,500 files some sizes must occur twice, which brings the order by name into
                // play.
                writeWav (file, 1 + random.nextInt (4000));
                type = "wave";
            }

            // The IDs count from 1 within the project; the project's own ID is the other half,
            // which keeps item 1 of one project apart from item 1 of another.
            project->createItemWithID (file.getFileName(), type, itemName, {}, type == "edit" ? 1 : 2,
                                       ProjectItemID (i + 1, project->getProjectId()));
        }

        // Saved once after all the items are in, not after each.
        project->save();
        return project;
    }

    // Installs the services before the colour scheme is applied, and puts the previous ones back
    // before its own are destroyed. Benchmarks declare it first so that it outlives their
    // components.
    struct Setting
    {
        Setting()   { previous = ApplicationServices::setInstance (&services); applyColourScheme (ColourScheme()); }
        ~Setting()  { ApplicationServices::setInstance (previous); }

        HeadlessApplicationServices services;
        ApplicationServices* previous = nullptr;
    };
}

//==============================================================================
static void BM_MediaListOnAProjectOf5000Items (benchmark::State& state)
{
    Setting setting;
    // JUCE's FileOutputStream continues at the end of an existing file, so WAVs left from an
    // earlier run would grow and change the sizes sorted here.
    scratchFolder().deleteRecursively();
    auto project = makeProject ("Big", 5000);

    if (project == nullptr || project->getNumItems() != 5000)
    {
        state.SkipWithError ("could not make the project");
        return;
    }

    SelectionManager selection;
    MediaListComponent list (selection);
    list.setBounds (0, 0, 1600, 900);
    list.viewOptionChosen (241);        // the single list: every row in one tree

    // Overwritten in each iteration: the counters report the last one, not a mean.
    double setProjectMs = 0, sortMs = 0, renameMs = 0, plainSortMs = 0;
    auto* nameItem = project->getProjectItemAt (7).get();

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        list.setProject (project);
        setProjectMs = fervaline_bench::secondsSince (start) * 1000.0;

        // A click on the Size header: every folder sorted again (as tableSortOrderChanged does).
        list.getHeader().setSortColumnId (MediaListColumns::size, ! list.getHeader().isSortedForwards());
        // The clock starts after the header has changed, so the counter covers the sorting of the
        // folders alone. The direction is turned round in each iteration.
        start = juce::Time::getMillisecondCounterHiRes();

        for (auto* root : list.getRootItems())
            root->sortAllFolders();

        sortMs = fervaline_bench::secondsSince (start) * 1000.0;

        // A rename: the project's change notice rebuilds every row.
        nameItem->setName ("renamed " + juce::String (juce::Random::getSystemRandom().nextInt()), ProjectItem::keepFileName);
        start = juce::Time::getMillisecondCounterHiRes();
        // Called directly, so that the time is the rebuild's own and holds no wait for a message
        // to be delivered.
        list.selectableObjectChanged (project.get());
        renameMs = fervaline_bench::secondsSince (start) * 1000.0;
    }

    // The peer: the same rows' order by a plain stable sort of (size, name) pairs.
    struct Row { juce::int64 size; juce::String name; };
    std::vector<Row> rows;

    // File sizes and names are read here, outside the clock, so the peer is timed on memory alone.
    for (auto& id : project->getAllItemIDs())
        if (auto item = project->getProjectItemForID (id))
            rows.push_back ({ item->getSourceFile().getSize(), item->getName() });

    plainSortMs = fervaline_bench::bestSecondsOf (5, [&]
    {
        // Each of the five runs sorts a fresh copy; sorting `rows` itself would hand the later
        // runs data already in order. The copying is part of the time.
        auto copy = rows;
        std::stable_sort (copy.begin(), copy.end(), [] (const Row& a, const Row& b)
        {
            // The name decides only between equal sizes, and in natural order: "take 9" comes
            // before "take 10".
            return a.size != b.size ? a.size < b.size : a.name.compareNatural (b.name) < 0;
        });
    }) * 1000.0;

    state.counters["setProjectMs"] = setProjectMs;
    state.counters["sortBySizeMs"] = sortMs;
    state.counters["renameRebuildMs"] = renameMs;
    state.counters["plainStableSortMs"] = plainSortMs;
    // The lower bound keeps a peer time too small to measure from dividing by zero.
    state.counters["sortRatio"] = sortMs / juce::jmax (0.001, plainSortMs);
    // A flag for the reader of the results: 1 within the limit, 0 beyond it. A slow sort does not
    // fail the run.
    state.counters["sortWithin200ms"] = sortMs < 200.0 ? 1 : 0;

    // The list is emptied before its project is removed from the manager.
    list.clear();
    ProjectManager::getInstance()->removeProject (project->getFile());
}

BENCHMARK (BM_MediaListOnAProjectOf5000Items)->Iterations (3)->Unit (benchmark::kMillisecond);

//==============================================================================
static void BM_SearchOver50ProjectsOf1000Items (benchmark::State& state)
{
    Setting setting;
    scratchFolder().deleteRecursively();
    juce::Array<Project::Ptr> projects;

    for (int i = 0; i < 50; ++i)
        if (auto p = makeProject ("P" + juce::String (i), 1000))
            projects.add (p);

    if (projects.size() != 50)
    {
        state.SkipWithError ("could not make the projects");
        return;
    }

    SelectionManager selection;
    MediaListComponent media (selection);
    ProjectListComponent list (selection, media);
    media.setBounds (0, 0, 1600, 900);
    media.viewOptionChosen (241);
    // Ten needles in each of the 50 projects: 500 rows.
    const int expected = 50 * 10;

    double firstMs = 0, lastMs = 0, stallMs = 0, loopMs = 0;

    for (auto _ : state)
    {
        // Made anew for each search, and before the search is started, so a stall inside the
        // search call itself counts too.
        Watchdog watchdog;
        double first = 0;
        auto start = juce::Time::getMillisecondCounterHiRes();
        list.getSearchComponent().search ("needle");

        pumpUntil ([&]
        {
            auto shown = media.getTotalItemCount();

            // Zero stands for "nothing seen yet", so the time is taken once. It is as fine as one
            // turn of the message loop.
            if (shown > 0 && first == 0)
                first = fervaline_bench::secondsSince (start) * 1000.0;

            // Both are asked for: the rows can be complete while the search is still running, and
            // a search can end before its last rows are shown.
            return shown >= expected && ! list.getSearchComponent().isSearching();
        });

        lastMs = fervaline_bench::secondsSince (start) * 1000.0;
        firstMs = first;
        stallMs = watchdog.longestGapMs;
    }

    // The peer searches the projects one after another on this thread and shows nothing, so the
    // ratio is the cost of spreading the search out and filling the list.
    loopMs = fervaline_bench::bestSecondsOf (3, [&]
    {
        auto operation = createSearchOperation ("needle");
        juce::Array<ProjectItemID> results;

        for (auto& p : projects)
            p->searchItems (results, *operation);
    }) * 1000.0;

    state.counters["firstResultMs"] = firstMs;
    state.counters["lastResultMs"] = lastMs;
    state.counters["searchItemsLoopMs"] = loopMs;
    state.counters["lastResultRatio"] = lastMs / juce::jmax (0.001, loopMs);
    state.counters["longestStallMs"] = stallMs;
    state.counters["stallWithin50ms"] = stallMs < 50.0 ? 1 : 0;

    media.clear();

    for (auto& p : projects)
        ProjectManager::getInstance()->removeProject (p->getFile());
}

BENCHMARK (BM_SearchOver50ProjectsOf1000Items)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
