/*
 * Measures what automation costs in an Edit: loading one whose tracks show a parameter, finding
 * LFOs again after a burst of additions, and updating 200 parameters per audio block. The first
 * two share one Edit file, written on first use and opened afresh by each benchmark. The playing
 * benchmarks build an Edit of their own and compare its time per block with a plain loop that only
 * copies ready-made floats. Work that should not count is done before the timed loop or with the
 * timer paused.
 */
#include "fervaline_BenchMain.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>

#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

#include <juce_events/juce_events.h>
#include <chrono>

using namespace fervaline_engine;

namespace
{
    // projectNumber goes into the IDs of the Edits and their items, so they belong to one project.
    constexpr int numTracks = 100, clipsPerTrack = 200, projectNumber = 0x1234;

    /** 100 audio tracks of 200 clips, each with a volume plug-in whose volume its lane shows and
        an LFO; written in a scratch folder (never under the user's own folders). */
    struct AutomatedEdit
    {
        AutomatedEdit()
        {
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);

            juce::XmlElement root ("EDIT");
            // One counter gives the IDs of all items, so none repeats. A track takes 203 of them:
            // the first has 100, its clips 101 to 300, the volume plug-in 301 and the LFO 302; the
            // next track begins at 303. The Edit's own ID, 77, lies below them.
            int nextId = 100;

            for (int t = 0; t < numTracks; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());

                for (int c = 0; c < clipsPerTrack; ++c)
                {
                    auto* clip = track->createNewChildElement ("CLIP");
                    clip->setAttribute ("type", "wave");
                    // A clip of 2 s every 4 s leaves gaps, so clips never overlap; the last one
                    // starts at 796 s.
                    clip->setAttribute ("start", c * 4.0);
                    clip->setAttribute ("length", 2.0);
                    clip->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());
                }

                auto volumeID = ProjectItemID (nextId++, projectNumber).toString();
                auto* volume = track->createNewChildElement ("FILTER");
                volume->setAttribute ("type", "volume");
                volume->setAttribute ("id", volumeID);

