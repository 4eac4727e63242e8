// The suite's effects on the audio thread's terms: each registered effect runs 60 s of 48 kHz
// stereo pink noise (made by sox) in 128-frame blocks, reporting microseconds per block and times
// real time. The framework's own cost: the copy test effect beside a bare juce::AudioProcessor
// doing the same copy at a gain, measured in turns within one run (ratio; 1 means the base's block
// path costs nothing).

#include "fervaline_BenchMain.h"
#include "../tests/effects/support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PluginType.h>
#include <effects/processors/fervaline_DuckerAudioProcessor.h>
#include <effects/processors/fervaline_DynamicsProcessor.h>

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    const juce::AudioBuffer<float>& pinkNoise()
    {
        static juce::AudioBuffer<float> noise = []
        {
            auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_pink60.wav");
            juce::ChildProcess sox;

            if (! file.existsAsFile()
                 && (! sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point",
                                                      file.getFullPathName(), "synth", "60", "pinknoise", "vol", "0.5" })
                      || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0))
                juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark's noise");

            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            juce::AudioBuffer<float> b (2, reader != nullptr ? (int) reader->lengthInSamples : blockSize);
            b.clear();

            if (reader != nullptr)
                reader->read (&b, 0, b.getNumSamples(), 0, true, true);

            return b;
        }();

        return noise;
    }

    /** Runs the whole noise through the processor; the seconds its blocks took. */
    double renderNoise (juce::AudioProcessor& p)
    {
        auto& noise = pinkNoise();
        p.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> block (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double seconds = 0.0;

        for (int start = 0; start + blockSize <= noise.getNumSamples(); start += blockSize)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, noise, c % 2, start, blockSize);

            auto t0 = std::chrono::steady_clock::now();
            p.processBlock (block, midi);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
        }

        p.releaseResources();
        return seconds;
    }

    double blocksInNoise()   { return (double) (pinkNoise().getNumSamples() / blockSize); }

    /** The plain peer: a processor that applies the same gain to its block, nothing else. */
    struct BareCopyProcessor  : public juce::AudioProcessor
    {
        BareCopyProcessor()
            : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                               .withOutput ("Output", juce::AudioChannelSet::stereo()))
        {
        }

        const juce::String getName() const override                 { return "bare copy"; }
        void prepareToPlay (double, int) override                   {}
        void releaseResources() override                            {}
        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            const auto g = gain.load() / 5.0f;

            for (int c = 0; c < getTotalNumOutputChannels(); ++c)
                b.applyGain (c, 0, b.getNumSamples(), g);
        }
        double getTailLengthSeconds() const override                { return 0.0; }
        bool acceptsMidi() const override                           { return false; }
        bool producesMidi() const override                          { return false; }
        juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
        bool hasEditor() const override                             { return false; }
        int getNumPrograms() override                               { return 1; }
        int getCurrentProgram() override                            { return 0; }
        void setCurrentProgram (int) override                       {}
        const juce::String getProgramName (int) override            { return {}; }
        void changeProgramName (int, const juce::String&) override  {}
        void getStateInformation (juce::MemoryBlock&) override      {}
        void setStateInformation (const void*, int) override        {}

        std::atomic<float> gain { 4.0f };
    };

    void BM_Effect (benchmark::State& state, fervaline::PluginTypeBase* type)
    {
        auto effect = type->createInstance();
        double seconds = 0.0;

        for (auto _ : state)
            seconds += renderNoise (*effect);

        const auto perBlock = seconds / (double) state.iterations() / blocksInNoise();
        state.counters["us_per_block"] = perBlock * 1.0e6;
        state.counters["x_realtime"] = (blockSize / rate) / perBlock;
    }

    void BM_CopyEffectBesideBareProcessor (benchmark::State& state)
    {
        fervaline_test::CopyTestEffect effect;
        effect.getParameters()[0]->setValueNotifyingHost (0.4f);   // a gain of 0.8, as the bare one
        BareCopyProcessor bare;
        effect.prepareToPlay (rate, blockSize);
        bare.prepareToPlay (rate, blockSize);

        // In turns, 64 blocks at a time, so that whatever the machine does meanwhile falls on
        // both and the clock's own cost is spread thin; the blocks are views of the noise itself
        // (each pass leaves them 0.8 quieter; a fresh copy for every round).
        juce::AudioBuffer<float> noise (pinkNoise());
        juce::MidiBuffer midi;
        double effectSeconds = 0.0, bareSeconds = 0.0;
        constexpr int blocksPerRun = 64;

        auto timeRun = [&] (juce::AudioProcessor& p, int firstSample)
        {
            auto t0 = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                float* channels[] = { noise.getWritePointer (0, firstSample + b * blockSize),
                                      noise.getWritePointer (1, firstSample + b * blockSize) };
                juce::AudioBuffer<float> view (channels, 2, blockSize);
                p.processBlock (view, midi);
            }

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        };

        for (auto _ : state)
        {
            noise.makeCopyOf (pinkNoise(), true);

            for (int start = 0; start + blocksPerRun * blockSize <= noise.getNumSamples(); start += blocksPerRun * blockSize)
            {
                effectSeconds += timeRun (effect, start);
                bareSeconds += timeRun (bare, start);
            }

            benchmark::DoNotOptimize (noise.getReadPointer (1)[0]);
        }

        const auto n = (double) state.iterations() * (double) (noise.getNumSamples() / (blocksPerRun * blockSize) * blocksPerRun);
        state.counters["effect_us_per_block"] = effectSeconds / n * 1.0e6;
        state.counters["bare_us_per_block"] = bareSeconds / n * 1.0e6;
        state.counters["ratio"] = effectSeconds / bareSeconds;
    }
}

