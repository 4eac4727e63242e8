#include <benchmark/benchmark.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/project/fervaline_SearchOperation.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numItems = 19999;

    /** One project of 19,999 items with names made of a few common words, saved once in a
        scratch folder (never under the user's own folders). */
    struct BigProject
    {
        BigProject()
        {
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
            folder.createDirectory();

            Project::Ptr p = new Project (file);
            p->createNewProjectId();
            ScopedTemporaryProject registration (*p);
            const char* words[] = { "Drum", "loop", "Bass", "fill", "Vocal", "take", "Pad", "Lead", "Kick", "Snare",
                                    "Hat", "Guitar", "Piano", "Strings", "Brass", "Synth", "Chorus", "Verse", "Intro", "Outro" };
            juce::Random r (1234);

            for (int i = 1; i <= numItems; ++i)
            {
                auto name = juce::String (words[r.nextInt (20)]) + " " + words[r.nextInt (20)] + " " + juce::String (i);
                p->createItemWithID ("Audio/" + name + ".wav", "wave", name, "Take of " + juce::String (words[r.nextInt (20)]),
                                     5, ProjectItemID (i, p->getProjectId()));
            }

            p->save();
        }

        ~BigProject()   { folder.deleteRecursively(); }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_projects", {}) };
        juce::File file { folder.getChildFile ("Big.fervaline") };
    };

    std::unique_ptr<BigProject> bigProject;

    BigProject& getBigProject()
    {
        if (bigProject == nullptr)
            bigProject = std::make_unique<BigProject>();

        return *bigProject;
    }
}

// Header, properties and index only; records stay on disk.
static void openProject (benchmark::State& state)
{
    auto& big = getBigProject();

    for (auto _ : state)
    {
        Project::Ptr p = new Project (big.file);
        benchmark::DoNotOptimize (p->getNumItems());
    }
}

BENCHMARK (openProject)->Unit (benchmark::kMillisecond);

// Opening and reading every item record.
static void openProjectAndLoadAllItems (benchmark::State& state)
{
    auto& big = getBigProject();

    for (auto _ : state)
    {
        Project::Ptr p = new Project (big.file);
        benchmark::DoNotOptimize (p->loadAllProjectItems());
    }
}

BENCHMARK (openProjectAndLoadAllItems)->Unit (benchmark::kMillisecond);

// A full rewrite: records, index, search index, temporary file and rename.
static void saveProject (benchmark::State& state)
{
    auto& big = getBigProject();
    Project::Ptr p = new Project (big.file);
    ScopedTemporaryProject registration (*p);
    p->loadAllProjectItems();

    for (auto _ : state)
    {
        p->markChanged();
        benchmark::DoNotOptimize (p->save());
    }

    state.counters["bytes"] = (double) big.file.getSize();
}

BENCHMARK (saveProject)->Unit (benchmark::kMillisecond);

// Reading the search index back from the file and evaluating a parsed search over it.
static void searchProject (benchmark::State& state)
{
    auto& big = getBigProject();
    Project::Ptr p = new Project (big.file);
    ScopedTemporaryProject registration (*p);
    const char* texts[] = { "drum", "drum + loop", "bass -fill", "vocal take piano" };
    auto op = createSearchOperation (texts[state.range (0)]);
    size_t found = 0;

    for (auto _ : state)
    {
        juce::Array<ProjectItemID> results;
        p->searchItems (results, *op);
        found = (size_t) results.size();
    }

    state.counters["matches"] = (double) found;
    state.SetLabel (texts[state.range (0)]);
}

BENCHMARK (searchProject)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

//==============================================================================
namespace
{
    /** Files to import, made once (empty: an import reads no audio from them), inside the folder
        of the projects that import them. */
    struct ImportFiles
    {
        ImportFiles()
        {
            audio.createDirectory();

            for (int i = 0; i < maxFiles; ++i)
            {
                auto f = audio.getChildFile ("Take " + juce::String (i) + ".wav");
                f.create();
                files.add (f);
            }
        }

