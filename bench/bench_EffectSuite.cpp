// The suite's effects on the audio thread's terms: each registered effect runs 60 s of 48 kHz
// stereo pink noise (made by sox) in 128-frame blocks, reporting microseconds per block and times
// real time. The framework's own cost: the copy test effect beside a bare juce::AudioProcessor
// doing the same copy at a gain, measured in turns within one run (ratio; 1 means the base's block
// path costs nothing). Echo Atelier's heaviest setting runs beside sox's "echos" with 20 taps
// over the same noise file (ratio of the times; sox's includes reading and writing the file), and
// one instance's resident memory is read at 48 and 96 kHz. Spanhall8 runs beside sox's
// "reverb 50 50 100 100 0 0" the same way.

#include "fervaline_BenchMain.h"
#include "../tests/effects/support/fervaline_CopyTestEffect.h"

#include <effects/dsp/fervaline_ModulationOscillator.h>
#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PluginType.h>
#include <effects/processors/fervaline_CrossoverAudioProcessor.h>
#include <effects/processors/fervaline_DelayDesignerAudioProcessor.h>
#include <effects/processors/fervaline_ReverbAudioProcessor.h>
#include <effects/processors/fervaline_DuckerAudioProcessor.h>
#include <effects/processors/fervaline_EqualiserAudioProcessor.h>
#include <effects/processors/fervaline_DynamicsProcessor.h>

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace
{
    // It equals the -r 48000 given to sox in pinkNoise(), so the file's samples go to the
    // processors as they are, with no resampling step.
    constexpr double rate = 48000.0;
    // One block lasts 128 / 48000 s, about 2.67 ms; the x_realtime counters divide this span by
    // the measured time per block.
    constexpr int blockSize = 128;

    // The buffer is built on the first call, which may run sox, and later calls return the same
    // one. Callers that process in place must copy it first, since one changed sample would alter
    // the input of the benchmarks that follow.
    const juce::AudioBuffer<float>& pinkNoise()
    {
        static juce::AudioBuffer<float> noise = []
        {
            auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_pink60.wav");
            juce::ChildProcess sox;

            // A file left by an earlier run is reused, so sox runs only when there is none. The
            // tests short-circuit in order: start, wait up to 120 s, then look at the exit code. A
            // failure is only logged; the reader below then decides what the buffer holds.
            if (! file.existsAsFile()
                 && (! sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point",
                                                      file.getFullPathName(), "synth", "60", "pinknoise", "vol", "0.5" })
                      || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0))
                juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark's noise");

            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            // Without a reader the buffer is one block long rather than empty, so blocksInNoise()
            // gives 1 and the divisions by it stay finite.
            juce::AudioBuffer<float> b (2, reader != nullptr ? (int) reader->lengthInSamples : blockSize);
            // A newly sized AudioBuffer holds undefined samples; clearing it makes the buffer
            // silent when there is no reader to fill it.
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
        // A call is a full cycle of prepare, render and release, so the same instance can be
        // passed in again on the next iteration. Only processBlock() is timed, not the
        // preparation.
        p.prepareToPlay (rate, blockSize);
        // processBlock() works in place and needs the larger of the input and output channel
        // counts; the floor of 2 keeps room for both channels of the noise.
        juce::AudioBuffer<float> block (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double seconds = 0.0;

        // Only whole blocks are run, the same count as blocksInNoise() gives; a shorter tail would
        // be dropped.
        for (int start = 0; start + blockSize <= noise.getNumSamples(); start += blockSize)
        {
            // The block is refilled before each call because the processor overwrites it, and this
            // happens before the clock starts. With c % 2, channels past the second get left and
            // right again, so further buses carry signal too.
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, noise, c % 2, start, blockSize);

            auto t0 = std::chrono::steady_clock::now();
            p.processBlock (block, midi);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            // Reading one output sample into the benchmark's sink keeps the compiler from treating
            // the rendered block as unused.
            benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
        }

        p.releaseResources();
        return seconds;
    }

    // The integer division comes before the cast and drops a partial block: 60 s at 48 kHz is
    // 2,880,000 samples, so 22,500 blocks.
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
            // The gain is loaded once per block, so the sample loop runs with a constant: 4.0 /
            // 5.0 = 0.8.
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

        // Held on a scale that processBlock() divides by 5; changing it without the effect's
        // parameter in the benchmark below would give the two peers different gains.
        std::atomic<float> gain { 4.0f };
    };

    // One instance serves all the iterations, and renderNoise() prepares it anew for each. The
    // type is borrowed, not owned, so it has to outlive the run.
    void BM_Effect (benchmark::State& state, fervaline::PluginTypeBase* type)
    {
        auto effect = type->createInstance();
        double seconds = 0.0;

        for (auto _ : state)
            seconds += renderNoise (*effect);

        // Time per iteration, then per block. If 3 iterations took 0.6 s in total, one took 0.2 s,
        // which over 22,500 blocks is 8.9 us per block, and 2.67 ms / 8.9 us is 300 times real
        // time.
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
        // 64 blocks are 8192 samples, about 171 ms of sound between two readings of the clock.
        constexpr int blocksPerRun = 64;

        // The caller must leave 64 whole blocks after firstSample, because the pointers are formed
        // without a further range check.
        auto timeRun = [&] (juce::AudioProcessor& p, int firstSample)
        {
            auto t0 = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                // The view refers to the noise copy's own samples and owns none, so building it
                // copies no audio and the processor's result lands straight in the copy.
                float* channels[] = { noise.getWritePointer (0, firstSample + b * blockSize),
                                      noise.getWritePointer (1, firstSample + b * blockSize) };
                juce::AudioBuffer<float> view (channels, 2, blockSize);
                p.processBlock (view, midi);
            }

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        };

        for (auto _ : state)
        {
            // Each round puts the level back: the two processors together leave 0.8 x 0.8 = 0.64
            // of it, and 60 rounds without a fresh copy would end near 2e-12. The flag true lets
            // the buffer keep its storage instead of allocating again.
            noise.makeCopyOf (pinkNoise(), true);

            for (int start = 0; start + blocksPerRun * blockSize <= noise.getNumSamples(); start += blocksPerRun * blockSize)
            {
                // Both take the same stretch one after the other, so the bare processor works on
                // what the effect has just written.
                effectSeconds += timeRun (effect, start);
                bareSeconds += timeRun (bare, start);
            }

            benchmark::DoNotOptimize (noise.getReadPointer (1)[0]);
        }

        // This counts the blocks really run, in whole runs of 64: 2,880,000 / 8192 gives 351 runs,
        // so 22,464 blocks per iteration. blocksInNoise() would be too high here, as the remainder
        // past the last run is not processed.
        const auto n = (double) state.iterations() * (double) (noise.getNumSamples() / (blocksPerRun * blockSize) * blocksPerRun);
        state.counters["effect_us_per_block"] = effectSeconds / n * 1.0e6;
        state.counters["bare_us_per_block"] = bareSeconds / n * 1.0e6;
        // Both sides ran the same number of blocks, so the totals can be divided as they are.
        state.counters["ratio"] = effectSeconds / bareSeconds;
    }
}

