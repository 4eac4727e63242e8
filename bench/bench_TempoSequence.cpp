/*
 * Measures how fast a TempoSequence converts between beats and seconds, and how fast it rebuilds
 * its sections, for a single tempo and for 200 curved changes. Each benchmark makes its own
 * BenchHost, which generates a tempo tree from a fixed seed and attaches the sequence to it before
 * timing starts. The JUCE initialiser in main has to exist before the first host is made and
 * outlast the last one.
 */
#include <benchmark/benchmark.h>

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_EditTempoHost.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <juce_events/juce_events.h>

#include <random>

using namespace fervaline_engine;

namespace
{
    // Member order matters: sequence is declared last, so it is destroyed first, while the tree,
    // lock and Edit that the host hands out still exist.
    struct BenchHost  : public EditTempoHost
    {
        explicit BenchHost (int numCurvedChanges)
        {
            juce::ValueTree tree (IDs::TEMPOSEQUENCE);
            std::mt19937 rng (42);
            std::uniform_real_distribution<double> bpms (60.0, 200.0);
            std::uniform_real_distribution<float> curves (-0.45f, 0.45f);

            // The tempo at beat 0 is always 120 bpm; with no changes to follow it takes curve 1.0
            // instead of a random one.
            tree.appendChild (TempoSequence::createTempoState (0, numCurvedChanges > 0 ? curves (rng) : 1.0f, 120.0), nullptr);

            // Changes every 30 beats: each stretch samples 100 curve sections.
            for (int i = 1; i <= numCurvedChanges; ++i)
                tree.appendChild (TempoSequence::createTempoState (i * 30, curves (rng), bpms (rng)), nullptr);

            state = tree;
            sequence.setState (*this, state);
        }

        juce::UndoManager* getUndoManager() override        { return nullptr; }
        bool isLoading() const override                     { return false; }
        juce::CriticalSection& getProcessingLock() override { return lock; }
        void invalidateAllLoopData() override               {}
        TempoSequence& getTempoSequence() override          { return sequence; }
        Edit& getItemEdit() override                        { return *itemEdit; }

        juce::ValueTree state;
        juce::CriticalSection lock;
        std::unique_ptr<Edit> itemEdit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID::createNewID (0));
        TempoSequence sequence;
    };

    // 1 million random conversions (half each way) over the whole map.
    void runConversions (benchmark::State& state, int numCurvedChanges)
    {
        BenchHost host (numCurvedChanges);
        auto& seq = host.sequence;
        // With 200 changes the last sits at beat 6000 and the range ends at 6030, so the final
        // stretch is covered too. A single tempo uses 6000 beats, which is 3000 s at 120 bpm.
        auto endBeat = numCurvedChanges > 0 ? numCurvedChanges * 30.0 + 30.0 : 6000.0;
        auto endTime = seq.beatsToTime (endBeat);

        std::mt19937 rng (7);
        std::uniform_real_distribution<double> times (0.0, endTime), beats (0.0, endBeat);
        // The size must stay a power of two, because the loop wraps its index with a mask: 65536 &
        // 65535 is 0.
        std::vector<double> timeInputs (1 << 16), beatInputs (1 << 16);

        for (auto& t : timeInputs)  t = times (rng);
        for (auto& b : beatInputs)  b = beats (rng);

        for (auto _ : state)
        {
            double sum = 0.0;

            for (int i = 0; i < 1000000; i += 2)
            {
                auto index = (size_t) i & (timeInputs.size() - 1);
                sum += seq.timeToBeats (timeInputs[index]);
                sum += seq.beatsToTime (beatInputs[index]);
            }

            // Using the sum keeps the compiler from dropping the conversions.
            benchmark::DoNotOptimize (sum);
        }

        state.counters["sections"] = (double) seq.getSections().size();
        // Each iteration makes 500,000 passes of two calls. The rate is calls per second and the
        // inversion turns it into seconds per call: 10 iterations in 0.5 s give 5.0e-8.
        state.counters["seconds_per_call"] = benchmark::Counter ((double) state.iterations() * 1.0e6,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void rebuild (benchmark::State& state, int numCurvedChanges)
    {
        BenchHost host (numCurvedChanges);

        // The tree does not change between passes, so each one rebuilds the same sections.
        for (auto _ : state)
            host.sequence.rebuildSections();

        state.counters["sections"] = (double) host.sequence.getSections().size();
    }
}

static void conversionsOneTempo (benchmark::State& s)           { runConversions (s, 0); }
static void conversions200CurvedTempos (benchmark::State& s)    { runConversions (s, 200); }
static void rebuild200CurvedTempos (benchmark::State& s)        { rebuild (s, 200); }

BENCHMARK (conversionsOneTempo)->Unit (benchmark::kMillisecond);
BENCHMARK (conversions200CurvedTempos)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuild200CurvedTempos)->Unit (benchmark::kMillisecond);
// The sequence schedules its notices through the message manager, so one must exist.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    // A mistyped option ends the run here, before any benchmark has started.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