        ~ImportFiles()  { folder.deleteRecursively(); }

        static constexpr int maxFiles = 20000;
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_imports", {}) };
        juce::File audio { folder.getChildFile ("Audio") };
        juce::Array<juce::File> files;
    };

    std::unique_ptr<ImportFiles> importFiles;

    ImportFiles& getImportFiles()
    {
        if (importFiles == nullptr)
            importFiles = std::make_unique<ImportFiles>();

        return *importFiles;
    }

    /** A new project in the import folder, holding the first `n` files (imported untimed). */
    Project::Ptr makeProjectWith (int n, bool atTop = false)
    {
        auto& imports = getImportFiles();
        Project::Ptr p = new Project (imports.folder.getNonexistentChildFile ("Import", ".fervaline"));
        p->createNewProjectId();

        {
            ScopedTemporaryProject registration (*p);

            for (int i = 0; i < n; ++i)
                p->createNewItem (imports.files[i], "wave", imports.files[i].getFileNameWithoutExtension(), {}, 5, atTop);
        }

        return p;
    }

    /** The project is dropped without writing it (its save is not the import's). */
    void dropUnsaved (Project::Ptr& p)
    {
        auto f = p->getFile();
        p = nullptr;
        f.deleteFile();
    }
}

// Importing files one by one, each looked up first by the project (is it there already?):
// the time per import stays flat from 200 to 20,000 items when lookups are constant.
static void importFilesOneByOne (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    const bool atTop = state.range (1) != 0;
    auto& imports = getImportFiles();
    double seconds = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        Project::Ptr p = new Project (imports.folder.getNonexistentChildFile ("Import", ".fervaline"));
        p->createNewProjectId();
        ScopedTemporaryProject registration (*p);
        state.ResumeTiming();

        auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < n; ++i)
            p->createNewItem (imports.files[i], "wave", imports.files[i].getFileNameWithoutExtension(), {}, 5, atTop);

        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        state.PauseTiming();
        dropUnsaved (p);
        state.ResumeTiming();
    }

    auto perIteration = seconds / (double) state.iterations();
    state.counters["total_ms"] = perIteration * 1000.0;
    state.counters["us_per_import"] = perIteration * 1.0e6 / n;
    state.SetLabel (atTop ? "at the top" : "at the end");
}

BENCHMARK (importFilesOneByOne)->ArgsProduct ({ { 200, 2000, 20000 }, { 0, 1 } })->Unit (benchmark::kMillisecond)->Iterations (1);

// Lookups by id and by file in projects of 200, 2,000 and 20,000 items: the time per lookup
// stays flat when they are constant.
static void lookUpItems (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    const bool byFile = state.range (1) != 0;
    auto& imports = getImportFiles();
    auto p = makeProjectWith (n);
    ScopedTemporaryProject registration (*p);
    auto ids = p->getAllItemIDs();
    juce::Random r (99);
    constexpr int lookupsPerIteration = 2000;
    int found = 0;
    double seconds = 0.0;

    p->getProjectItemForFile (imports.files[0]);    // the first look-up by file reads every item

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < lookupsPerIteration; ++i)
        {
            auto k = r.nextInt (ids.size());
            auto item = byFile ? p->getProjectItemForFile (imports.files[k]) : p->getProjectItemForID (ids[k]);
            found += item != nullptr ? 1 : 0;
        }

        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    const auto numLookups = (double) state.iterations() * lookupsPerIteration;
    state.counters["ns_per_lookup"] = seconds * 1.0e9 / numLookups;
    state.counters["all_found"] = found == (int) numLookups ? 1 : 0;
    state.SetLabel (byFile ? "by file" : "by id");
    dropUnsaved (p);
}

BENCHMARK (lookUpItems)->ArgsProduct ({ { 200, 2000, 20000 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bigProject.reset();
    importFiles.reset();
    ProjectManager::deleteInstance();
    return 0;
}
