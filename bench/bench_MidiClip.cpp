/*
 * Times MIDI clip playback export and undoable note clearing against a simple floor: copying a
 * comparable set of note events into a sequence. The clip benchmarks share one lazily built Edit,
 * and each asks makeClip for a fresh clip on its single track. The copy benchmark leaves its mean
 * time in copySeconds, which the two export benchmarks divide into their own means to report a
 * ratio. That makes registration order matter: the copy has to run before the exports.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
    constexpr int projectNumber = 0x1234;

    /** An Edit with one audio track in a scratch folder (never the user's own folders). */
    struct BenchEdit
    {
        BenchEdit()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
            SelectableUpdateTimer::getInstance();
            file.replaceWithText ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
        }

        // The Edit goes first, while its folder still exists; the folder is deleted only after
        // that.
        ~BenchEdit()
        {
            edit.reset();
            folder.deleteRecursively();
        }

        /** A MIDI clip of n quarter-beat notes (four voices), looped over the notes' whole range twice. */
        MidiClip& makeClip (int numNotes, bool looped)
        {
            auto v = juce::ValueTree (IDs::CLIP);
            v.setProperty (IDs::type, "midi", nullptr);
            auto* track = collectAudioTracks (*edit)[0];

            for (auto* c : track->getClips())
                c->removeFromParentTrack();

            // Only state is added here; the code relies on the track having built a clip object
            // for it by the time getLast is called.
            track->state.appendChild (v, nullptr);
            auto* clip = dynamic_cast<MidiClip*> (track->getClips().getLast());

            // Four notes share each quarter-beat step, so n notes span n / 16 beats: 50,000 notes
            // give 3,125 beats.
            auto lengthBeats = numNotes / 16.0;
            auto& list = clip->getCurrentTakeList();

            // Note 5, for example, gets pitch 43 at beat 0.25. A length of 0.3 exceeds the 0.25
            // step, so successive notes of one pitch overlap slightly.
            for (int i = 0; i < numNotes; ++i)
                list.addNote (36 + (i % 4) * 7, 100, 0, nullptr, (i / 4) * 0.25, 0.3);

            // Halving turns beats into seconds at 120 bpm: 3,125 beats last 1,562.5 s, or 3,125 s
            // when looped twice.
            clip->setPosition (0.0, (looped ? 2.0 : 1.0) * lengthBeats / 2.0, 0.0);

            if (looped)
                clip->setLoopRangeBeats ({ 0.0, lengthBeats });

            clip->setMaxNumChannels (16);
            return *clip;
        }

        // Declared before file, whose initialiser reads it; members are initialised in declaration
        // order.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_midiclip", {}) };
        juce::File file { folder.getChildFile ("bench.fervalineedit") };
        std::unique_ptr<Edit> edit;
    };

    std::unique_ptr<BenchEdit> benchEdit;

    BenchEdit& getBenchEdit()
    {
        if (benchEdit == nullptr)
            benchEdit = std::make_unique<BenchEdit>();

        return *benchEdit;
    }

    double copySeconds = 0.0;   // the limit: one copy of as many events into a sequence

    using fervaline_bench::secondsSince;
}

// The limit: the note-ons and note-offs of 50,000 notes looped twice, copied into a sequence.
static void copyEventsIntoSequence (benchmark::State& state)
{
    const int numNotes = (int) state.range (0);
    // Two passes with an on and an off per note: 50,000 notes make 200,000 messages, built outside
    // the timed loop.
    juce::Array<juce::MidiMessage> events;

    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < numNotes; ++i)
        {
            // The clip's timing in seconds at 120 bpm: a 0.25 beat step is 0.125 s, and 0.3 beats
            // is 0.15 s. With 50,000 notes the second pass starts at 1,562.5 s.
            auto t = pass * numNotes / 32.0 + (i / 4) * 0.125;
            events.add (juce::MidiMessage::noteOn (1 + i % 16, 36 + (i % 4) * 7, (juce::uint8) 100).withTimeStamp (t));
            events.add (juce::MidiMessage::noteOff (1 + i % 16, 36 + (i % 4) * 7).withTimeStamp (t + 0.15));
        }

    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        juce::MidiMessageSequence seq;

        for (auto& m : events)
            seq.addEvent (m);

        seq.updateMatchedPairs();
        benchmark::DoNotOptimize (seq.getNumEvents());
        // Read before seq goes out of scope, so its destruction is not in this total, though it is
        // in the library's own timing.
        total += secondsSince (start);
    }

    copySeconds = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["events"] = (double) events.size();
}

// The clip's playback export: looped copy rebuilt, channels assigned over 16, export.
static void exportLoopedClip (benchmark::State& state)
{
    auto& clip = getBenchEdit().makeClip ((int) state.range (0), true);
    double total = 0.0;
    int numEvents = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        // Dropped inside the timed part, so each iteration pays for rebuilding the looped copy.
        clip.clearCachedLoopSequence();
        auto seq = clip.createPlaybackSequence();
        numEvents = seq.getNumEvents();
        benchmark::DoNotOptimize (numEvents);
        total += secondsSince (start);
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["events"] = numEvents;
    // Stays 0 when the copy benchmark has not run, for example when a filter leaves it out.
    state.counters["ratio_to_copy"] = copySeconds > 0.0 ? perIteration / copySeconds : 0.0;
}

// The export alone, from a looped copy already cached (what a graph rebuild without edits costs).
static void exportCachedLoop (benchmark::State& state)
{
    auto& clip = getBenchEdit().makeClip ((int) state.range (0), true);
    // Fills the cache before timing starts.
    clip.getSequenceLooped();
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto seq = clip.createPlaybackSequence();
        benchmark::DoNotOptimize (seq.getNumEvents());
        total += secondsSince (start);
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["ratio_to_copy"] = copySeconds > 0.0 ? perIteration / copySeconds : 0.0;
}

// Clearing a take with undo, as "delete all notes" does; should grow linearly.
static void clearTake (benchmark::State& state)
{
    auto& bench = getBenchEdit();
    const int numNotes = (int) state.range (0);

    for (auto _ : state)
    {
        // Clearing empties the take, so each iteration needs a new clip. Building it and dropping
        // the previous iteration's undo history stay untimed.
        state.PauseTiming();
        auto& clip = bench.makeClip (numNotes, false);
        auto& um = bench.edit->getUndoManager();
        um.clearUndoHistory();
        state.ResumeTiming();

        clip.getCurrentTakeList().clear (&um);
        benchmark::DoNotOptimize (clip.getCurrentTakeList().getNumNotes());
    }

    state.SetComplexityN (numNotes);
}

BENCHMARK (copyEventsIntoSequence)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK (exportLoopedClip)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK (exportCachedLoop)->Arg (50000)->Unit (benchmark::kMillisecond);
// Three sizes, each double the last, give the linear fit points to work with.
BENCHMARK (clearTake)->Arg (12500)->Arg (25000)->Arg (50000)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oN);

int main (int argc, char** argv)
{
    // The callback lets the runner destroy the shared Edit instead of leaving it to static
    // destruction.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