namespace
{
    using Echo = fervaline::DelayDesignerAudioProcessor;

    // The value is given in the parameter's own unit and converted, since setValueNotifyingHost()
    // takes 0 to 1. The index must belong to a RangedAudioParameter, because the cast's result is
    // used directly.
    void setPlain (Echo& echo, int index, float plain)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (echo.getParameters()[index]);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** Every tap on at delays spread over 50 .. 1000 ms, filters on, transposed by +-7, the
        first tap fed back. */
    void setEchoStress (Echo& echo)
    {
        // Each tap differs only in delay, pan and the sign of its transposition; the remaining
        // values are shared. Changing the delays here means changing soxEchosSeconds() too, which
        // repeats the same formula.
        for (int t = 0; t < Echo::numTaps; ++t)
        {
            auto tap = [&] (Echo::TapParameter role, float v) { setPlain (echo, Echo::getTapParameterIndex (t, role), v); };
            tap (Echo::tapEnable, 1.0f);
            // With 20 taps, t = 0 gives 50 ms and t = 19 gives 1000 ms.
            tap (Echo::delayMS, 50.0f + 50.0f * (float) t);
            tap (Echo::filterEnable, 1.0f);
            tap (Echo::lowcut, 200.0f);
            tap (Echo::highcut, 6000.0f);
            tap (Echo::transposeEnable, 1.0f);
            tap (Echo::transpose, t % 2 == 0 ? 7.0f : -7.0f);
            // The pan climbs in steps of 0.1 from -1.0 at the first tap to 0.9 at the twentieth.
            tap (Echo::pan, (float) t / 10.0f - 1.0f);
            tap (Echo::level, -12.0f);
        }

        // The feedback settings belong to the whole effect rather than to a tap, so they are set
        // once, after the loop and by their own indices.
        setPlain (echo, Echo::feedbackEnableIndex, 1.0f);
        setPlain (echo, Echo::feedbackLevelIndex, -12.0f);
    }

    /** The seconds sox takes to run the effect arguments over the noise file (reading and
        writing included); 0 when it fails. */
    double soxSeconds (const juce::StringArray& effectArguments)
    {
        // The name has to match the one in pinkNoise(), which writes the file.
        auto in = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_pink60.wav");
        auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_sox_out.wav");
        // It also has to come before the clock is read, or a first call would count the making of
        // the noise as the effect's time.
        pinkNoise();   // makes the file
        // Order matters to sox: format options apply to the file named after them, here the output
        // as 32-bit float, and the effects follow the output file.
        juce::StringArray args { "sox", in.getFullPathName(), "-b", "32", "-e", "floating-point", out.getFullPathName() };
        args.addArray (effectArguments);

        juce::ChildProcess sox;
        auto t0 = std::chrono::steady_clock::now();

        // The three tests run in order and the first that fails ends the attempt. The 0 returned
        // then tells the callers to report a ratio of 0 instead of dividing by it.
        if (! sox.start (args) || ! sox.waitForProcessToFinish (600000) || sox.getExitCode() != 0)
        {
            juce::Logger::writeToLog ("*** ERROR: sox " + effectArguments[0] + " did not run");
            return 0.0;
        }

        // The span covers starting the process as well as its work.
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        out.deleteFile();
        return seconds;
    }