                auto* lfo = track->createNewChildElement ("LFOS")->createNewChildElement ("LFO");
                lfo->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());

                // The lane's parameter is named by the plug-in's ID and the parameter's tag, so
                // the ID must be the one given to the FILTER above.
                track->setAttribute ("currentAutoParamFilter", volumeID);
                track->setAttribute ("currentAutoParamTag", "volume");
            }

            root.writeTo (file);
        }

        ~AutomatedEdit()    { folder.deleteRecursively(); }

        // Reads the file anew on each call and hands the Edit to the caller. The AutomatedEdit has
        // to outlive that call, as its destructor deletes the file.
        std::unique_ptr<Edit> open() const
        {
            return std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_automation", {}) };
        // Initialised from folder, so it must stay declared after it.
        juce::File file { folder.getChildFile ("Automated.fervalineedit") };
    };

    std::unique_ptr<AutomatedEdit> automatedEdit;

    AutomatedEdit& getAutomatedEdit()
    {
        // Built on the first call, which the benchmarks make before their timed loops, so writing
        // the file is not measured.
        if (automatedEdit == nullptr)
            automatedEdit = std::make_unique<AutomatedEdit>();

        return *automatedEdit;
    }

    void runMessageLoopBriefly()
    {
        // Delivers the updates that have been posted to the message thread. It runs for at least 5
        // ms even with nothing to do, which matters where it stands inside a timed section.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

// Opening an Edit whose every track shows a parameter in its lane.
static void loadEditWithShownParameters (benchmark::State& state)
{
    auto& source = getAutomatedEdit();

    for (auto _ : state)
    {
        auto edit = source.open();
        // Uses the loaded Edit, so the compiler cannot treat the load as unneeded.
        benchmark::DoNotOptimize (collectAudioTracks (*edit).size());
        state.PauseTiming();
        // Destroying the Edit is not part of loading, so it happens with the timer paused.
        edit = nullptr;
        state.ResumeTiming();
    }
}

BENCHMARK (loadEditWithShownParameters)->Unit (benchmark::kMillisecond)->UseRealTime();

// Adding an LFO to every track in one burst (a paste, an undo), until every parameter and
// lane has looked for its LFO again.
static void addAnLFOToEveryTrack (benchmark::State& state)
{
    auto& source = getAutomatedEdit();
    auto edit = source.open();
    auto tracks = collectAudioTracks (*edit);
    // Gets the updates left over from loading out of the way, so the first timed pass does not pay
    // for them.
    runMessageLoopBriefly();

    for (auto _ : state)
    {
        // The trees are changed directly and without an undo manager, so no undo steps pile up
        // over the passes.
        for (auto* t : tracks)
            t->getLFOList()->getParentState().appendChild (juce::ValueTree (IDs::LFO), nullptr);

        // The timed part ends only after the message loop has delivered the changes. The result
        // therefore includes the loop's 5 ms.
        runMessageLoopBriefly();

        state.PauseTiming();

        // Takes off the child added last, so each pass starts from the one LFO per track that the
        // file holds.
        for (auto* t : tracks)
        {
            auto lfos = t->getLFOList()->getParentState();
            lfos.removeChild (lfos.getNumChildren() - 1, nullptr);
        }

        // The removals are delivered before the timer resumes, or the next pass would be charged
        // for them.
        runMessageLoopBriefly();
        state.ResumeTiming();
    }
}

BENCHMARK (addAnLFOToEveryTrack)->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
namespace
{
    constexpr int numAutomatedPlugins = 100;        // a volume and a pan each: 200 parameters
    constexpr int pointsPerCurve = 100;
    constexpr double curveLength = 60.0, sampleRate = 48000.0;
    constexpr int blockSize = 64;
    // 60 s x 48,000 / 64 = 45,000 blocks for one walk through the curves.
    constexpr int blocksPerPass = (int) (curveLength * sampleRate / blockSize);

    /** 100 tracks whose volume plug-in has 100-point curves on volume and pan over a minute;
        on the first numLFOs tracks an LFO of the track modulates the volume instead. */
    struct PlayingEdit
    {
        // Writes the Edit file, loads it and gathers the elements to be updated. The runs with and
        // without LFOs get the same curves.
        explicit PlayingEdit (int numLFOs = 0)
        {
            folder.createDirectory();
            juce::XmlElement root ("EDIT");
            // A fixed seed makes the curve values the same in each run, so times can be compared.
            juce::Random random (42);

            for (int t = 0; t < numAutomatedPlugins; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (t + 1, projectNumber).toString());
                auto* filter = track->createNewChildElement ("FILTER");
                filter->setAttribute ("type", "volume");
                filter->setAttribute ("id", ProjectItemID (1000 + t, projectNumber).toString());

                // The plug-in's source entry and the track's LFO are tied together by the same ID.
                // The volume curve is still written for these tracks, so the file differs only by
                // the added entries.
                if (t < numLFOs)
                {
                    auto lfoID = ProjectItemID (5000 + t, projectNumber).toString();
                    auto* source = filter->createNewChildElement ("AUTOMATIONSOURCE");
                    source->setAttribute ("paramName", "volume");
                    source->setAttribute ("lfoSource", lfoID);
                    auto* lfo = track->createNewChildElement ("LFOS")->createNewChildElement ("LFO");
                    lfo->setAttribute ("mediaId", lfoID);
                    lfo->setAttribute ("sync", 0);
                }

                for (auto* param : { "volume", "pan" })
                {
                    auto* curve = filter->createNewChildElement ("AUTOMATIONCURVE");
                    curve->setAttribute ("name", param);

                    for (int i = 0; i < pointsPerCurve; ++i)
                    {
                        auto* point = curve->createNewChildElement ("POINT");
                        // Points lie 0.6 s apart, from 0 to 59.4 s.
                        point->setAttribute ("t", curveLength * i / pointsPerCurve);
                        // Pan values are spread over -1 to 1 and volumes over 0 to 1: a random
                        // 0.25 becomes a pan of -0.5 or a volume of 0.25.
                        point->setAttribute ("v", random.nextFloat() * (juce::String (param) == "pan" ? 2.0f : 1.0f) - (juce::String (param) == "pan" ? 1.0f : 0.0f));
                        point->setAttribute ("c", i % 4 == 0 ? 0.3 : 0.0);
                    }
                }
            }

            root.writeTo (file);
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (78, projectNumber), file);
            // Posted updates are let through before the plug-ins are asked whether their
            // automation is active.
            runMessageLoopBriefly();

            for (auto* f : edit->getAllFilters (true))
                if (f->isAutomationActive())
                    elements.push_back (f);
        }

        ~PlayingEdit()
        {
            // The list holds plain pointers to plug-ins of the Edit, so it is emptied before the
            // Edit goes. The folder is deleted last.
            elements.clear();
            edit = nullptr;
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_playing", {}) };
        juce::File file { folder.getChildFile ("Playing.fervalineedit") };
        std::unique_ptr<Edit> edit;
        std::vector<AutomatableEditElement*> elements;
    };

    /** The limit: one pre-sampled float read and stored per parameter and block. */
    struct PlainLoop
    {
        PlainLoop()
        {
            juce::Random random (7);
            // 200 parameters x 45,000 blocks are 9,000,000 floats, about 36 MB. The values of one
            // block lie side by side.
            values.resize ((size_t) numParameters * blocksPerPass);

            for (auto& v : values)
                v = random.nextFloat();
        }

        void runBlock (int block)
        {
            // Block 2 starts at index 400. The block must be below blocksPerPass, as there is no
            // check.
            auto* column = values.data() + (size_t) block * numParameters;

            for (int p = 0; p < numParameters; ++p)
                sink[p] = column[p];

            // Tells the compiler that memory may be read here, which stands against dropping the
            // stores to sink.
            benchmark::ClobberMemory();
        }

        static constexpr int numParameters = numAutomatedPlugins * 2;
        std::vector<float> values;
        float sink[numParameters] {};
    };

    // Takes the best of five passes, each averaged over 45,000 blocks, so a disturbance in one
    // pass does not raise the yardstick. Filling the table happens before the clock starts.
    double secondsPerBlockOfPlainLoop()
    {
        PlainLoop loop;
        auto best = 1.0e9;

        for (int run = 0; run < 5; ++run)
        {
            auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerPass; ++b)
                loop.runBlock (b);

            std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count() / blocksPerPass);
        }

        return best;
    }
}

