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

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bigProject.reset();
    ProjectManager::deleteInstance();
    return 0;
}
