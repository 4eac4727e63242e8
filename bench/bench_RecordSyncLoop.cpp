// The recording synchronisation test on a wire: a dummy JACK server of the bench's own (48 kHz,
// 256 frames) with the program's first output connected to its first input, the dialog's "Run
// Test" run 10 times, and jack_iodelay run 10 times on a loop of its own on the same server, the
// two taking turns. They compare as whole round trips in frames: the dialog's result (what
// "Apply" stores, in tenths of a millisecond) plus the latencies the device reports of its ports;
// jack_iodelay's ports report none, so its total is the round trip. A control run before the
// wire must find nothing ("unwired_found" 0; else the bench fails). Counters: each side's mean
// and spread (largest minus smallest of its runs) in frames, the ratio of the means (dialog over
// jack_iodelay), the JACK period, and each side's mean time per run.

#include "fervaline_BenchJackServer.h"
#include "fervaline_BenchMain.h"

#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/settings/RecordSyncDialogue.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include <X11/Xlib.h>

using namespace fervaline_engine;

namespace
{
    constexpr int runsPerSide = 10;

    bool jackConnect (const juce::String& from, const juce::String& to)
    {
        juce::ChildProcess connect;
        return connect.start (juce::StringArray { "jack_connect", from, to })
                 && connect.waitForProcessToFinish (10000) && connect.getExitCode() == 0;
    }

    bool isClientListed (const juce::String& portPrefix)
    {
        juce::ChildProcess lsp;

        if (! lsp.start (juce::StringArray { "jack_lsp" }))
            return false;

        return lsp.readAllProcessOutput().contains (portPrefix);
    }

    using fervaline_bench::pumpUntil;

    /** One run of jack_iodelay on a loop of its own: the total round trip in frames of its third
        reading (the first ones may come before it has settled), or -1. */
    int measureWithIoDelay()
    {
        juce::ChildProcess iodelay;

        // Unbuffered: it prints a few short lines a second into a pipe.
        if (! iodelay.start (juce::StringArray { "stdbuf", "-o0", "jack_iodelay" }))
            return -1;

        juce::String output;
        int frames = -1, readings = 0;
        bool connected = false;
        const auto until = juce::Time::getMillisecondCounter() + 15000;

        while (juce::Time::getMillisecondCounter() < until && frames < 0)
        {
            if (! connected)
                connected = jackConnect ("jack_delay:out", "jack_delay:in");

            char buffer[512] = {};
            const int n = iodelay.readProcessOutput (buffer, sizeof (buffer) - 1);

            if (n <= 0)
                continue;

            output += juce::String::fromUTF8 (buffer, n);

            // Whole lines only: "   256.000 frames      5.333 ms total roundtrip latency".
            while (output.containsChar ('\n'))
            {
                const auto line = output.upToFirstOccurrenceOf ("\n", false, false);
                output = output.fromFirstOccurrenceOf ("\n", false, false);

                if (line.contains ("total roundtrip latency") && ++readings == 3)
                    frames = juce::roundToInt (line.trim().getDoubleValue());
            }
        }

        iodelay.kill();
        iodelay.waitForProcessToFinish (5000);

        // The next run takes the same client name only once the server has let this one go.
        pumpUntil ([] { return ! isClientListed ("jack_delay:"); }, 5000);
        return frames;
    }

    struct Spread
    {
        explicit Spread (const std::vector<double>& values)
        {
            if (values.empty())
                return;

            mean = std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
            const auto [low, high] = std::minmax_element (values.begin(), values.end());
            spread = *high - *low;
        }

        double mean = 0.0, spread = 0.0;
    };
}

