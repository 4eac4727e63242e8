// The insert's latency tester in its audio callback: one running block of 256 frames at 48 kHz
// with 2 inputs and 8 outputs (the tester clears every output, records the return pair and plays
// the send pair), beside a plain loop doing the same writes and reads with no lock and no
// counters. Counters: the callback's share of the block period (5.33 ms; budget under 1 %) and
// its ratio to the plain loop. Then whole tests on a dummy JACK server of the bench's own (48 kHz,
// 256 frames, nothing wired back): the server's xruns during them, beside as long a time with the
// device open and no tester.

#include "fervaline_BenchJackServer.h"

#include "ui/propertypanels/AutoLatencyTester.h"

#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

#include <chrono>

using namespace fervaline_engine;
using LatencyTester = InsertFilterSelectableClass::AutoLatencyTester::LatencyTester;
using Side = InsertFilterSelectableClass::AutoLatencyTester::Side;

namespace
{
    constexpr int blockSize = 256, numInputs = 2, numOutputs = 8;
    constexpr double blockPeriodNs = blockSize / 48000.0 * 1.0e9;

    const Side returnPair { InsertFilter::audioDevice, "in", 0, 1 };
    const Side sendPair { InsertFilter::audioDevice, "out", 2, 3 };

    struct Buffers
    {
        Buffers()
        {
            juce::Random random (3);

            for (int ch = 0; ch < numInputs; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (ch, i, random.nextFloat() - 0.5f);
        }

        juce::AudioBuffer<float> in { numInputs, blockSize }, out { numOutputs, blockSize };
    };
}

static void plainLoop (benchmark::State& state)
{
    Buffers b;
    juce::AudioBuffer<float> recording (1, 72000), signal (1, 12000);
    recording.clear();
    signal.clear();
    int position = 0;

    for (auto _ : state)
    {
        auto* const* outputs = b.out.getArrayOfWritePointers();
        auto* const* inputs = b.in.getArrayOfReadPointers();

        for (int ch = 0; ch < numOutputs; ++ch)
            juce::FloatVectorOperations::clear (outputs[ch], blockSize);

        if (position + blockSize > recording.getNumSamples())
            position = 0;

        auto* rec = recording.getWritePointer (0);
        auto* test = signal.getReadPointer (0);

        for (int i = 0; i < blockSize; ++i, ++position)
        {
            rec[position] = inputs[0][i] + inputs[1][i];
            const float v = test[position % 12000];
            outputs[2][i] = v;
            outputs[3][i] = v;
        }

        benchmark::DoNotOptimize (rec);
        benchmark::ClobberMemory();
    }
}

static void testerCallback (benchmark::State& state)
{
    Buffers b;
    LatencyTester tester (returnPair, sendPair, [] (int) {}, [] {});
    tester.stopListening();     // driven here, not by the device
    tester.prepare (48000.0);
    tester.beginTest();
    int blocks = 0;
    double totalNs = 0.0;

    for (auto _ : state)
    {
        // A test records 1.5 s: start another one before the recording is full.
        if (++blocks % 250 == 0)
        {
            state.PauseTiming();
            tester.beginTest();
            state.ResumeTiming();
        }

        const auto start = std::chrono::steady_clock::now();
        tester.audioDeviceIOCallbackWithContext (b.in.getArrayOfReadPointers(), numInputs, b.out.getArrayOfWritePointers(),
                                                 numOutputs, blockSize, {});
        totalNs += (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
        benchmark::ClobberMemory();
    }

    const double perBlockNs = totalNs / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["share_of_period_percent"] = perBlockNs / blockPeriodNs * 100.0;
    state.counters["ns_per_block"] = perBlockNs;
}

static void wholeTestsOnJack (benchmark::State& state)
{
    auto* device = DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice();

    if (device == nullptr)
    {
        state.SkipWithError ("no JACK device (is jackd installed?)");
        return;
    }

    // One tester for all the runs, as one dialog runs its tests: joining and leaving the
    // device's callbacks is not part of a test.
    const Side returns { InsertFilter::audioDevice, "in", 0, 1 }, sends { InsertFilter::audioDevice, "out", 0, 1 };
    bool finished = false;
    LatencyTester tester (returns, sends, [&] (int) { finished = true; }, [&] { finished = true; });
    const auto xrunsBefore = device->getXRunCount();

    for (auto _ : state)
    {
        finished = false;
        tester.beginTest();

        for (auto end = juce::Time::getMillisecondCounter() + 10000; ! finished && juce::Time::getMillisecondCounter() < end;)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (! finished)
            state.SkipWithError ("the test did not end");
    }

    state.counters["xruns"] = device->getXRunCount() - xrunsBefore;
}

// The same time with the device open and no tester: the xruns the loaded machine makes anyway.
static void deviceAloneOnJack (benchmark::State& state)
{
    auto* device = DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice();

    if (device == nullptr)
    {
        state.SkipWithError ("no JACK device (is jackd installed?)");
        return;
    }

    const auto xrunsBefore = device->getXRunCount();

    for (auto _ : state)
        for (auto end = juce::Time::getMillisecondCounter() + 1600; juce::Time::getMillisecondCounter() < end;)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    state.counters["xruns"] = device->getXRunCount() - xrunsBefore;
}

BENCHMARK (plainLoop)->Unit (benchmark::kMicrosecond);
BENCHMARK (testerCallback)->Unit (benchmark::kMicrosecond);
BENCHMARK (deviceAloneOnJack)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (wholeTestsOnJack)->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    SelectableUpdateTimer::getInstance();
    fervaline_bench::DummyJackServer server ("fervaline-bench-insertlatency-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
