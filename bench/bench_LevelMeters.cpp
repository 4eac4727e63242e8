// The meter wall: 256 stereo level meters (two on each of 128 measurers, as a track header and a
// mixer strip would have) fed by a dummy JACK server at 48 kHz and 256 frames, each measurer
// measuring a -6 dBFS sine in the audio callback. Measured: the message-thread time of one
// 30-per-second tick (the manager's refresh of every meter, then painting what each repainted),
// beside a plain loop that reads and resets the same 512 level words and fills the same bar
// rectangles into the same image (every bar in full each tick: the most a tick of the meters can
// paint). Counters: the server's xruns, also for the feeding alone. Budget: a tick under 2 ms.

#include "fervaline_BenchJackServer.h"

#include "ui/meters/LevelMeterComponent.h"
#include "ui/meters/LevelMeterComponentManager.h"

#include <fervaline_engine/playback/fervaline_LevelMeasurer.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

#include <array>
#include <chrono>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    constexpr int numMeasurers = 128, metersPerMeasurer = 2;
    constexpr int meterWidth = 12, meterHeight = 120;

    // Feeds every measurer the same -6 dBFS sine, one block per callback.
    class SineFeeder  : public juce::AudioIODeviceCallback
    {
    public:
        explicit SineFeeder (std::array<LevelMeasurer, numMeasurers>& m) : measurers (m) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            if (numSamples > buffer.getNumSamples())
                return;

            for (int i = 0; i < numSamples; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0)
            {
                const auto s = (float) (0.5 * std::sin (phase));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            for (auto& m : measurers)
                m.processBuffer (buffer, 0, numSamples);

            for (int c = 0; c < numOutputs; ++c)
                if (outputs[c] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[c], numSamples);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override    {}
        void audioDeviceStopped() override                              {}

    private:
        std::array<LevelMeasurer, numMeasurers>& measurers;
        juce::AudioBuffer<float> buffer { 2, 4096 };
        double phase = 0.0;
    };

    juce::AudioIODevice* getDevice()
    {
        return DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice();
    }

    struct Wall
    {
        Wall()
        {
            for (int i = 0; i < numMeasurers; ++i)
                for (int j = 0; j < metersPerMeasurer; ++j)
                {
                    auto* m = meters.add (new LevelMeterComponent (measurers[(size_t) i], {}, true));
                    m->setBounds (0, 0, meterWidth, meterHeight);
                }

            LevelMeterComponentManager::getInstance()->setRefreshRate (0);     // the bench ticks
        }

        ~Wall()
        {
            DeviceManager::getInstance()->getAudioDeviceManager().removeAudioCallback (&feeder);
        }

        /** Starts the audio callback's feeding; the device's xrun count once it runs. */
        int startFeeding()
        {
            DeviceManager::getInstance()->getAudioDeviceManager().addAudioCallback (&feeder);
            juce::Thread::sleep (200);
            return getDevice()->getXRunCount();
        }

        std::array<LevelMeasurer, numMeasurers> measurers;
        juce::OwnedArray<LevelMeterComponent> meters;
        SineFeeder feeder { measurers };
        juce::Image image { juce::Image::ARGB, numMeasurers * metersPerMeasurer * meterWidth, meterHeight, true };
    };

    /** The tick: every meter refreshed, then each one painted where it asked to be repainted. */
    void meterTick (Wall& wall)
    {
        LevelMeterComponentManager::getInstance()->refreshAllMeters();
        juce::Graphics g (wall.image);

        for (int i = 0; i < wall.meters.size(); ++i)
        {
            auto* m = wall.meters.getUnchecked (i);
            const auto dirty = m->getLastRepaintedArea();

            if (dirty.isEmpty())
                continue;

            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (i * meterWidth, 0);
            g.reduceClipRegion (dirty);
            m->paintEntireComponent (g, false);
        }
    }

    // The same words read and reset, the same bars filled: what any meter must at least do.
    struct PlainWords
    {
        std::atomic<float> levels[2] { -100.0f, -100.0f };
    };

    void plainTick (std::array<PlainWords, numMeasurers * metersPerMeasurer>& words, juce::Image& image)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (LevelMeterComponent::barGreen));

        for (size_t i = 0; i < words.size(); ++i)
            for (int c = 0; c < 2; ++c)
            {
                const auto db = words[i].levels[c].exchange (-100.0f);
                const auto position = juce::roundToInt (LevelMeterComponent::getMeterProportionForDb (db, true) * (meterHeight - 5));
                g.fillRect ((int) i * meterWidth + c * (meterWidth / 2 + 1), meterHeight - position, meterWidth / 2, position);
            }
    }
}

static void meterWall (benchmark::State& state)
{
    if (getDevice() == nullptr)
    {
        state.SkipWithError ("no JACK device (is jackd installed?)");
        return;
    }

    Wall wall;
    const auto xrunsBefore = wall.startFeeding();

    for (auto _ : state)
    {
        // The audio callback writes new levels between ticks, as in the running program; only
        // the tick itself is timed.
        juce::Thread::sleep (33);
        const auto start = std::chrono::steady_clock::now();
        meterTick (wall);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    state.counters["xruns"] = getDevice()->getXRunCount() - xrunsBefore;
}

// The same feeding for the same time with no meter ticks: the xruns the loaded machine and the
// feeding cost by themselves.
static void feederAlone (benchmark::State& state)
{
    if (getDevice() == nullptr)
    {
        state.SkipWithError ("no JACK device (is jackd installed?)");
        return;
    }

    Wall wall;
    const auto xrunsBefore = wall.startFeeding();

    for (auto _ : state)
    {
        juce::Thread::sleep (33);
        state.SetIterationTime (0.0);
    }

    state.counters["xruns"] = getDevice()->getXRunCount() - xrunsBefore;
}

static void plainLoop (benchmark::State& state)
{
    std::array<PlainWords, numMeasurers * metersPerMeasurer> words;
    juce::Image image (juce::Image::ARGB, numMeasurers * metersPerMeasurer * meterWidth, meterHeight, true);

    for (auto _ : state)
    {
        state.PauseTiming();

        for (auto& w : words)
            for (auto& l : w.levels)
                l.store (-6.0f);

        state.ResumeTiming();
        plainTick (words, image);
    }
}

BENCHMARK (meterWall)->Unit (benchmark::kMillisecond)->Iterations (300)->UseManualTime();
BENCHMARK (feederAlone)->Unit (benchmark::kMillisecond)->Iterations (300)->UseManualTime();
BENCHMARK (plainLoop)->Unit (benchmark::kMillisecond)->Iterations (300);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    SelectableUpdateTimer::getInstance();
    fervaline_bench::DummyJackServer server ("fervaline-bench-meters-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
