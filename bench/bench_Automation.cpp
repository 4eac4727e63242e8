#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/automation/fervaline_LFOList.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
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
            int nextId = 100;

            for (int t = 0; t < numTracks; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (nextId++, projectNumber).toString());

                for (int c = 0; c < clipsPerTrack; ++c)
                {
                    auto* clip = track->createNewChildElement ("CLIP");
                    clip->setAttribute ("type", "wave");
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

                track->setAttribute ("currentAutoParamFilter", volumeID);
                track->setAttribute ("currentAutoParamTag", "volume");
            }

            root.writeTo (file);
        }

        ~AutomatedEdit()    { folder.deleteRecursively(); }

        std::unique_ptr<Edit> open() const
        {
            return std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_automation", {}) };
        juce::File file { folder.getChildFile ("Automated.fervalineedit") };
    };

    std::unique_ptr<AutomatedEdit> automatedEdit;

    AutomatedEdit& getAutomatedEdit()
    {
        if (automatedEdit == nullptr)
            automatedEdit = std::make_unique<AutomatedEdit>();

        return *automatedEdit;
    }

    void runMessageLoopBriefly()
    {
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
        benchmark::DoNotOptimize (edit->getAudioTracks().size());
        state.PauseTiming();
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
    auto tracks = edit->getAudioTracks();
    runMessageLoopBriefly();

    for (auto _ : state)
    {
        for (auto* t : tracks)
            t->getLFOList()->getParentState().appendChild (juce::ValueTree (IDs::LFO), nullptr);

        runMessageLoopBriefly();

        state.PauseTiming();

        for (auto* t : tracks)
        {
            auto lfos = t->getLFOList()->getParentState();
            lfos.removeChild (lfos.getNumChildren() - 1, nullptr);
        }

        runMessageLoopBriefly();
        state.ResumeTiming();
    }
}

BENCHMARK (addAnLFOToEveryTrack)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    automatedEdit.reset();
    return 0;
}
