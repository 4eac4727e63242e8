#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

using namespace fervaline_engine;

// The reverb, delay, chorus, phaser, low/high-pass and pitch shifter on 20 s of stereo noise at
// 48 kHz in blocks of 512, applyToBuffer called directly. Each reports its real-time factor
// (seconds of audio per second of work) and a ratio to a yardstick measured in the same run:
// - delay and low-pass: a plain loop of the same arithmetic over the same samples (the limit);
// - every effect: sox running its own effect of that kind on the same audio from a file, less
//   the time sox takes to copy that file without an effect (sox_ms, sox_copy_ms,
//   ratio_to_sox = ours / (sox - copy)). sox's effects are not the same algorithms: the sox
//   ratio is a speed yardstick, not a like-for-like peer.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512, seconds = 20, length = seconds * (int) rate;

    const juce::AudioBuffer<float>& noise()
    {
        static juce::AudioBuffer<float> b = []
        {
            juce::AudioBuffer<float> n (2, length);
            juce::Random r (7);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    n.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.3f);

            return n;
        }();

        return b;
    }

    std::unique_ptr<fervaline_bench::ScratchEdit> benchEdit;

    fervaline_bench::ScratchEdit& scratch()
    {
        if (benchEdit == nullptr)
            benchEdit = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_timefx", "<EDIT/>");

        return *benchEdit;
    }

    juce::File noiseFile()
    {
        auto f = scratch().folder.getChildFile ("noise.wav");

        if (! f.existsAsFile())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 2, 32, {}, 0));
            w->writeFromAudioSampleBuffer (noise(), 0, length);
        }

        return f;
    }

    /** The best of three runs of sox on the noise file, in milliseconds (-1 when sox fails). */
    double soxMilliseconds (const juce::StringArray& effect)
    {
        juce::StringArray command { "sox", "-D", noiseFile().getFullPathName(), "-e", "floating-point",
                                    scratch().folder.getChildFile ("sox.wav").getFullPathName() };
        command.addArray (effect);
        bool ok = true;

        auto best = fervaline_bench::bestSecondsOf (3, [&]
        {
            juce::ChildProcess p;
            ok = ok && p.start (command, 0) && p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
        });

        return ok ? best * 1000.0 : -1.0;
    }

    AudioFilter::Ptr makeEffect (const juce::String& type, const juce::NamedValueSet& properties)
    {
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, type, nullptr);

        for (auto& p : properties)
            v.setProperty (p.name, p.value, nullptr);

        auto f = FilterManager::getInstance()->createFilter (*scratch().edit, v);
        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        f->baseClassInitialise (info);
        return f;
    }

    /** Runs the effect over the whole noise, in blocks. */
    void runEffect (AudioFilter& f, juce::AudioBuffer<float>& work)
    {
        for (int c = 0; c < 2; ++c)
            work.copyFrom (c, 0, noise(), c, 0, length);

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, length);
            NodeRenderContext rc;
            rc.destBuffer = &view;
            rc.bufferStartSample = start;
            rc.bufferNumSamples = juce::jmin (blockSize, length - start);
            f.applyToBuffer (rc);
        }
    }

    /** The delay's arithmetic (150 ms, -6 dB feedback, 30 % wet) as a plain loop. */
    void plainDelay (juce::AudioBuffer<float>& work, std::vector<float>& line)
    {
        const int n = 7200;
        const float fb = std::pow (10.0f, -6.0f * 0.05f);
        const float wet = std::sin (0.3f * juce::MathConstants<float>::halfPi), dry = std::sin (0.7f * juce::MathConstants<float>::halfPi);
        line.assign ((size_t) (2 * n), 0.0f);

        for (int c = 0; c < 2; ++c)
        {
            auto* s = work.getWritePointer (c);
            auto* in = noise().getReadPointer (c);
            auto* d = line.data() + c * n;
            int k = 0;

            for (int i = 0; i < length; ++i)
            {
                const float x = in[i], y = d[k];
                s[i] = y * wet + x * dry;
                d[k] = y * fb + x;

                if (++k == n)
                    k = 0;
            }
        }
    }

    /** A second-order low-pass at 4 kHz as a plain loop (direct form I, the toolkit's coefficients). */
    void plainLowPass (juce::AudioBuffer<float>& work)
    {
        const auto co = juce::IIRCoefficients::makeLowPass (rate, 4000.0);
        const float b0 = co.coefficients[0], b1 = co.coefficients[1], b2 = co.coefficients[2];
        const float a1 = co.coefficients[3], a2 = co.coefficients[4];

        for (int c = 0; c < 2; ++c)
        {
            auto* s = work.getWritePointer (c);
            auto* in = noise().getReadPointer (c);
            float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

            for (int i = 0; i < length; ++i)
            {
                const float x = in[i];
                const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                s[i] = juce::jlimit (-3.0f, 3.0f, y);
            }
        }
    }

    struct Case
    {
        const char* type;
        juce::NamedValueSet properties;
        juce::StringArray soxEffect;
        std::function<void (juce::AudioBuffer<float>&)> plainLoop;
    };

    void benchEffect (benchmark::State& state, const Case& c)
    {
        juce::ScopedNoDenormals noDenormals;
        auto effect = makeEffect (c.type, c.properties);
        juce::AudioBuffer<float> work (2, length);
        double best = 1.0e9;

        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            runEffect (*effect, work);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            benchmark::DoNotOptimize (work.getReadPointer (0)[length - 1]);
        }

        effect->baseClassDeinitialise();
        state.counters["ours_ms"] = best * 1000.0;
        state.counters["realtime_factor"] = seconds / best;

        if (c.plainLoop)
        {
            auto limit = fervaline_bench::bestSecondsOf (3, [&] { c.plainLoop (work); });
            state.counters["plain_loop_ms"] = limit * 1000.0;
            state.counters["ratio_to_plain_loop"] = best / limit;
        }

        const double sox = soxMilliseconds (c.soxEffect), copy = soxMilliseconds ({});

        if (sox > 0.0 && copy > 0.0)
        {
            state.counters["sox_ms"] = sox;
            state.counters["sox_copy_ms"] = copy;
            state.counters["ratio_to_sox"] = best * 1000.0 / juce::jmax (1.0, sox - copy);
        }
    }

    std::vector<float> delayLine;

    const Case cases[] = {
        { "reverb",  {},                                      { "reverb", "30", "50", "100" },          {} },
        { "delay",   {},                                      { "echo", "1", "1", "150", "0.5" },        [] (auto& w) { plainDelay (w, delayLine); } },
        { "chorus",  {},                                      { "chorus", "0.7", "0.7", "20", "0.7", "1", "3", "-s" }, {} },
        { "phaser",  {},                                      { "phaser", "0.7", "0.7", "3", "0.7", "0.4", "-t" }, {} },
        { "lowpass", { { IDs::frequency, 4000.0f } },         { "lowpass", "-2", "4000" },               [] (auto& w) { plainLowPass (w); } },
        { "pitchShifter", { { IDs::semitonesUp, 7.0f } },     { "pitch", "700" },                        {} },
    };
}

BENCHMARK_CAPTURE (benchEffect, reverb, cases[0])->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (benchEffect, delay, cases[1])->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (benchEffect, chorus, cases[2])->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (benchEffect, phaser, cases[3])->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (benchEffect, lowpass, cases[4])->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (benchEffect, pitchShifter, cases[5])->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { benchEdit.reset(); });
}
