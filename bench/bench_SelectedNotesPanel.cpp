// The selected notes panel over many notes. (1) One velocity drag step (the row's setter: undo the
// step before, write every note) over 10,000 and over 100 selected notes: median and 95th
// percentile, beside the same writes through the model alone; the limit is 16 ms (a frame) at
// 10,000. (2) A 1/16-beat quantise of the same
// selections (the menu's apply; the notes are put back by an undo that is not timed): the limit
// is 200 ms at 10,000. (3) "Select all notes with the same start time" with half the notes
// selected, at 1,000, 4,000 and 16,000 notes: Google Benchmark fits the growth (BigO) and the
// counter per_nlogn should stay flat.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectedMidiEventsSelectableClass.h"
#include "ui/propertypanels/SelectedNoteTools.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <algorithm>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    juce::String makeEditXml (int numNotes)
    {
        juce::String text;
        const double beats = numNotes / 4.0;
        text << "<EDIT><TRACK name=\"Midi\"><CLIP type=\"midi\" name=\"M\" start=\"0\" length=\"" << beats / 2.0
             << "\" mediaId=\"1234/901\"><MIDISEQUENCE>";
        juce::Random r (7);

        // Starts off the grid, and some pairs within a tick of each other.
        for (int i = 0; i < numNotes; ++i)
            text << "<NOTE p=\"" << (24 + r.nextInt (80)) << "\" b=\"" << (i / 4.0 + r.nextInt (20) * 0.0001)
                 << "\" l=\"0.2\" v=\"" << (20 + r.nextInt (90)) << "\" c=\"0\"/>";

        return text + "</MIDISEQUENCE></CLIP></TRACK></EDIT>";
    }

    struct Figures { double median = 0.0, p95 = 0.0; };

    Figures timeRuns (int runs, const std::function<void()>& work, const std::function<void()>& after = {})
    {
        std::vector<double> ms;

        for (int i = 0; i < runs; ++i)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            work();
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);

            if (after)
                after();
        }

        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms[(ms.size() * 95) / 100] };
    }

    /** A clip of n notes whose notes (all, or every other one) a selection manager holds. */
    struct Notes
    {
        Notes (int n, bool everyOther = false)  : scratch ("fervaline_bench_notespanel", makeEditXml (n))
        {
            SelectableUpdateTimer::getInstance();
            registerPropertyPanelClasses (registrations);
            for (auto* t : scratch.edit->getClipTracks())
                for (auto* c : t->getClips())
                    if (clip == nullptr)
                        clip = dynamic_cast<MidiClip*> (c);

            events = std::make_unique<SelectedMidiEvents> (*clip, host);

            juce::Array<MidiNote*> notes;
            const auto& all = clip->getCurrentTakeList().getNotes();

            for (int i = 0; i < all.size(); i += everyOther ? 2 : 1)
                notes.add (all.getUnchecked (i));

            events->setSelectedNotes (managerRef, notes, false);
            panel = dynamic_cast<SelectedMidiEventsSelectableClass*> (SelectableClass::findClassFor (events.get()));
        }

        ~Notes()    { events.reset(); }

        void set (const char* id, const juce::var& value)
        {
            panel->setProperty ({ { events.get() }, id, value, { scratch.edit.get(), &scratch.edit->getViewState() } });
        }

        fervaline_bench::ScratchEdit scratch;
        SelectableClass::Registrations registrations;
        SelectionManager manager;
        SelectionManagerMidiHost host;
        SelectionManagerMidiHost::ManagerRef managerRef { manager };
        MidiClip* clip = nullptr;
        std::unique_ptr<SelectedMidiEvents> events;
        SelectedMidiEventsSelectableClass* panel = nullptr;
    };
}

static void BM_VelocityDragStep (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    Notes notes (n);
    notes.panel->getProperty ({ { notes.events.get() }, "Velocity", { notes.scratch.edit.get(), nullptr } });   // takes the reference
    int step = 0;

    // The peer: the same writes through the model alone (undo the step before, set each note).
    auto& um = notes.scratch.edit->getUndoManager();
    const auto selected = notes.events->getSelectedNotes();
    Figures f, plain;

    for (auto _ : state)
    {
        f = timeRuns (60, [&] { notes.set ("Velocity", juce::String (40 + (step++ % 40))); });
        um.beginNewTransaction();
        plain = timeRuns (60, [&]
        {
            um.undoCurrentTransactionOnly();
            const auto v = 40 + (step++ % 40);

            for (int i = selected.size(); --i >= 0;)
                selected.getUnchecked (i)->setVelocity (v, &um);
        });
    }

    state.counters["notes"] = n;
    state.counters["p50_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["plain_p50_ms"] = plain.median;
    state.counters["p50_per_plain"] = f.median / juce::jmax (1.0e-6, plain.median);
    state.counters["limit_ms"] = 16.0;
}

static void BM_QuantiseToASixteenth (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    Notes notes (n);
    auto& um = notes.scratch.edit->getUndoManager();
    Figures f;

    for (auto _ : state)
        f = timeRuns (10,
                      [&] { um.beginNewTransaction(); SelectedNoteTools::applyQuantiseChoice (104, SelectedNotesSnapshot::take (notes.events.get())); },
                      [&] { um.undo(); });

    state.counters["notes"] = n;
    state.counters["p50_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["limit_ms"] = 200.0;
}

static void BM_SelectBySameStart (benchmark::State& state)
{
    const auto n = (int) state.range (0);
    Notes notes (n, true);
    const auto selected = notes.events->getSelectedNotes();
    const auto& all = notes.clip->getCurrentTakeList().getNotes();
    double ms = 0.0;
    int found = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        found = SelectedNoteTools::findRelatedNotes (2, selected, all).size();
        ms = juce::Time::getMillisecondCounterHiRes() - start;
    }

    state.SetComplexityN (n);
    state.counters["notes"] = n;
    state.counters["added"] = found;
    state.counters["per_nlogn_ns"] = ms * 1.0e6 / (n * std::log2 ((double) n));
}

BENCHMARK (BM_VelocityDragStep)->Arg (100)->Arg (10000)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_QuantiseToASixteenth)->Arg (100)->Arg (10000)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SelectBySameStart)->Arg (1000)->Arg (4000)->Arg (16000)->Iterations (5)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oNLogN);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