    double soxEchosSeconds()
    {
        juce::StringArray args;

        // sox takes at most 7 delays per "echos": four in a row of 5 make the 20.
        for (int t = 0; t < Echo::numTaps; ++t)
        {
            // A new effect opens at t = 0, 5, 10 and 15, with input and output gains of 1. The
            // first thus takes the delays 50 to 250 ms, the second 300 to 500 ms, and so on up to
            // 1000 ms.
            if (t % 5 == 0)
                args.addArray ({ "echos", "1", "1" });

            // Each pair is a delay in milliseconds and its decay; the delays are those
            // setEchoStress() gives the taps.
            args.addArray ({ juce::String (50 + 50 * t), "0.05" });
        }

        return soxSeconds (args);
    }

    void BM_EchoAtelierStressBesideSoxEchos (benchmark::State& state)
    {
        Echo echo;
        setEchoStress (echo);
        double echoSeconds = 0.0, soxTotal = 0.0;

        for (auto _ : state)
        {
            // The effect and sox run within the same iteration, so both totals cover the same
            // number of passes over the noise.
            echoSeconds += renderNoise (echo);
            soxTotal += soxEchosSeconds();
        }

        const auto n = (double) state.iterations();
        state.counters["us_per_block"] = echoSeconds / n / blocksInNoise() * 1.0e6;
        state.counters["x_realtime"] = (blockSize / rate) / (echoSeconds / n / blocksInNoise());
        state.counters["sox_echos_s"] = soxTotal / n;
        // soxSeconds() adds 0 when it fails, so a total of 0 means there is nothing to divide by.
        state.counters["ratio_to_sox"] = soxTotal > 0.0 ? echoSeconds / soxTotal : 0.0;
    }

    // Linux lists a process's sizes in this file in pages: first the whole address space, then the
    // resident part. Only the second is used, times the page size: 25,600 pages of 4096 bytes are
    // 100 MiB. If the file can't be opened, both numbers stay 0 and so does the result.
    double residentMegabytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long size = 0, resident = 0;
        statm >> size >> resident;
        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    void BM_EchoAtelierResidentMemory (benchmark::State& state)
    {
        // The rate comes from the Arg() values at the registration, so the function runs once for
        // 48000 and once for 96000.
        const auto sampleRate = (double) state.range (0);
        double grown = 0.0;

        for (auto _ : state)
        {
            // The first reading comes before the instance exists and the second while it is still
            // alive, so the difference covers both construction and prepareToPlay(). Resident
            // memory counts only pages that have been touched, so storage that is reserved but not
            // written does not show up in full.
            const auto before = residentMegabytes();
            auto echo = std::make_unique<Echo>();
            echo->prepareToPlay (sampleRate, blockSize);
            grown = residentMegabytes() - before;
            benchmark::DoNotOptimize (echo.get());
        }

        state.counters["resident_MiB"] = grown;
        // A computed figure to hold against the measured one: at 48 kHz, 40 x 484,800 floats of 4
        // bytes make about 74 MiB, and at 96 kHz twice that.
        state.counters["lines_MiB"] = 40.0 * std::ceil (sampleRate * 10.1) * sizeof (float) / (1024.0 * 1024.0);
    }
}

namespace
{
    void BM_Spanhall8BesideSoxReverb (benchmark::State& state)
    {
        // No parameter is set, so the reverb runs with the values it has after construction.
        fervaline::ReverbAudioProcessor reverb;
        double reverbSeconds = 0.0, soxTotal = 0.0;

        for (auto _ : state)
        {
            reverbSeconds += renderNoise (reverb);
            // The list is sox's effect name followed by its arguments; soxSeconds() uses the first
            // entry in its error message.
            soxTotal += soxSeconds ({ "reverb", "50", "50", "100", "100", "0", "0" });
        }

        const auto n = (double) state.iterations();
        state.counters["us_per_block"] = reverbSeconds / n / blocksInNoise() * 1.0e6;
        state.counters["x_realtime"] = (blockSize / rate) / (reverbSeconds / n / blocksInNoise());
        state.counters["sox_reverb_s"] = soxTotal / n;
        state.counters["ratio_to_sox"] = soxTotal > 0.0 ? reverbSeconds / soxTotal : 0.0;
    }
}

// One iteration already renders the full minute and runs sox on it, so the count is fixed at 1
// instead of letting the library repeat it. The unit affects the library's own time column only,
// not the counters.
BENCHMARK (BM_Spanhall8BesideSoxReverb)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_EchoAtelierStressBesideSoxEchos)->Unit (benchmark::kMillisecond)->Iterations (1);
// Each Arg() registers a separate run of the same function, which reads its value through
// state.range (0).
BENCHMARK (BM_EchoAtelierResidentMemory)->Arg (48000)->Arg (96000)->Iterations (1);

BENCHMARK (BM_CopyEffectBesideBareProcessor)->Unit (benchmark::kMillisecond)->Iterations (60);

