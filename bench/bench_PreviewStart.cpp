// A file preview on a dummy JACK server: the time from the load call to the first sound at the
// program's output ports (a JACK client of the bench's own listens there), against the budget of
// a preview (100 ms of the lists' auto-play wait + 50 ms to build), and 50 load/unload cycles of
// one file against one cycle's time × 50 (a ratio near 1: nothing piles up from one to the next).

#include "fervaline_BenchJackServer.h"
#include "fervaline_BenchMain.h"

#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"

#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <jack/jack.h>

#include <atomic>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    constexpr double budgetMs = 150.0;

    /** Notes the JACK time of the first block with sound on the program's first output port. */
    struct OnsetListener
    {
        // A missing server or a failed connection leaves `connected` false, which the benchmark
        // checks before it measures. The program's output ports must exist before this runs,
        // because they are looked up and connected once only.
        OnsetListener()
        {
            client = jack_client_open ("previewonset", JackNoStartServer, nullptr);

            if (client == nullptr)
                return;

            port = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            // JACK takes a process callback only while the client is inactive, and connects ports
            // only of an active one, hence the order: register, set the callback, activate,
            // connect. `port` is set before the callback can first run.
            jack_set_process_callback (client, process, this);
            jack_activate (client);

            // The name is a pattern matched against the port names. The list is null when nothing
            // matches, otherwise it ends in a null entry and must be given back with jack_free.
            if (auto** sources = jack_get_ports (client, "Fervaline", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
            {
                if (sources[0] != nullptr)
                    connected = jack_connect (client, sources[0], jack_port_name (port)) == 0;

                jack_free (sources);
            }
        }

        ~OnsetListener()
        {
            if (client != nullptr)
                jack_client_close (client);
        }

        // Runs on JACK's real-time thread, so it takes no lock and allocates nothing; the atomics
        // `armed` and `onset` are its only exchange with the message thread.
        static int process (jack_nframes_t frames, void* arg)
        {
            auto& self = *static_cast<OnsetListener*> (arg);
            auto* in = static_cast<const float*> (jack_port_get_buffer (self.port, frames));

            if (self.armed.load())
            {
                for (jack_nframes_t i = 0; i < frames; ++i)
                {
                    // The threshold is -80 dB of full scale. The tone's 440 Hz sine at -6 dB
                    // reaches about 0.029 one sample after its zero crossing at 48 kHz, so waiting
                    // for the wave to rise adds next to nothing.
                    if (std::abs (in[i]) > 1.0e-4f)
                    {
                        // The block's first frame plus i gives the sample's own time, in
                        // microseconds on the clock of jack_get_time: i = 480 at 48 kHz is 10 ms
                        // into the block. The onset is stored before `armed` is cleared, so a
                        // reader that sees `armed` false finds the new value.
                        self.onset.store (jack_frames_to_time (self.client, jack_last_frame_time (self.client) + i));
                        self.armed.store (false);
                        break;
                    }
                }
            }

            return 0;
        }

        jack_client_t* client = nullptr;
        jack_port_t* port = nullptr;
        bool connected = false;
        std::atomic<bool> armed { false };
        std::atomic<jack_time_t> onset { 0 };
    };

    // The file stays in the temp folder, so sox runs only when it is not there yet.
    juce::File makeTone()
    {
        auto tone = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-preview-tone.wav");

        if (! tone.existsAsFile())
        {
            juce::ChildProcess sox;
            sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", tone.getFullPathName(),
                                           "synth", "1", "sine", "440", "gain", "-6" });
            sox.waitForProcessToFinish (20000);
        }

        return tone;
    }

    // Waits with the message loop running; a plain sleep would hold up timers and messages on this
    // thread.
    void pumpFor (double ms)
    {
        auto end = juce::Time::getMillisecondCounterHiRes() + ms;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    struct Services
    {
        // The filter creator is set before the services are installed, so nobody can fetch them
        // without it.
        Services()      { services.fallbackFilterCreator = PreviewVolumeFilter::createFor; previous = ApplicationServices::setInstance (&services); }
        ~Services()     { ApplicationServices::setInstance (previous); }

        HeadlessApplicationServices services;
        ApplicationServices* previous = nullptr;
    };
}

