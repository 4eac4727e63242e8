// The CPU usage window's once-a-second refresh with 2,000 listed plug-ins on 200 tracks, plain
// and grouped by track: one `update` (rows read again, sorted, the table refreshed), beside a
// plain loop that reads the same 2,000 CPU figures into a vector in the same run.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/edit/CpuUsageViewer.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    constexpr int projectNumber = 0x1234, numTracks = 200, pluginsPerTrack = 10;

    // Writes an Edit of 200 tracks with 10 plug-ins each to a scratch folder, opens it without
    // playback and gives its filters made-up CPU loads, so the window has figures to show though
    // no audio runs.
    struct PluginEdit
    {
        PluginEdit()
        {
            fervaline_bench::useScratchAppDataFolder();
            folder.createDirectory();
            juce::XmlElement root ("EDIT");
            const char* types[] = { "reverb", "delay", "chorus", "compressor", "4bandEq" };
            int item = 1000;

            for (int t = 0; t < numTracks; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (100 + t, projectNumber).toString());
                track->setAttribute ("name", "Track " + juce::String (t + 1));

                for (int p = 0; p < pluginsPerTrack; ++p)
                {
                    // The ten plug-ins go through the five types twice. Their item numbers run on
                    // across tracks from 1000 to 2999, clear of the tracks' 100 to 299: plug-in 4
                    // of track 3 gets 1034.
                    auto* f = track->createNewChildElement ("FILTER");
                    f->setAttribute ("type", types[p % 5]);
                    f->setAttribute ("id", ProjectItemID (item++, projectNumber).toString());
                }

                track->createNewChildElement ("FILTER")->setAttribute ("type", "volume");
                track->createNewChildElement ("FILTER")->setAttribute ("type", "level");
            }

            root.writeTo (file);
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);

            // The fixed seed gives the same loads, and so the same sorting work, on each run.
            // Every load is from 0 up to but not including 0.01 ms.
            juce::Random r (7);

            for (auto* f : edit->getAllFilters (false))
            {
                f->cpuScalePerMs = 1.0;
                f->averageProcessMs = r.nextDouble() * 0.01;
                filters.add (f);
            }
        }

        ~PluginEdit()
        {
            // These counted references are dropped first, so that they don't keep filters alive
            // after their Edit has gone.
            filters.clear();
            edit = nullptr;
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_cpu", {}) };
        // Built from folder, so it must stay declared after it.
        juce::File file { folder.getChildFile ("Cpu.fervalineedit") };
        std::unique_ptr<Edit> edit;
        juce::ReferenceCountedArray<AudioFilter> filters;
    };
}

static void BM_CpuUsageRefreshOf2000Plugins (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    // Declared before the viewer, which is given a reference to the Edit, so that the viewer is
    // destroyed first.
    PluginEdit e;
    CpuUsageViewer viewer (*e.edit);
    viewer.setBounds (0, 0, 800, 600);

    if (state.range (0) != 0)
        viewer.getGroupByTrackButton().triggerClick();

    // triggerClick only posts the click. The message loop has to run for the grouping to change
    // before anything is timed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    viewer.getTable().selectRow (5);

    double updateMs = 0.0;

    // The time the benchmark itself prints covers the whole bestSecondsOf call; update_ms is the
    // figure that call returns, in milliseconds.
    for (auto _ : state)
        updateMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&] { viewer.update(); });

    std::vector<double> figures;
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        // clear keeps the vector's capacity, so after the first pass the loop reads and stores
        // without allocating.
        figures.clear();

        for (auto* f : e.filters)
            figures.push_back (f->getCpuUsage());

        // Keeps the compiler from dropping a loop whose results are not otherwise used.
        benchmark::DoNotOptimize (figures.data());
    });

    state.counters["update_ms"] = updateMs;
    state.counters["plain_loop_ms"] = plainMs;
    // The floor keeps a plain loop too short to measure from causing a division by zero. An update
    // of 2 ms against a loop of 0.01 ms gives 200.
    state.counters["update_per_plain_loop"] = updateMs / juce::jmax (1.0e-6, plainMs);
    state.counters["listed_plugins"] = (double) viewer.getModel().getPluginRows().size() - 1;
    state.counters["rows"] = viewer.getModel().getCurrentRows().size();
}

// Argument 0 is the plain list and 1 the list grouped by track. Each run builds its own Edit and
// viewer, so the grouping doesn't carry over.
BENCHMARK (BM_CpuUsageRefreshOf2000Plugins)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