//==============================================================================
// The dynamics effects beside sox's compand over the same noise file (wall time of the whole
// render against the effect's blocks; ratio below 1: the effect is the faster), and the bare
// engine and the Ducker beside plain loops doing one gain a sample.
namespace
{
    // Reading the noise first makes sure the attempt to create the file has been made before its
    // path is handed to sox.
    juce::File pinkNoiseFile()
    {
        pinkNoise();
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_pink60.wav");
    }

    double soxCompandSeconds (const juce::StringArray& compand)
    {
        auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_compand.wav");
        // pinkNoiseFile() is called while the arguments are built, ahead of the clock, so making
        // the noise is not part of the measured time.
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

    // Ids are matched by text and values are in the parameter's own unit. Parameters not listed
    // keep what they had, so an empty list leaves the effect at its starting settings.
    void setPlainValues (fervaline::FervalineAudioProcessor& p, std::vector<std::pair<const char*, float>> values)
    {
        for (auto& [id, v] : values)
            fervaline::ParameterBinding (p.getParameterState(), id).setValue (v);
    }

    void BM_DynamicsBesideSoxCompand (benchmark::State& state, const char* name,
                                      std::vector<std::pair<const char*, float>> settings, std::vector<const char*> compand)
    {
        // The name must be that of a registered type, since the result is used without a test.
        auto effect = fervaline::PluginTypeBase::findType (name)->createInstance();
        // The instance is needed under two types: renderNoise() takes it as a plain processor,
        // while setPlainValues() needs the suite's own base class to reach the parameter state.
        auto* suiteEffect = dynamic_cast<fervaline::FervalineAudioProcessor*> (effect.get());
        setPlainValues (*suiteEffect, settings);
        double effectSeconds = 0.0, soxSeconds = 0.0;

        for (auto _ : state)
        {
            effectSeconds += renderNoise (*effect);
            // The strings become separate command-line words after "compand": first the attack and
            // decay times, then the transfer curve.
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
        // Both callables write into this one copy, and the second gets what the first has just
        // left in the same samples. The comparison therefore suits work whose cost does not depend
        // much on the signal.
        juce::AudioBuffer<float> noise (pinkNoise());
        double firstSeconds = 0.0, secondSeconds = 0.0;
        constexpr int blocksPerRun = 64;

        // The callable is taken by reference, so one with state, such as PlainGainLoop, carries it
        // from run to run instead of starting over in a copy.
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
            // Without this refill each round would process the output of the one before, and
            // repeated gains would move the level further and further from the noise.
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
        // The envelope outlives the call, so the follower runs on across block borders; resetting
        // it per block would make the gain jump every 128 samples.
        float envelope = 0.0f;

        void operator() (juce::AudioBuffer<float>& b)
        {
            auto* l = b.getWritePointer (0);
            auto* r = b.getWritePointer (1);

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                // The louder channel drives a single gain for both, which keeps the balance
                // between left and right.
                const auto x = std::max (std::abs (l[i]), std::abs (r[i]));
                // A one-pole follower that moves 0.001 of the way to x per sample: from 0 with x
                // held at 1 it is at 0.001 after one sample and near 0.63 after 1000.
                envelope = (envelope - x) * 0.999f + x;
                // 3.454 is -ln (0.0316), so the gain is (envelope / 0.0316) to the power -0.5 and
                // starts from 1 at the threshold without a step. An envelope of 0.316 gives 0.316,
                // which is 10 dB down for 20 dB over. The comparison also keeps a zero envelope
                // away from the logarithm.
                const auto g = envelope > 0.0316f ? std::exp ((std::log (envelope) + 3.454f) * -0.5f) : 1.0f;
                l[i] *= g;
                r[i] *= g;
            }
        }
    };

    void BM_DynamicsEngineBesidePlainLoop (benchmark::State& state)
    {
        // The engine is driven directly, with no processor around it. Its rate is a plain field
        // that has to be filled in by hand, and this is done before prepare().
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
        // Three channels: the stereo signal and a third that carries a copy of the left noise.
        // Both callables below share this block, which works because each fills all three channels
        // before using it.
        juce::AudioBuffer<float> block (3, blockSize);

        auto process = [&] (juce::AudioBuffer<float>& b)
        {
            // The view from timeInTurns() has only two channels, so the audio goes into the wider
            // block and back again; these copies count in the measured time.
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
            // A two-channel view of the shared block, so the loop changes the stereo pair in place
            // and leaves the third channel alone.
            juce::AudioBuffer<float> main (block.getArrayOfWritePointers(), 2, blockSize);
            plain (main);

            for (int c = 0; c < 2; ++c)
                b.copyFrom (c, 0, block, c, 0, blockSize);
        };

        timeInTurns (state, process, peer);
    }
}

// The word after the function's name becomes part of the benchmark's name, and the rest are its
// arguments. The curve lists pairs of input and output level in dB: from -30 to 0 in, the output
// climbs only from -30 to -15, a ratio of 2:1.
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, Compressor, "#FCompressor",
                   { { "lookahead", 10.0f }, { "useSidechain", 1.0f }, { "filterState", 1.0f } },
                   { "0.05,0.5", "-90,-90,-30,-30,0,-15" })->Unit (benchmark::kMillisecond)->Iterations (3);
