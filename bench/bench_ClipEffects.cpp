// Rendering a clip-effect chain of normalise, reverse and a fade in and out over a 10-minute stereo
// 44.1 kHz 16-bit file, step after step as the chain's job runs them, beside
// "sox in.wav out.wav gain -n 0 reverse fade 1 -0 1" on the same file. The last line gives the ratio.
//
// FERVALINE_CLIPFX_BENCH_SECONDS changes the length (600 by default).

#include <benchmark/benchmark.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffectRenderJobs.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_SampleClipEffects.h>
#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>

using namespace fervaline_engine;

namespace
{
    juce::File getBenchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_clipfx");
    }

    // At least 10 s, whatever the variable says, so that the two 1 s fades fit without meeting.
    // Text that isn't a number reads as 0 and so also gives 10.
    double getSeconds()
    {
        auto text = juce::SystemStats::getEnvironmentVariable ("FERVALINE_CLIPFX_BENCH_SECONDS", "600");
        return juce::jmax (10.0, text.getDoubleValue());
    }

    // True only if the program started, ended within 30 minutes and returned 0.
    bool runProgram (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (1800000) && p.getExitCode() == 0;
    }

    const juce::File& getSource()
    {
        // Made on the first call and shared after that. The folder is wiped inside this
        // initialiser, so later calls leave the rendered files alone.
        static const juce::File source = []
        {
            auto folder = getBenchFolder();
            folder.deleteRecursively();
            folder.createDirectory();
            auto f = folder.getChildFile ("source.wav");

            // Halving the noise leaves the normalise step a real gain to apply. A failure is only
            // logged, and the path is returned all the same.
            if (! runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(),
                                "synth", juce::String (getSeconds()), "pinknoise", "vol", "0.5" }))
                juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark file");

            return f;
        }();

        return source;
    }

    // Drives a render job on the calling thread: set up, render blocks until one reports the end,
    // then complete. If the set-up fails, nothing is rendered or completed.
    bool runStep (ClipEffect::ClipEffectRenderJob& step)
    {
        if (! step.setUpRender())
            return false;

        while (! step.renderNextBlock())
        {}

        return step.completeRender();
    }

    // Each iteration overwrites its value, so main() prints the last one. A benchmark left out by
    // a filter keeps its 0.
    double ourSeconds = 0.0, soxSeconds = 0.0;
}

static void BM_ClipEffectChain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto folder = getBenchFolder();
    // Fetching the source here, ahead of the loop, keeps its making out of the measured time.
    AudioFile source (getSource());
    const auto length = getSeconds();

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        AudioFile normalised (folder.getChildFile ("normalised.wav")), reversed (folder.getChildFile ("reversed.wav")),
                  faded (folder.getChildFile ("faded.wav"));

        // Each step reads the file the step before it wrote: source, normalised, reversed, faded.
        NormaliseEffect::NormaliseRenderJob normalise (normalised, source, length, 0.0);
        ReverseEffect::ReverseRenderJob reverse (reversed, normalised, length);
        // The fades cover the first and the last second, for 600 s the ranges 0 to 1 and 599 to
        // 600, as in the sox command.
        auto* node = new FadeInOutAudioNode (createSourceWaveNode (reversed, length), { 0.0, 1.0 },
                                             { length - 1.0, length }, 1, 1, true);

        // The && stops the chain at the first failure, since the next step would have no input to
        // read.
        bool ok = runStep (normalise) && runStep (reverse);
        AudioNodeRenderJob fade (faded, reversed, node, 32768, 0.0);
        ok = ok && runStep (fade);

        if (! ok)
            state.SkipWithError ("the chain failed");

        ourSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        // Cleared after the time is taken, so this is not part of the printed ratio, though it
        // does count in the library's own figure.
        AudioFileManager::getInstance().clearFiles();
    }
}

static void BM_SoxChain (benchmark::State& state)
{
    auto out = getBenchFolder().getChildFile ("sox.wav");

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // -D turns dithering off, and a stop position of -0 means the end of the file.
        if (! runProgram ({ "sox", "-D", getSource().getFullPathName(), out.getFullPathName(),
                            "gain", "-n", "0", "reverse", "fade", "1", "-0", "1" }))
            state.SkipWithError ("sox failed");

        soxSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
}

BENCHMARK (BM_ClipEffectChain)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_SoxChain)->Unit (benchmark::kMillisecond)->Iterations (2);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Without a sox time there is nothing to divide by, so no ratio is printed. Below 1 the chain
    // is faster: 3 s against 6 s prints 0.50.
    if (soxSeconds > 0.0)
        std::printf ("clip effect chain / sox: %.2f (%.2f s / %.2f s)\n", ourSeconds / soxSeconds, ourSeconds, soxSeconds);

    return 0;
}