static void recordSyncAgainstJackIoDelay (benchmark::State& state)
{
    auto& audio = DeviceManager::getInstance()->getAudioDeviceManager();
    auto* device = audio.getCurrentAudioDevice();

    if (device == nullptr)
    {
        state.SkipWithError ("no JACK device (is jackd installed?)");
        return;
    }

    SelectableClass::Registrations registrations;
    SettingsPanel::registerSelectableClasses (registrations);
    StandardDialogueBoxSelectableClass::registerWith (registrations);

    HeadlessApplicationServices services;
    auto* previous = ApplicationServices::setInstance (&services);
    services.addAnswer (1);     // the loud-signal question, asked before the dialog's first run
    juce::Component::SafePointer<RecordSyncDialogue> dialog (new RecordSyncDialogue());

    juce::String failure;
    const auto rate = device->getCurrentSampleRate();
    int reported = 0;

    // "Run Test" to its end: the round trip in frames, or -1 with the failure said.
    auto runDialogTest = [&]() -> double
    {
        dialog->buttonPressed (dialog->getButtonNames().indexOf ("Run Test"));

        if (! dialog->getTester().isTestRunning()
             || ! pumpUntil ([&] { return ! dialog->getTester().isTestRunning(); }, 15000))
        {
            failure = "the dialog's test did not run to its end";
            return -1.0;
        }

        if (dialog->getResultMs() <= RecordSyncDialogue::noResult)
        {
            failure = "the dialog found no signal: " + dialog->getMessage();
            return -1.0;
        }

        // Read as the dialog reads them: JACK counts the ports' connections into their latency,
        // so the figure changes with the wire.
        reported = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();
        return dialog->getResultMs() * rate / 1000.0 + reported;
    };

    // Control: before the wire the silent dummy capture gives nothing to find.
    const bool foundUnwired = runDialogTest() >= 0.0;
    failure.clear();

    if (foundUnwired || ! jackConnect ("Fervaline:out_1", "Fervaline:in_1"))
        failure = foundUnwired ? "the dialog found a signal with nothing wired"
                               : "could not wire Fervaline:out_1 to Fervaline:in_1";

    std::vector<double> dialogFrames, ioDelayFrames;
    double dialogMs = 0.0, ioDelayMs = 0.0;

    for (auto _ : state)
    {
        for (int run = 0; run < runsPerSide && failure.isEmpty(); ++run)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            const auto frames = runDialogTest();
            dialogMs += juce::Time::getMillisecondCounterHiRes() - start;

            if (frames >= 0.0)
                dialogFrames.push_back (frames);

            start = juce::Time::getMillisecondCounterHiRes();
            const auto reference = measureWithIoDelay();
            ioDelayMs += juce::Time::getMillisecondCounterHiRes() - start;

            if (reference < 0)
                failure = "jack_iodelay gave no reading";
            else
                ioDelayFrames.push_back ((double) reference);
        }
    }

    delete dialog.getComponent();
    ApplicationServices::setInstance (previous);

    if (failure.isNotEmpty())
    {
        state.SkipWithError (failure.toRawUTF8());
        return;
    }

    const Spread dialogSide (dialogFrames), ioDelaySide (ioDelayFrames);
    state.counters["unwired_found"] = foundUnwired ? 1 : 0;
    state.counters["period"] = device->getCurrentBufferSizeSamples();
    state.counters["reported"] = reported;
    state.counters["dialog_frames"] = dialogSide.mean;
    state.counters["dialog_spread"] = dialogSide.spread;
    state.counters["iodelay_frames"] = ioDelaySide.mean;
    state.counters["iodelay_spread"] = ioDelaySide.spread;
    state.counters["ratio"] = ioDelaySide.mean > 0.0 ? dialogSide.mean / ioDelaySide.mean : 0.0;
    state.counters["dialog_run_ms"] = dialogMs / (double) dialogFrames.size();
    state.counters["iodelay_run_ms"] = ioDelayMs / (double) ioDelayFrames.size();
}

BENCHMARK (recordSyncAgainstJackIoDelay)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

int main (int argc, char** argv)
{
    // The dialog is a desktop window. As in the application: a display without a window manager
    // gives X errors (WM_STATE is missing) that would end the program otherwise.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();

    fervaline_bench::DummyJackServer server ("fv-devbench-loop-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