// The empty list leaves the effect's parameters as constructed; the curve is the same 2:1 above
// -30 dB.
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, BusCompressor, "#FBus Compressor", {},
                   { "0.05,0.5", "-90,-90,-30,-30,0,-15" })->Unit (benchmark::kMillisecond)->Iterations (3);
// Levels above -40 dB pass unchanged; below it the output falls faster than the input, reaching
// -115 at -90.
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, GateExpander, "#FGate/Expander", { { "threshold", -40.0f }, { "ratio", 2.0f } },
                   { "0.01,0.1", "-90,-115,-40,-40,0,0" })->Unit (benchmark::kMillisecond)->Iterations (3);
// From -6 dB up the curve is flat at -6, matching the ceiling the effect is given.
BENCHMARK_CAPTURE (BM_DynamicsBesideSoxCompand, Limiter, "#FLimiter", { { "ceiling", -6.0f } },
                   { "0.001,0.3", "-90,-90,-6,-6,0,-6" })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DynamicsEngineBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DuckerBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (3);


//==============================================================================
// The Equaliser with five peak bands beside sox chaining five equalizer effects over the same
// noise file (wall time; below 1 the effect is the faster) and beside a plain loop over the same
// ten biquads (five bands, two channels) precomputed (ratio). The Crossover at order 10, steady and
// while its bands glide (a new frequency every 16 blocks, so the 1000-sample glide always runs),
// beside a plain loop over the same 3 x 2 cascades of ten sections (ratio).
namespace
{
    // A row holds a band's frequency in Hz, its Q and its gain in dB. The effect, sox and the
    // plain biquads are all set from this table, so an edit here reaches the three of them.
    constexpr float equaliserBands[][3] = { { 100, 1, 6 }, { 400, 2, -4 }, { 1500, 1, 3 }, { 5000, 4, -8 }, { 12000, 0.7f, 5 } };

    // The effects are passed as one chain to a single sox process, so its start and its file
    // access are counted once and not once per band.
    double soxChainSeconds (const juce::StringArray& effects)
    {
        auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_sox_out.wav");
        juce::StringArray args { "sox", pinkNoiseFile().getFullPathName(), "-b", "32", "-e", "floating-point", out.getFullPathName() };
        args.addArray (effects);
        juce::ChildProcess sox;
        auto t0 = std::chrono::steady_clock::now();

        if (! sox.start (args) || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0)
            juce::Logger::writeToLog ("*** ERROR: sox did not run");

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        out.deleteFile();
        return seconds;
    }

    /** The noise through a per-block callable over a copy of it, in blocks of 128; the seconds. */
    template <typename Process>
    double plainLoopSeconds (Process&& process)
    {
        // A fresh copy per call, made before the clock starts, because the callable may filter the
        // samples in place.
        juce::AudioBuffer<float> noise (pinkNoise());
        auto t0 = std::chrono::steady_clock::now();

        // The callable gets the whole buffer and an offset, and must touch only the blockSize
        // samples from start on.
        for (int start = 0; start + blockSize <= noise.getNumSamples(); start += blockSize)
            process (noise, start);

        benchmark::DoNotOptimize (noise.getReadPointer (0)[0]);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    }

    void BM_EqualiserBesideSoxAndPlainBiquads (benchmark::State& state)
    {
        fervaline::EqualiserAudioProcessor eq;
        juce::StringArray sox;
        std::vector<juce::IIRCoefficients> sets;

        for (int b = 0; b < 5; ++b)
        {
            const auto n = juce::String (b + 1);
            // The pointer belongs to a temporary string that lives until the end of this
            // statement. That is long enough, since setPlainValues() has finished with it by then;
            // keeping the pointer for later would not work.
            setPlainValues (eq, { { ("band" + n + "State").toRawUTF8(), 1.0f } });
            fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Frequency").setValue (equaliserBands[b][0]);
            fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Q").setValue (equaliserBands[b][1]);
            fervaline::ParameterBinding (eq.getParameterState(), "band" + n + "Gain").setValue (equaliserBands[b][2]);
            // The q after the number tells sox to read the width as a Q; bare, it would be taken
            // in another unit.
            sox.addArray ({ "equalizer", juce::String (equaliserBands[b][0]), juce::String (equaliserBands[b][1]) + "q", juce::String (equaliserBands[b][2]) });
            // The sets are stored in band order, which the plain loop relies on when it uses one
            // band index for both the coefficients and the filter state.
            sets.push_back (fervaline::makeEqualiserCoefficients (rate, equaliserBands[b][0], equaliserBands[b][1], equaliserBands[b][2], 2));
        }

        double effectSeconds = 0.0, soxTotal = 0.0, plainSeconds = 0.0;

        for (auto _ : state)
        {
            effectSeconds += renderNoise (eq);
            soxTotal += soxChainSeconds (sox);

            // Indexed by band, channel and the two delay values. It is declared inside the
            // iteration, so each pass over the noise starts from silence.
            float z[5][2][2] {};
            plainSeconds += plainLoopSeconds ([&] (juce::AudioBuffer<float>& b, int start)
            {
                for (int c = 0; c < 2; ++c)
                {
                    auto* s = b.getWritePointer (c, start);

                    // The bands run in series on the same samples: one band filters the whole
                    // block, and the next takes its output as input.
                    for (int band = 0; band < 5; ++band)
                    {
                        const auto* k = sets[(size_t) band].coefficients;
                        // The state is kept in locals during the sample loop and has to be written
                        // back after it, or the next block would start from old values and click
                        // at the border.
                        auto z1 = z[band][c][0], z2 = z[band][c][1];

                        for (int i = 0; i < blockSize; ++i)
                        {
                            const auto x = s[i];
                            // A transposed direct form II biquad: JUCE stores the three
                            // feedforward coefficients first, then the two feedback ones, already
                            // divided by a0. For a lone 1 from silence, y is k[0], and the next
                            // output is k[1] - k[3] * k[0].
                            const auto y = k[0] * x + z1;
                            // z1 must be updated before z2, because it needs the z2 left by the
                            // previous sample.
                            z1 = k[1] * x - k[3] * y + z2;
                            z2 = k[2] * x - k[4] * y;
                            s[i] = y;
                        }

                        z[band][c][0] = z1;
                        z[band][c][1] = z2;
                    }
                }
            });
        }

        state.counters["us_per_block"] = effectSeconds / (double) state.iterations() / blocksInNoise() * 1.0e6;
        // Both totals were summed over the same iterations, so no count is needed in the ratio.
        state.counters["ratio_to_sox"] = effectSeconds / soxTotal;
        state.counters["ratio_to_plain"] = effectSeconds / plainSeconds;
    }