BENCHMARK (BM_CopyEffectBesideBareProcessor)->Unit (benchmark::kMillisecond)->Iterations (60);

//==============================================================================
// The dynamics effects beside sox's compand over the same noise file (wall time of the whole
// render against the effect's blocks; ratio below 1: the effect is the faster), and the bare
// engine and the Ducker beside plain loops doing one gain a sample.
namespace
{
    juce::File pinkNoiseFile()
    {
        pinkNoise();
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_pink60.wav");
    }

    double soxCompandSeconds (const juce::StringArray& compand)
    {
        auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_compand.wav");
        juce::StringArray args { "sox", pinkNoiseFile().getFullPathName(), "-b", "32", "-e", "floating-point",
                                 out.getFullPathName(), "compand" };
        args.addArray (compand);
        juce::ChildProcess sox;
        auto t0 = std::chrono::steady_clock::now();

        if (! sox.start (args) || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0)
            juce::Logger::writeToLog ("*** ERROR: sox compand did not run");

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        out.deleteFile();
        return seconds;
    }

    void setPlainValues (fervaline::FervalineAudioProcessor& p, std::vector<std::pair<const char*, float>> values)
    {
        for (auto& [id, v] : values)
            fervaline::ParameterBinding (p.getParameterState(), id).setValue (v);
    }

    void BM_DynamicsBesideSoxCompand (benchmark::State& state, const char* name,
                                      std::vector<std::pair<const char*, float>> settings, std::vector<const char*> compand)
    {
        auto effect = fervaline::PluginTypeBase::findType (name)->createInstance();
        auto* suiteEffect = dynamic_cast<fervaline::FervalineAudioProcessor*> (effect.get());
        setPlainValues (*suiteEffect, settings);
        double effectSeconds = 0.0, soxSeconds = 0.0;

        for (auto _ : state)
        {
            effectSeconds += renderNoise (*effect);
            soxSeconds += soxCompandSeconds (juce::StringArray (compand.data(), (int) compand.size()));
        }

        state.counters["us_per_block"] = effectSeconds / (double) state.iterations() / blocksInNoise() * 1.0e6;
        state.counters["sox_s"] = soxSeconds / (double) state.iterations();
        state.counters["ratio"] = effectSeconds / soxSeconds;
    }

    /** Blocks of the noise through a per-block callable, in turns with a peer; the ratio of their times. */
    template <typename First, typename Second>
    void timeInTurns (benchmark::State& state, First&& first, Second&& second)
    {
        juce::AudioBuffer<float> noise (pinkNoise());
        double firstSeconds = 0.0, secondSeconds = 0.0;
        constexpr int blocksPerRun = 64;

        auto timeRun = [&] (auto& process, int start)
        {
            auto t0 = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                float* channels[] = { noise.getWritePointer (0, start + b * blockSize), noise.getWritePointer (1, start + b * blockSize) };
                juce::AudioBuffer<float> view (channels, 2, blockSize);
                process (view);
            }

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        };

