/*
 * Builds the same 1000 clips in two forms, as the text of a full Edit and as a clip set in memory,
 * and times the loading of one against the pasting and undoing of the other. clipXml supplies the
 * clip content for both, so the two sides handle like material. The best load time is kept in a
 * variable that both benchmarks share: whichever asks first measures it, and later callers reuse
 * it. Each timed change is followed by settle, so that messages it posted are handled within its
 * time.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include "fervaline_BenchScratchEdit.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

// Pasting 1000 MIDI clips over 50 tracks (the paste, the re-sorts it sets off and undoing it as
// one step) beside opening an Edit file that holds the same 1000 clips, both in this run. The
// figure is the ratio: a paste should cost about what reading the same clips from a file does.
namespace
{
    constexpr int numTracks = 50, clipsPerTrack = 20;

    // The ids count up in hex from 0x100: track 0 gets 1234/100 and track 49 gets 1234/131.
    juce::String emptyTracks()
    {
        juce::String s;

        for (int t = 0; t < numTracks; ++t)
            s << "<TRACK name=\"T" << t << "\" mediaId=\"1234/" << juce::String::toHexString (0x100 + t) << "\"/>";

        return s;
    }

    // Callers place clips of length 1 at starts 0, 2, 4 up to 38, so clips on a track never
    // overlap.
    juce::String clipXml (double start)
    {
        return "<CLIP type=\"midi\" start=\"" + juce::String (start) + "\" length=\"1\"><MIDISEQUENCE>"
               "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\"/></MIDISEQUENCE></CLIP>";
    }

    juce::String fullTracks()
    {
        juce::String s;

        for (int t = 0; t < numTracks; ++t)
        {
            s << "<TRACK name=\"T" << t << "\" mediaId=\"1234/" << juce::String::toHexString (0x100 + t) << "\">";

            for (int c = 0; c < clipsPerTrack; ++c)
                s << clipXml (c * 2.0);

            s << "</TRACK>";
        }

        return s;
    }

    // Each outer CLIP carries the placement (track offset, start, length) and wraps a whole CLIP
    // element with the notes. The offsets run from 0 to 49, one per track of the empty Edit.
    std::unique_ptr<juce::XmlElement> makeClipSet()
    {
        auto set = std::make_unique<juce::XmlElement> ("CLIPSET");

        for (int t = 0; t < numTracks; ++t)
        {
            for (int c = 0; c < clipsPerTrack; ++c)
            {
                auto* child = set->createNewChildElement ("CLIP");
                child->setAttribute ("type", "midi");
                child->setAttribute ("trackOffset", t);
                child->setAttribute ("start", juce::String (c * 2.0, 20));
                child->setAttribute ("length", juce::String (1.0, 20));
                // release hands the parsed element over to child, which deletes it with the rest
                // of the set.
                child->addChildElement (juce::parseXML (clipXml (c * 2.0)).release());
            }
        }

        return set;
    }

    using fervaline_bench::secondsSince;

    // The loop runs for about a millisecond even when nothing is waiting; a load pays this once, a
    // paste with its undo twice.
    void settle()
    {
        // The re-sorts and status updates a change posts belong to its cost.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Below 0 means not measured yet.
    double bestLoadSeconds = -1.0;

    double getBestLoadSeconds()
    {
        if (bestLoadSeconds < 0)
            bestLoadSeconds = fervaline_bench::bestSecondsOf (3, []
            {
                // The Edit lives only inside the lambda, so closing it belongs to each load's time
                // as well.
                fervaline_bench::ScratchEdit scratch ("fervaline_bench_paste_load", "<EDIT>" + fullTracks() + "</EDIT>");
                settle();
            });

        return bestLoadSeconds;
    }
}

static void loadEditWithTheClips (benchmark::State& state)
{
    // Resetting the stored time forces a fresh measurement inside the timed loop. One iteration
    // therefore covers three loads, while load_ms reports the best of them.
    for (auto _ : state)
        bestLoadSeconds = -1.0, benchmark::DoNotOptimize (getBestLoadSeconds());

    state.counters["load_ms"] = getBestLoadSeconds() * 1000.0;
}

BENCHMARK (loadEditWithTheClips)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

static void paste1000ClipsAndUndo (benchmark::State& state)
{
    // Taken before the loop, so that a run of this benchmark alone measures the load outside the
    // paste's time.
    auto load = getBestLoadSeconds();
    fervaline_bench::ScratchEdit scratch ("fervaline_bench_paste", "<EDIT>" + emptyTracks() + "</EDIT>");
    auto& edit = *scratch.edit;
    auto set = makeClipSet();
    auto* firstTrack = collectAudioTracks (edit).getFirst();
    double total = 0;
    int pasted = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        // Starts a transaction of its own for the paste, so that the single undo below takes back
        // all of it and nothing earlier.
        edit.getUndoManager().beginNewTransaction();
        edit.pasteClipSet (edit.getViewState(), *set, firstTrack, false, true, 0, false, false, 0.0);
        settle();

        state.PauseTiming();
        pasted = 0;

        for (auto* t : collectAudioTracks (edit))
            pasted += t->getClips().size();

        state.ResumeTiming();

        edit.getUndoManager().beginNewTransaction();
        // Leaves the tracks empty for the next iteration; otherwise the clips would add up and the
        // count would be 2000 after the second paste.
        edit.getUndoManager().undo();
        settle();
        total += secondsSince (start);
    }

    // Checks the last iteration's count against 50 x 20 = 1000, so that a paste which dropped
    // clips cannot pass as a fast one.
    if (pasted != numTracks * clipsPerTrack)
        state.SkipWithError ("not every clip was pasted");

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["load_ms"] = load * 1000.0;
    // A paste and undo of 0.3 s against a load of 0.2 s gives 1.5.
    state.counters["ratio_to_load"] = load > 0 ? perIteration / load : 0.0;
}

BENCHMARK (paste1000ClipsAndUndo)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