    void BM_CrossoverOrder10BesidePlainCascades (benchmark::State& state, bool gliding)
    {
        fervaline::CrossoverAudioProcessor crossover;

        for (auto* id : { "band1Slope", "band2Slope", "band3Slope" })
            fervaline::ParameterBinding (crossover.getParameterState(), id).setValue (10.0f);

        // One cascade for each band and channel, as each carries its own filter state. They live
        // outside the iterations, so that state runs on from one pass to the next.
        fervaline::design::SectionCascade cascades[3][2];
        // These centres stay fixed in both variants: while the effect's second band moves in the
        // gliding run, its plain counterpart remains at 1000 Hz.
        const double centres[] = { 200, 1000, 5000 };

        for (int b = 0; b < 3; ++b)
            for (auto& c : cascades[b])
                fervaline::design::designButterworth (fervaline::design::Shape::bandPass, 10,
                                                      fervaline::makeCrossoverDesign (rate, centres[b], 1.0, 10), c);

        juce::AudioBuffer<float> block (6, blockSize);
        juce::MidiBuffer midi;
        // The binding is made once and kept, so the loop can change the frequency without looking
        // up the parameter by its id again.
        fervaline::ParameterBinding band2 (crossover.getParameterState(), "band2Frequency");
        double effectSeconds = 0.0, plainSeconds = 0.0;
        juce::AudioBuffer<float> split (6, blockSize);

        for (auto _ : state)
        {
            auto& noise = pinkNoise();
            crossover.prepareToPlay (rate, blockSize);
            int n = 0;

            for (int start = 0; start + blockSize <= noise.getNumSamples(); start += blockSize, ++n)
            {
                // The target swaps every 16 blocks: n = 0 sets 800 Hz, 16 sets 1200, 32 sets 800
                // again. It has to alternate, since setting the same value twice would change
                // nothing. The call sits outside the clock, so only what processBlock() does in
                // response is measured.
                if (gliding && n % 16 == 0)
                    band2.setValue (n % 32 == 0 ? 800.0f : 1200.0f);

                // All six channels are refilled for each block, left noise on the even ones and
                // right on the odd, because the crossover has overwritten them.
                for (int c = 0; c < 6; ++c)
                    block.copyFrom (c, 0, noise, c % 2, start, blockSize);

                auto t0 = std::chrono::steady_clock::now();
                crossover.processBlock (block, midi);
                effectSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            }

            plainSeconds += plainLoopSeconds ([&] (juce::AudioBuffer<float>& b, int start)
            {
                for (int band = 0; band < 3; ++band)
                {
                    for (int c = 0; c < 2; ++c)
                    {
                        // Each band filters its own copy, as the cascade works in place and the
                        // next band needs the unfiltered input. Band 2, right, lands in channel 2
                        // x 2 + 1 = 5. The copying is part of the loop's time.
                        split.copyFrom (band * 2 + c, 0, b, c, start, blockSize);
                        cascades[band][c].process (split.getWritePointer (band * 2 + c), blockSize);
                    }
                }

                benchmark::DoNotOptimize (split.getReadPointer (5)[0]);
            });
        }

        state.counters["us_per_block"] = effectSeconds / (double) state.iterations() / blocksInNoise() * 1.0e6;
        state.counters["ratio_to_plain"] = effectSeconds / plainSeconds;
    }
}

