#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/clips/fervaline_LoopData.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
    constexpr int projectNumber = 0x1234;
    constexpr double rate = 44100.0;
    constexpr int loopBeats = 32;           // 8 bars of 4/4
    constexpr int numSlices = 64;
    constexpr double clipSeconds = 600.0;

    /** An Edit at 100 bpm (or ramping from 100 to 140 bpm over the clip, so that no two slices
        join) holding a 10-minute auto-tempo clip that loops an 8-bar, 120 bpm loop of 64 slices.
        In a scratch folder, never the user's own. */
    struct BenchEdit
    {
        explicit BenchEdit (bool ramp)
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
            SelectableUpdateTimer::getInstance();

            auto loopSamples = (int) (loopBeats / 2.0 * rate);
            juce::WavAudioFormat wav;
            {
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (audio), rate, 1, 16, {}, 0));
                juce::AudioBuffer<float> silence (1, loopSamples);
                silence.clear();
                writer->writeFromAudioSampleBuffer (silence, 0, loopSamples);
            }

            juce::String points;

            for (int i = 0; i < numSlices; ++i)
                points << "<LOOPPOINT value=\"" << (juce::int64) i * loopSamples / numSlices << "\" type=\"0\"/>";

            auto tempos = ramp ? juce::String ("<TEMPO startBeat=\"0\" bpm=\"100\" curve=\"0\"/><TEMPO startBeat=\"1000\" bpm=\"140\" curve=\"1\"/>")
                               : juce::String ("<TEMPO startBeat=\"0\" bpm=\"100\" curve=\"1\"/>");
            file.replaceWithText ("<EDIT><TEMPOSEQUENCE>" + tempos +
                                  "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                                  "<TRACK mediaId=\"1234/1\"><CLIP type=\"wave\" name=\"loop\" start=\"0\" length=\""
                                  + juce::String (clipSeconds) + "\" autoTempo=\"1\" loopStartBeats=\"0\" loopLengthBeats=\""
                                  + juce::String (loopBeats) + "\"><LOOPINFO numBeats=\"" + juce::String (loopBeats)
                                  + "\" numerator=\"4\" denominator=\"4\"><LOOPPOINTS>" + points
                                  + "</LOOPPOINTS></LOOPINFO></CLIP></TRACK></EDIT>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
            clip = dynamic_cast<WaveAudioClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
            clip->setSourceFile (audio, false);
        }

        ~BenchEdit()
        {
            edit.reset();
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_loopdata", {}) };
        juce::File file { folder.getChildFile ("bench.fervalineedit") };
        juce::File audio { folder.getChildFile ("loop.wav") };
        std::unique_ptr<Edit> edit;
        WaveAudioClip* clip = nullptr;
    };

    std::unique_ptr<BenchEdit> benchEdits[2];

    BenchEdit& getBenchEdit (bool ramp)
    {
        auto& e = benchEdits[ramp ? 1 : 0];

        if (e == nullptr)
            e = std::make_unique<BenchEdit> (ramp);

        return *e;
    }

    using fervaline_bench::secondsSince;

    // Every slice of every pass placed costs two conversions (start and end); the passes cover the
    // clip's beats plus the one cut at its end.
    int getNumConversions()
    {
        auto clipBeats = clipSeconds * 100.0 / 60.0;
        auto numPasses = (int) std::ceil (clipBeats / loopBeats) + 1;
        return 2 * numSlices * numPasses;
    }

    double conversionSeconds[2] = {};   // the limit: as many plain conversions, measured in the same run
}

// The limit: a bare loop making as many beatsToTime conversions over the clip's beats (range 0:
// steady tempo, 1: the ramp).
static void bareConversionLoop (benchmark::State& state)
{
    auto ramp = state.range (0) != 0;
    auto& tempo = getBenchEdit (ramp).edit->getTempoSequence();
    auto n = getNumConversions();
    auto step = clipSeconds * 100.0 / 60.0 / n;
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        double sum = 0.0;

        for (int i = 0; i < n; ++i)
            sum += tempo.beatsToTime (i * step);

        benchmark::DoNotOptimize (sum);
        total += secondsSince (start);
    }

    conversionSeconds[ramp ? 1 : 0] = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["conversions"] = n;
}

// The auto-tempo build of the clip's blocks (slices placed, fitted and joined): range 0 the tempo
// (steady or ramp), range 1 without or with crossfades.
static void buildAutoTempoLoopData (benchmark::State& state)
{
    auto ramp = state.range (0) != 0;
    auto& clip = *getBenchEdit (ramp).clip;
    LoopData data (clip);
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        data.buildAutoTempo (state.range (1) != 0);
        benchmark::DoNotOptimize (data.getNumBlocks());
        total += secondsSince (start);
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["blocks"] = data.getNumBlocks();
    state.counters["ms"] = perIteration * 1000.0;
    auto limit = conversionSeconds[ramp ? 1 : 0];
    state.counters["ratio_to_conversions"] = limit > 0.0 ? perIteration / limit : 0.0;
}

BENCHMARK (bareConversionLoop)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildAutoTempoLoopData)->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, []
    {
        for (auto& e : benchEdits)
            e.reset();
    });
}
