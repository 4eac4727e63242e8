#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numTracks = 100, clipsPerTrack = 200, projectNumber = 0x1234;

    /** A generated Edit of 100 audio tracks of 200 wave clips each, saved once by the Edit
        itself in a scratch folder (never under the user's own folders). */
    struct BigEdit
    {
        BigEdit()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);

            juce::XmlElement root ("EDIT");
            juce::Random r (4321);
            int nextId = 100;

            for (int t = 0; t < numTracks; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());
                track->setAttribute ("name", "Track " + juce::String (t + 1));
                track->setAttribute ("colour", "ff" + juce::String::toHexString (r.nextInt (0xffffff)));

                for (int c = 0; c < clipsPerTrack; ++c)
                {
                    auto* clip = track->createNewChildElement ("CLIP");
                    clip->setAttribute ("type", "wave");
                    clip->setAttribute ("name", "Take " + juce::String (c + 1));
                    clip->setAttribute ("start", c * 4.0 + r.nextDouble());
                    clip->setAttribute ("length", 1.0 + r.nextDouble() * 2.0);
                    clip->setAttribute ("offset", r.nextDouble());
                    clip->setAttribute ("speed", 1.0);
                    clip->setAttribute ("source", ProjectItemID (1 + r.nextInt (500), projectNumber).toString());
                    clip->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());
                    clip->setAttribute ("gain", r.nextDouble() * 6.0 - 3.0);
                    clip->setAttribute ("fadeIn", 0.01);
                    clip->setAttribute ("fadeOut", 0.02);
                }

                auto* volume = track->createNewChildElement ("FILTER");
                volume->setAttribute ("type", "volume");
                volume->setAttribute ("id", ProjectItemID (nextId++, projectNumber).toString());
                volume->setAttribute ("volume", 0.75);
                volume->setAttribute ("pan", 0.0);
            }

            root.writeTo (file);

            // Written once more by the Edit, so that the file is what a save gives.
            auto edit = open();
            edit->save (false, false, true, false);
            fileSize = file.getSize();
        }

        ~BigEdit()      { folder.deleteRecursively(); }

        std::unique_ptr<Edit> open() const
        {
            return std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
        }

        /** The time xmllint --noout takes for the file: the reference for every figure here. */
        double getXmllintSeconds()
        {
            if (xmllintSeconds < 0)
            {
                double best = 1.0e9;

                for (int i = 0; i < 5; ++i)
                {
                    juce::ChildProcess p;
                    auto start = juce::Time::getMillisecondCounterHiRes();

                    if (! p.start (juce::StringArray { "xmllint", "--noout", file.getFullPathName() }))
                        return 0.0;

                    p.waitForProcessToFinish (60000);
                    best = juce::jmin (best, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
                }

                xmllintSeconds = best;
            }

            return xmllintSeconds;
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_editfile", {}) };
        juce::File file { folder.getChildFile ("Big.fervalineedit") };
        juce::int64 fileSize = 0;
        double xmllintSeconds = -1.0;
    };

    std::unique_ptr<BigEdit> bigEdit;

    BigEdit& getBigEdit()
    {
        if (bigEdit == nullptr)
            bigEdit = std::make_unique<BigEdit>();

        return *bigEdit;
    }

    /** Puts the xmllint time and the ratio of this benchmark's mean time to it beside the figure. */
    void reportAgainstXmllint (benchmark::State& state, double totalSeconds)
    {
        auto& big = getBigEdit();
        auto reference = big.getXmllintSeconds();
        auto perIteration = totalSeconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());

        state.counters["xmllint_ms"] = reference * 1000.0;
        state.counters["ratio"] = reference > 0 ? perIteration / reference : 0.0;
        state.counters["file_MB"] = (double) big.fileSize / 1.0e6;
    }

    double secondsSince (double startMs)   { return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0; }
}

// xmllint itself, measured the same way (process start included).
static void xmllintParse (benchmark::State& state)
{
    auto& big = getBigEdit();
    double total = 0;

    for (auto _ : state)
    {
        juce::ChildProcess p;
        auto start = juce::Time::getMillisecondCounterHiRes();
        p.start (juce::StringArray { "xmllint", "--noout", big.file.getFullPathName() });
        p.waitForProcessToFinish (60000);
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (xmllintParse)->Unit (benchmark::kMillisecond)->UseRealTime();

// Opening: read, parse once, build the tree and every track and clip object.
static void loadEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto edit = big.open();
        total += secondsSince (start);

        benchmark::DoNotOptimize (edit->getAudioTracks().size());
        state.PauseTiming();
        edit = nullptr;
        state.ResumeTiming();
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (loadEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// A save after a real change: flush, compare with the old file (parsing it), write the
// temporary version, fsync and rename it over the file.
static void saveChangedEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    auto* track = edit->getAudioTracks().getFirst();
    double total = 0;
    int n = 0;

    for (auto _ : state)
    {
        track->state.setProperty (IDs::name, "Renamed " + juce::String (++n), nullptr);
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (saveChangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// A save with nothing changed: the new text equals the file's bytes, so nothing is parsed or written.
static void saveUnchangedEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    edit->save (false, false, true, false);
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (saveUnchangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// Writing alone (the autosave path): flush, write, fsync, rename.
static void writeEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    auto target = big.folder.getChildFile ("Written.fervalineedit");
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->writeToFile (target));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (writeEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bigEdit.reset();
    return 0;
}