BENCHMARK (BM_EqualiserBesideSoxAndPlainBiquads)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_CrossoverOrder10BesidePlainCascades, Steady, false)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (BM_CrossoverOrder10BesidePlainCascades, Gliding, true)->Unit (benchmark::kMillisecond)->Iterations (3);

//==============================================================================
// The delays, Chorus and Flanger beside sox's echos, chorus and flanger over the same noise file
// (wall time of the whole sox run, its file reading included), Stereo Mono, Mono Stereo and the
// Crusher beside plain loops of their arithmetic, and the modulation oscillator's 128 values
// beside a plain std::sin loop.
namespace
{
    /** Seconds sox takes to run the effect over the whole noise file into nothing; 0 on failure. */
    double soxSeconds (const std::vector<std::string>& effect)
    {
        // The -n in place of an output file makes sox discard the result, so unlike the overload
        // taking a StringArray this one includes no writing. The argument's type chooses between
        // the two.
        juce::StringArray args { "sox", pinkNoiseFile().getFullPathName(), "-n" };

        for (auto& word : effect)
            args.add (word);

        juce::ChildProcess sox;
        const auto t0 = std::chrono::steady_clock::now();

        if (! sox.start (args) || ! sox.waitForProcessToFinish (120000) || sox.getExitCode() != 0)
        {
            juce::Logger::writeToLog ("*** ERROR: sox could not run " + args.joinIntoString (" "));
            return 0.0;
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    }

    // Plain std types in the arguments: the benchmark keeps them past the toolkit's leak check.
    void BM_EffectBesideSox (benchmark::State& state, std::string name, std::vector<std::string> soxEffect)
    {
        auto* type = fervaline::PluginTypeBase::findType (name);

        // The test comes before the measuring loop, where the library allows a benchmark to be
        // skipped; the return keeps the null type from being used.
        if (type == nullptr)
        {
            state.SkipWithError ("effect not registered");
            return;
        }

        auto effect = type->createInstance();
        double effectTime = 0.0, soxTime = 0.0;

        for (auto _ : state)
        {
            effectTime += renderNoise (*effect);
            soxTime += soxSeconds (soxEffect);
        }

        // Counted over all the iterations, so it divides the summed times directly.
        const auto blocks = (double) state.iterations() * blocksInNoise();
        state.counters["us_per_block"] = effectTime / blocks * 1.0e6;
        state.counters["sox_us_per_block"] = soxTime / blocks * 1.0e6;
        state.counters["ratio"] = soxTime > 0.0 ? effectTime / soxTime : 0.0;
    }

    /** The effect's blocks in turns with the plain loop (which takes left, right and a count). */
    template <typename PlainLoop>
    void effectBesidePlainLoop (benchmark::State& state, const char* name,
                                std::vector<std::pair<const char*, float>> settings, PlainLoop&& plain)
    {
        auto effect = fervaline::PluginTypeBase::findType (name)->createInstance();
        setPlainValues (*dynamic_cast<fervaline::FervalineAudioProcessor*> (effect.get()), settings);
        // Prepared once, after the settings are in place. timeInTurns() does not prepare it again,
        // so the effect's internal state runs on through the rounds.
        effect->prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        auto process = [&] (juce::AudioBuffer<float>& b) { effect->processBlock (b, midi); };
        // An adapter from the buffer timeInTurns() passes to the raw pointers the plain loops
        // take; both sides work in place on the same samples.
        auto peer = [&] (juce::AudioBuffer<float>& b) { plain (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples()); };
        timeInTurns (state, process, peer);
    }

    void BM_StereoMonoBesidePlainLoop (benchmark::State& state)
    {
        // -6 dB as a factor, about 0.501, matching the gain parameter set on the effect.
        const float g = std::pow (10.0f, -6.0f / 20.0f);
        effectBesidePlainLoop (state, "#FStereo Mono", { { "gain", -6.0f } }, [g] (float* l, float* r, int n)
        {
            // The right channel is read here before the second loop scales it; swapping the loops
            // would apply the gain to it twice in the mix. For l = 0.8 and r = 0.4 the left
            // becomes 0.6 x 0.501 = 0.301 and the right then 0.200.
            for (int i = 0; i < n; ++i)
                l[i] = (l[i] + r[i]) * 0.5f * g;

            for (int i = 0; i < n; ++i)
                r[i] *= g;
        });
    }

    void BM_MonoStereoBesidePlainLoop (benchmark::State& state)
    {
        const float g = std::pow (10.0f, -6.0f / 20.0f);
        effectBesidePlainLoop (state, "#FMono Stereo", { { "gain", -6.0f } }, [g] (float* l, float* r, int n)
        {
            // Only the left input is used; the right samples are overwritten with the scaled left
            // ones.
            for (int i = 0; i < n; ++i)
                r[i] = l[i] = l[i] * g;
        });
    }

    void BM_CrusherBesidePlainLoop (benchmark::State& state)
    {
        // The dB settings as factors: 6 dB is about 1.995 and -2 dB about 0.794. With 128 levels
        // the rounding grid has steps of 1/128.
        const float g = std::pow (10.0f, 6.0f / 20.0f), c = std::pow (10.0f, -2.0f / 20.0f), levels = 128.0f;
        effectBesidePlainLoop (state, "#FCrusher", { { "drive", 6.0f }, { "resolution", 8.0f }, { "downsample", 1.0f },
                                                     { "clip", -2.0f }, { "clipMode", 0.0f } },
                               [=] (float* l, float* r, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                // Gain, rounding, then clipping. An input of 0.1 becomes 25.5 steps, rounds to 26
                // and gives 0.203; 0.5 rounds to 128 steps, which is 1.0, and is clipped to 0.794.
                // Clipping last means the limit itself need not lie on the grid.
                l[i] = juce::jlimit (-c, c, std::round (l[i] * g * levels) / levels);
                r[i] = juce::jlimit (-c, c, std::round (r[i] * g * levels) / levels);
            }
        });
    }