// The playing path for 200 parameters with 100-point curves, one 64-sample block at 48 kHz per
// iteration, walking the minute of automation; "ratio" is its time over the plain loop's.
static void runPlayingPath (benchmark::State& state, int numLFOs)
{
    PlayingEdit playing (numLFOs);

    // Each of the 100 plug-ins must be active and nothing else may be, or the ratio would compare
    // a different number of parameters.
    if (playing.elements.size() != (size_t) numAutomatedPlugins)
    {
        state.SkipWithError ("the plug-ins have no playback tables");
        return;
    }

    int block = 0;
    // A clock of our own beside the benchmark's, as the counters need the time per block as a
    // number.
    auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        // The start of the block in seconds: block 1 is at 0.00133 s and block 44,999 at about
        // 59.9987 s. After that the walk begins again at 0, so the time stays inside the curves'
        // minute.
        auto time = block * (double) blockSize / sampleRate;

        for (auto* e : playing.elements)
            e->updateParameterStreams (time);

        if (++block == blocksPerPass)
            block = 0;
    }

    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    auto perBlock = elapsed.count() / (double) state.iterations();
    state.counters["ns_per_block"] = perBlock * 1.0e9;
    // The plain loop runs here, after elapsed was taken, so it is not part of the playing time.
    state.counters["ratio"] = perBlock / secondsPerBlockOfPlainLoop();
    // Counts parameters, not blocks, so the rate shown is parameter updates per second.
    state.SetItemsProcessed (state.iterations() * PlainLoop::numParameters);
}

static void playingPathFor200Parameters (benchmark::State& state)
{
    runPlayingPath (state, 0);
}

BENCHMARK (playingPathFor200Parameters)->Unit (benchmark::kMicrosecond)->UseRealTime();

// The same with 10 of the volumes modulated by LFOs (5 Hz sine) in place of their curves.
static void playingPathFor200ParametersWith10LFOs (benchmark::State& state)
{
    runPlayingPath (state, 10);
}

BENCHMARK (playingPathFor200ParametersWith10LFOs)->Unit (benchmark::kMicrosecond)->UseRealTime();

// The limit on its own: 200 pre-sampled floats read per block.
static void plainLoopReadingPresampledFloats (benchmark::State& state)
{
    PlainLoop loop;
    int block = 0;

    for (auto _ : state)
    {
        // The same block walk as in the playing path, so it reads through the whole table and not
        // just one part of it.
        loop.runBlock (block);

        if (++block == blocksPerPass)
            block = 0;
    }

    state.SetItemsProcessed (state.iterations() * PlainLoop::numParameters);
}

BENCHMARK (plainLoopReadingPresampledFloats)->Unit (benchmark::kMicrosecond)->UseRealTime();

int main (int argc, char** argv)
{
    // The callback drops the shared AutomatedEdit, and its destructor deletes the scratch folder.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { automatedEdit.reset(); });
}