static void BM_PreviewStartToFirstSound (benchmark::State& state)
{
    // Declared first and so destroyed last: the player goes while these services are still
    // installed.
    Services services;
    OnsetListener listener;
    auto tone = makeTone();
    FilePreviewPlayer player;
    double totalMs = 0.0, worstMs = 0.0, loadMs = 0.0;
    int heard = 0;

    if (! listener.connected)
        state.SkipWithError ("no JACK output to listen to");

    for (auto _ : state)
    {
        // Cleared before arming; the other way round, an onset stored in between could be wiped.
        listener.onset = 0;
        listener.armed = true;
        auto start = jack_get_time();
        player.loadFile (tone, false, nullptr, 0);
        loadMs += (double) (jack_get_time() - start) / 1000.0;

        for (int i = 0; i < 5000 && listener.armed.load(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        // An onset of 0 means nothing was heard, and one before `start` belongs to earlier sound;
        // both are left out of the mean. A start at 5,000,000 and an onset at 5,120,000 make 120
        // ms.
        if (auto onset = listener.onset.load(); onset > start)
        {
            auto ms = (double) (onset - start) / 1000.0;
            totalMs += ms;
            worstMs = juce::jmax (worstMs, ms);
            ++heard;
        }

        player.unloadFile();
        pumpFor (50.0);   // the last block of sound drains
    }

    // The mean is over the starts that were heard, while the load call's mean is over all
    // iterations.
    auto meanMs = totalMs / juce::jmax (1, heard);
    state.counters["startMs"] = meanMs;
    state.counters["loadCallMs"] = loadMs / juce::jmax (1, (int) state.iterations());
    state.counters["worstMs"] = worstMs;
    state.counters["budgetMs"] = budgetMs;
    state.counters["ratio"] = meanMs / budgetMs;
    state.counters["heard"] = heard;

    PreviewManager::deleteInstance();
    PreviewVolume::deleteInstance();
}

static void BM_FiftyLoadUnloadCyclesAgainstOneTimesFifty (benchmark::State& state)
{
    Services services;
    auto tone = makeTone();
    FilePreviewPlayer player;
    double oneMs = 0.0, fiftyMs = 0.0;

    auto cycle = [&]
    {
        player.loadFile (tone, false, nullptr, 0);
        player.unloadFile();
        // One turn of the message loop lets messages posted by the load and unload be handled
        // within the cycle that caused them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    };

    for (auto _ : state)
    {
        cycle();   // warm

        auto start = juce::Time::getMillisecondCounterHiRes();
        cycle();
        oneMs = juce::Time::getMillisecondCounterHiRes() - start;

        start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < 50; ++i)
            cycle();

        fiftyMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    state.counters["oneCycleMs"] = oneMs;
    state.counters["fiftyCyclesMs"] = fiftyMs;
    // One cycle of 2 ms and fifty in 110 ms give 1.1. The counters hold the last iteration's
    // times.
    state.counters["ratio"] = fiftyMs / juce::jmax (0.001, 50.0 * oneMs);

    PreviewManager::deleteInstance();
    PreviewVolume::deleteInstance();
}

BENCHMARK (BM_PreviewStartToFirstSound)->Iterations (10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FiftyLoadUnloadCyclesAgainstOneTimesFifty)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Must outlive everything below, as the benchmarks run JUCE's message loop.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();
    fervaline_bench::useScratchAppDataFolder();

    // Made before the benchmarks run, since the listener's client is told not to start a server
    // itself.
    fervaline_bench::DummyJackServer server ("fervaline-bench-preview-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