    void BM_ModulationOscillatorBesideSin (benchmark::State& state)
    {
        fervaline::ModulationOscillator oscillator;
        oscillator.resetOscillator();
        oscillator.setOscillatorSampleRate ((float) rate);
        // The 0.7 is the same rate in Hz as the one the plain loop below steps its phase by.
        oscillator.setOscillatorParameters (0.7f, 0.0f, 0.0f, 0.0f,
                                            fervaline::ModulationOscillator::makeModeWord (fervaline::ModulationOscillator::hostTime, 0));
        float out[blockSize];
        double phase = 0.0, oscillatorSeconds = 0.0, plainSeconds = 0.0;
        // 128 values take very little time, so 256 blocks are run between readings to make the
        // clock's own cost small beside the work.
        constexpr int blocksPerRun = 256;

        for (auto _ : state)
        {
            auto t0 = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                oscillator.renderOscillator (nullptr, out, blockSize);
                benchmark::DoNotOptimize (out[0]);
            }

            auto t1 = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    phase += 0.7 / rate;
                    // One subtraction is enough to keep the phase in 0 to 1, since a step is only
                    // 0.7 / 48000, about 0.000015. Being a double, it adds up such small steps
                    // with little error.
                    phase -= phase >= 1.0 ? 1.0 : 0.0;
                    out[i] = std::sin (6.2831855f * (float) phase);
                }

                benchmark::DoNotOptimize (out[0]);
            }

            // t1 both ends the oscillator's run and starts the plain one, so three readings serve
            // the two spans.
            auto t2 = std::chrono::steady_clock::now();
            oscillatorSeconds += std::chrono::duration<double> (t1 - t0).count();
            plainSeconds += std::chrono::duration<double> (t2 - t1).count();
        }

        // The count is in blocks of 128 values: 200 iterations of 256 make 51,200.
        const auto n = (double) state.iterations() * blocksPerRun;
        state.counters["us_per_block"] = oscillatorSeconds / n * 1.0e6;
        state.counters["peer_us_per_block"] = plainSeconds / n * 1.0e6;
        state.counters["ratio"] = oscillatorSeconds / plainSeconds;
    }
}

BENCHMARK (BM_StereoMonoBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_MonoStereoBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_CrusherBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_ModulationOscillatorBesideSin)->Unit (benchmark::kMillisecond)->Iterations (200);

// The program has its own main because some benchmarks are registered at run time; those declared
// with the BENCHMARK macros are registered before main starts but do not run until
// RunSpecifiedBenchmarks().
int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    // The initialiser sets up JUCE's message thread and shuts it down when it is destroyed. As a
    // local of main it outlives the benchmark run, in which the processors are created and
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The list of effects is known only at run time, so a newly registered type gets its benchmark
    // without an edit here. The type pointer is stored with the benchmark and used later, when it
    // runs.
    for (auto* type : fervaline::PluginTypeBase::getAllTypes())
        benchmark::RegisterBenchmark (("BM_Effect/" + type->getName().toStdString()).c_str(), BM_Effect, type)
            ->Unit (benchmark::kMillisecond)->Iterations (3);

    // Input gain 0.8 and output gain 0.9, then two echoes: 500 ms at 0.3 and 1000 ms at 0.2. Both
    // delay effects are compared with this one line.
    const std::vector<std::string> echoes { "echos", "0.8", "0.9", "500", "0.3", "1000", "0.2" };
    // Each entry pairs a type name for findType() with the sox words it is compared to. The
    // flanger has no arguments, so sox uses its own defaults. A name that isn't registered is
    // reported as skipped and doesn't stop the run.
    const std::pair<std::string, std::vector<std::string>> besideSox[] = {
        { "#FStereo Delay", echoes }, { "#FTape Delay", echoes },
        { "#FChorus", { "chorus", "0.7", "0.9", "55", "0.4", "0.25", "2", "-s" } }, { "#FFlanger", { "flanger" } } };

    for (auto& [name, effect] : besideSox)
        benchmark::RegisterBenchmark (("BM_EffectBesideSox/" + name).c_str(), BM_EffectBesideSox, name, effect)
            ->Unit (benchmark::kMillisecond)->Iterations (2);

    // The library's command-line options are read here, so a filter must be parsed before the run
    // below and applies to the benchmarks registered above as well.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
