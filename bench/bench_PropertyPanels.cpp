// The properties pane on big selections. (1) Rebuilding the pane (class lookup, the track
// panel's rows, each row listening to every selected track, every row's first read) with 2,000
// selected tracks, against the same rebuild with one (goal under 100 ms). (2) The tracks of a
// 5,000-object selection, each once, in order (getSelectedObjectsOfType), against a plain copy
// of the same array (goal under 1 ms).

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    struct Pane
    {
        Pane()
        {
            juce::String xml ("<EDIT>");

            for (int i = 0; i < 5000; ++i)
                xml << "<TRACK name=\"T" << i << "\" mediaId=\"1234/" << juce::String::toHexString (i + 16) << "\"/>";

            scratch = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_propertypanels", xml + "</EDIT>");
            applyColourScheme (ColourScheme());
            registerPropertyPanelClasses (registrations);
            manager.setEditViewState (&scratch->edit->getViewState(), scratch->edit.get());
            holder = std::make_unique<DetailComponentHolder> (manager);
            holder->setBounds (0, 0, 1000, 200);

            for (auto* t : collectAllTracks (*scratch->edit))
                if (dynamic_cast<AudioTrack*> (t) != nullptr)
                    tracks.add (t);
        }

        ~Pane()
        {
            holder = nullptr;
            manager.deselectAll();
        }

        SelectableList firstTracks (int n) const
        {
            SelectableList list;

            for (int i = 0; i < n; ++i)
                list.add (tracks[i]);

            return list;
        }

        SelectableClass::Registrations registrations;
        std::unique_ptr<fervaline_bench::ScratchEdit> scratch;
        SelectionManager manager;
        std::unique_ptr<DetailComponentHolder> holder;
        SelectableList tracks;
    };

    std::unique_ptr<Pane> pane;

    Pane& getPane()
    {
        if (pane == nullptr)
            pane = std::make_unique<Pane>();

        return *pane;
    }

    double rebuildSeconds (int numSelected)
    {
        auto& p = getPane();
        p.manager.selectItems (p.firstTracks (numSelected));

        return fervaline_bench::bestSecondsOf (5, [&] { p.holder->refreshFromSelection(); });
    }
}

static void paneRebuild (benchmark::State& state)
{
    const auto numSelected = (int) state.range (0);
    double seconds = 0;

    for (auto _ : state)
        seconds = rebuildSeconds (numSelected);

    const auto one = rebuildSeconds (1);
    state.counters["rebuild_ms"] = seconds * 1000.0;
    state.counters["one_track_ms"] = one * 1000.0;
    state.counters["ratio_to_one"] = one > 0 ? seconds / one : 0.0;
    state.counters["within_100ms"] = seconds <= 0.1 ? 1.0 : 0.0;
}

BENCHMARK (paneRebuild)->Arg (2000)->Iterations (1)->Unit (benchmark::kMillisecond);

static void selectedObjectsOfType (benchmark::State& state)
{
    auto& p = getPane();
    SelectableList selection;

    for (auto* t : p.tracks)
        selection.add (t);

    selection.add (p.scratch->edit.get());     // not a track: left out

    double typed = 0, copied = 0;

    for (auto _ : state)
    {
        // A hundred calls a run: one copy is too short for the clock.
        typed = fervaline_bench::bestSecondsOf (5, [&] { for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize (getSelectedTracks (selection)); }) / 100.0;
        copied = fervaline_bench::bestSecondsOf (5, [&] { for (int i = 0; i < 100; ++i) { SelectableList copy (selection); benchmark::DoNotOptimize (copy); } }) / 100.0;
    }

    state.counters["objects"] = (double) selection.size();
    state.counters["typed_ms"] = typed * 1000.0;
    state.counters["copy_ms"] = copied * 1000.0;
    state.counters["ratio_to_copy"] = copied > 0 ? typed / copied : 0.0;
    state.counters["within_1ms"] = typed <= 0.001 ? 1.0 : 0.0;
}

BENCHMARK (selectedObjectsOfType)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { pane = nullptr; });
}
