// What every suite effect runs around its DSP: the shared meter updater's tick for 64 meters (four
// open editors of sixteen meters), updating and painting the strips that moved, against a 16 ms
// display frame (ratio: the share of a frame one tick takes); and the block gain ramp beside a
// plain per-sample loop applying the same gains (ratio; below 1 the block form is faster).

#include "fervaline_BenchMain.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/editor/fervaline_GainMeter.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Only the update and the paints are timed, with the function's own clock. New levels and the
    // readings taken beforehand stay outside the sum, so the counters can be lower than the time
    // the library prints.
    void BM_SharedMeterTickFor64Meters (benchmark::State& state)
    {
        constexpr int editors = 4, metersPerEditor = 16;
        std::vector<std::unique_ptr<juce::Component>> editorComponents;
        // Declared before the meters, so destroyed after them: each meter's callback holds a bare
        // pointer to its measurer.
        std::vector<std::unique_ptr<fervaline::LevelMeasurer>> measurers;
        std::vector<std::unique_ptr<fervaline::GainMeter>> meters;

        for (int e = 0; e < editors; ++e)
        {
            // Never put on the desktop, so nothing is painted except by the direct paint calls in
            // the loop.
            auto editor = std::make_unique<juce::Component>();
            editor->setSize (metersPerEditor * 12, 200);
            editor->setColour (fervaline::PluginLookAndFeel::backgroundTopColourId, juce::Colour (0xff1d2131));
            editor->setColour (fervaline::PluginLookAndFeel::backgroundBottomColourId, juce::Colour (0xff101218));

            for (int m = 0; m < metersPerEditor; ++m)
            {
                measurers.push_back (std::make_unique<fervaline::LevelMeasurer>());
                // The measurer's own address is captured, which stays valid when the vector grows
                // and moves its unique_ptrs.
                auto* measurer = measurers.back().get();
                meters.push_back (std::make_unique<fervaline::GainMeter> ([measurer] { return measurer->getLevel(); },
                                                                          -60.0f, 0.0f, 0.0f, 1.0f, m % 3));
                meters.back()->setBounds (m * 12, 10, 10, 180);
                editor->addAndMakeVisible (*meters.back());
            }

            editorComponents.push_back (std::move (editor));
        }

        // The size of one meter. All 64 paint into it in turn, as paint works in the meter's own
        // coordinates.
        juce::Image frame (juce::Image::ARGB, 10, 180, true);
        juce::Random random (1);
        double tickSeconds = 0.0;
        int ticks = 0;

        for (auto _ : state)
        {
            // Each block of audio has handed every measurer a new level.
            for (auto& m : measurers)
                m->setLevel (-60.0f + 60.0f * random.nextFloat());

            std::vector<juce::Rectangle<int>> strips;
            std::vector<float> before;

            // Must be read before the update, which moves these levels; the old and new values
            // together give the strip to paint.
            for (auto& m : meters)
                before.push_back (m->getNormalisedLevel());

            auto t0 = Clock::now();
            fervaline::GainMeter::updateAllMeters();

            // What the next frame paints: each meter's strip its edge crossed.
            for (size_t i = 0; i < meters.size(); ++i)
            {
                auto& m = *meters[i];
                // A new Graphics for each meter, so that one meter's clip does not narrow the next
                // one's.
                juce::Graphics g (frame);
                g.reduceClipRegion (m.getStripBetween (before[i], m.getNormalisedLevel()));
                m.paint (g);
            }

            tickSeconds += std::chrono::duration<double> (Clock::now() - t0).count();
            ++ticks;
        }

        const auto perTick = tickSeconds / ticks;
        state.counters["tick_us"] = perTick * 1.0e6;
        // For example, a tick of 160 us gives 0.01, one hundredth of a frame.
        state.counters["ratio_to_16ms_frame"] = perTick / 0.016;
    }

    // Both forms work in place on buffers refilled with 0.5 at each iteration, so the gains
    // compound over the 256 blocks but not from one iteration to the next.
    void BM_BlockGainRampBesidePlainLoop (benchmark::State& state)
    {
        constexpr int blockSize = 512, channels = 2, blocks = 256;
        juce::AudioBuffer<float> a (channels, blockSize), b (channels, blockSize);
        juce::ScopedNoDenormals noDenormals;   // the gains shrink the samples block after block
        double rampSeconds = 0.0, loopSeconds = 0.0;

        for (auto _ : state)
        {
            // Written through the write pointers: a buffer flagged clear would skip its gains.
            for (int c = 0; c < channels; ++c)
            {
                juce::FloatVectorOperations::fill (a.getWritePointer (c), 0.5f, blockSize);
                juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, blockSize);
            }

            fervaline::RampedValue ramp;
            ramp.resetRamp (48000.0, 1.0);   // moving through every block

            auto t0 = Clock::now();

            for (int i = 0; i < blocks; ++i)
            {
                // The target alternates between 1 and 0.25, so a ramp of 48000 samples is sent
                // elsewhere after only 512 of them.
                ramp.setTarget ((i & 1) != 0 ? 0.25f : 1.0f);
                fervaline::applyGainRampToBuffer (ramp, a);
            }

            auto t1 = Clock::now();
            float current = 0.0f;

            for (int i = 0; i < blocks; ++i)
            {
                const float target = (i & 1) != 0 ? 0.25f : 1.0f;
                // Each block aims afresh from the gain reached so far, with the full 48000 samples
                // to go. Block 0 goes from 0 towards 1 and ends at 512 / 48000, about 0.0107;
                // block 1 then heads for 0.25 and ends at about 0.0132.
                const float step = (target - current) / 48000.0f;
                const float end = current + step * (float) blockSize;
                const float increment = (end - current) / (float) blockSize;

                for (int c = 0; c < channels; ++c)
                {
                    auto* s = b.getWritePointer (c);

                    for (int k = 0; k < blockSize; ++k)
                        s[k] *= current + increment * (float) k;
                }

                // Moved on only after both channels, so that they get the same gains. The last
                // sample stops one increment short of this value, which the next block's first
                // sample uses.
                current = end;
            }

            auto t2 = Clock::now();
            rampSeconds += std::chrono::duration<double> (t1 - t0).count();
            loopSeconds += std::chrono::duration<double> (t2 - t1).count();
            // Reading a sample of each result keeps the compiler from dropping the work as unused.
            benchmark::DoNotOptimize (a.getReadPointer (0)[7]);
            benchmark::DoNotOptimize (b.getReadPointer (1)[7]);
        }

        // A block here is 512 samples in both channels; 400 iterations give 102400 blocks for each
        // form.
        const auto n = (double) state.iterations() * blocks;
        state.counters["ramp_ns_per_block"] = rampSeconds / n * 1.0e9;
        state.counters["loop_ns_per_block"] = loopSeconds / n * 1.0e9;
        state.counters["ratio"] = rampSeconds / loopSeconds;
    }
}

// The fixed count replaces the library's own search for a long enough run.
BENCHMARK (BM_SharedMeterTickFor64Meters)->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (BM_BlockGainRampBesidePlainLoop)->Unit (benchmark::kMicrosecond)->Iterations (400);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    // Must outlive the benchmarks, whose components need the JUCE GUI running.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
