#include <benchmark/benchmark.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>

using namespace fervaline_engine;

namespace
{
    // A clip at 120 bpm long enough for every note.
    struct BenchClip  : public MidiClipContext
    {
        const BeatTimeConverter& getTimeConverter() const override  { return converter; }
        juce::UndoManager* getUndoManager() const override          { return nullptr; }
        double getClipStartTime() const override                    { return 0.0; }
        double getClipEndTime() const override                      { return 1.0e7; }
        double getClipOffset() const override                       { return 0.0; }

        ConstantTempoConverter converter { 120.0 };
    };

    void fill (MidiList& list, juce::UndoManager* um, int numNotes)
    {
        for (int i = 0; i < numNotes; ++i)
            list.addNote (36 + i % 48, 100, 0, um, i * 0.25, 0.5);
    }
}

// Adding notes through an undo manager, as recording and pasting do.
static void buildList (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::UndoManager um;
        MidiList list (MidiList::createDefaultState(), &um);
        fill (list, &um, (int) state.range (0));
        benchmark::DoNotOptimize (list.getNotes().size());
    }

    state.SetComplexityN (state.range (0));
}

// The same without undo, as a free-standing import builds its lists.
static void buildListNoUndo (benchmark::State& state)
{
    for (auto _ : state)
    {
        MidiList list;
        fill (list, nullptr, (int) state.range (0));
        benchmark::DoNotOptimize (list.getNotes().size());
    }

    state.SetComplexityN (state.range (0));
}

// The bare state tree with undo and no list listening: the share of the toolkit in buildList.
static void buildTreeOnly (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::UndoManager um;
        juce::ValueTree v (IDs::MIDISEQUENCE);

        for (int i = 0; i < (int) state.range (0); ++i)
            v.appendChild (juce::ValueTree (IDs::NOTE, { { IDs::p, 60 }, { IDs::b, i * 0.25 }, { IDs::l, 0.5 }, { IDs::v, 100 }, { IDs::c, 0 } }), &um);
        benchmark::DoNotOptimize (v.getNumChildren());
    }

    state.SetComplexityN (state.range (0));
}

// Transposing every note and moving the whole list, each through the undo manager.
static void editList (benchmark::State& state)
{
    juce::UndoManager um (1 << 30);
    MidiList list (MidiList::createDefaultState(), &um);
    fill (list, nullptr, (int) state.range (0));

    for (auto _ : state)
    {
        um.beginNewTransaction();

        for (auto* n : list.getNotes())
            n->setNoteNumber (n->getNoteNumber() + 1, &um);

        list.moveAllBeatPositions (0.125, &um);

        state.PauseTiming();
        um.undo();
        um.clearUndoHistory();
        state.ResumeTiming();
    }

    state.SetComplexityN (state.range (0));
}

// The playback sequence of the whole list on one channel, with overlapping notes.
static void exportList (benchmark::State& state)
{
    BenchClip clip;
    MidiList list;
    fill (list, nullptr, (int) state.range (0));

    for (auto _ : state)
    {
        juce::MidiMessageSequence seq;
        list.exportToPlaybackMidiSequence (seq, clip, 0);
        benchmark::DoNotOptimize (seq.getNumEvents());
    }

    state.SetComplexityN (state.range (0));
}

// The same spread over four channels by the round-robin assigner.
static void exportListOverChannels (benchmark::State& state)
{
    BenchClip clip;
    MidiList list;
    fill (list, nullptr, (int) state.range (0));

    for (auto _ : state)
    {
        juce::MidiMessageSequence seq;
        list.exportToPlaybackMidiSequence (seq, clip, 4);
        benchmark::DoNotOptimize (seq.getNumEvents());
    }

    state.SetComplexityN (state.range (0));
}

BENCHMARK (buildList)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (buildListNoUndo)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (buildTreeOnly)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (editList)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (exportList)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();
BENCHMARK (exportListOverChannels)->RangeMultiplier (2)->Range (12500, 100000)->Unit (benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