        for (auto _ : state)
        {
            noise.makeCopyOf (pinkNoise(), true);

            for (int start = 0; start + blocksPerRun * blockSize <= noise.getNumSamples(); start += blocksPerRun * blockSize)
            {
                firstSeconds += timeRun (first, start);
                secondSeconds += timeRun (second, start);
            }

            benchmark::DoNotOptimize (noise.getReadPointer (1)[0]);
        }

        const auto n = (double) state.iterations() * (double) (noise.getNumSamples() / (blocksPerRun * blockSize) * blocksPerRun);
        state.counters["us_per_block"] = firstSeconds / n * 1.0e6;
        state.counters["peer_us_per_block"] = secondSeconds / n * 1.0e6;
        state.counters["ratio"] = firstSeconds / secondSeconds;
    }

    /** The plain peer: a follower and one exp/ln gain per sample, applied to both channels. */
    struct PlainGainLoop
    {
        float envelope = 0.0f;

        void operator() (juce::AudioBuffer<float>& b)
        {
            auto* l = b.getWritePointer (0);
            auto* r = b.getWritePointer (1);

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const auto x = std::max (std::abs (l[i]), std::abs (r[i]));
                envelope = (envelope - x) * 0.999f + x;
                const auto g = envelope > 0.0316f ? std::exp ((std::log (envelope) + 3.454f) * -0.5f) : 1.0f;
                l[i] *= g;
                r[i] *= g;
            }
        }
    };

    void BM_DynamicsEngineBesidePlainLoop (benchmark::State& state)
    {
        fervaline::DynamicsProcessor engine;
        engine.sampleRate = (float) rate;
        engine.prepare();
        engine.setParameters ({});
        auto process = [&] (juce::AudioBuffer<float>& b) { engine.process (b); };
        PlainGainLoop plain;
        timeInTurns (state, process, plain);
    }

    void BM_DuckerBesidePlainLoop (benchmark::State& state)
    {
        fervaline::DuckerAudioProcessor ducker;
        setPlainValues (ducker, { { "sidechain", 0.0f } });
        ducker.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (3, blockSize);

        auto process = [&] (juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, b, c, 0, blockSize);

            block.copyFrom (2, 0, b, 0, 0, blockSize);
            ducker.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                b.copyFrom (c, 0, block, c, 0, blockSize);
        };

        // The peer copies the same channels around its loop, so only the gain work differs.
        PlainGainLoop plain;
        auto peer = [&] (juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, b, c, 0, blockSize);

            block.copyFrom (2, 0, b, 0, 0, blockSize);
            juce::AudioBuffer<float> main (block.getArrayOfWritePointers(), 2, blockSize);
            plain (main);

            for (int c = 0; c < 2; ++c)
                b.copyFrom (c, 0, block, c, 0, blockSize);
        };

        timeInTurns (state, process, peer);
    }
}

BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, Compressor, "#FCompressor",
                   { { "lookahead", 10.0f }, { "useSidechain", 1.0f }, { "filterState", 1.0f } },
                   { "0.05,0.5", "-90,-90,-30,-30,0,-15" })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, BusCompressor, "#FBus Compressor", {},
                   { "0.05,0.5", "-90,-90,-30,-30,0,-15" })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, GateExpander, "#FGate/Expander", { { "threshold", -40.0f }, { "ratio", 2.0f } },
                   { "0.01,0.1", "-90,-115,-40,-40,0,0" })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, Limiter, "#FLimiter", { { "ceiling", -6.0f } },
                   { "0.001,0.3", "-90,-90,-6,-6,0,-6" })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DynamicsEngineBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DuckerBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    for (auto* type : fervaline::PluginTypeBase::getAllTypes())
        benchmark::RegisterBenchmark (("BM_Effect/" + type->getName().toStdString()).c_str(), BM_Effect, type)
            ->Unit (benchmark::kMillisecond)->Iterations (3);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
