// The Automap surface on the audio thread.
//
// 64 audio tracks, each with a volume plug-in, a delay and a compressor, and 16 of their
// automatable parameters per track (repeated where a track has fewer). One 64-sample block applies
// a new automated value to each of the 1,024 parameters as curve playback does (applyNewValue with
// isFollowingCurve) and hands each to the surface as the parameter code does. Enabled: the Automap
// surface with the fake client library (tests/fakes) and a current Edit, so the host mapping
// queues every change; disabled: the same blocks with no surface. "ratio" is enabled over
// disabled per block; "audio_thread_allocations" counts the heap allocations of the blocks'
// thread while the enabled blocks run (the goal is none). The blocks run on a thread of their own;
// the message loop drains the surface's queue between runs, as its 50 ms timer does.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "../tests/helpers/fervaline_AllocationCounter.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h>
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace fervaline_engine;

namespace
{
    constexpr int numTracks = 64, paramsPerTrack = 16, numBlocks = 2000;

    juce::File fakeLibrary()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                 .getSiblingFile ("tests").getChildFile ("fakes/fervaline_fake_automap.so");
    }

    juce::String editXml()
    {
        juce::String xml ("<EDIT>");

        for (int t = 0; t < numTracks; ++t)
            xml << "<TRACK mediaId=\"1234/" << (t + 1) << "\"><FILTER type=\"volume\"/><FILTER type=\"delay\"/>"
                << "<FILTER type=\"compressor\"/></TRACK>";

        return xml + "</EDIT>";
    }

    /** The blocks run on a thread of their own, as the audio thread is not the message thread. */
    double runBlocks (const juce::Array<AutomatableParameter*>& params, NovationAutomap* surface, long& allocs)
    {
        double seconds = 0.0;

        std::thread audio ([&]
        {
            allocations = 0;
            countingOnThisThread = true;
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < numBlocks; ++b)
            {
                const float v = (float) (b % 100) / 100.0f;

                for (auto* p : params)
                {
                    p->applyNewValue (p->valueRange.getStart() + v * p->valueRange.getLength(), true);

                    if (surface != nullptr)
                        surface->paramChanged (p);
                }
            }

            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            countingOnThisThread = false;
            allocs = allocations.load();
            seconds = took.count();
        });

        audio.join();
        return seconds;
    }

    void automapAudioThread (benchmark::State& state)
    {
        if (! fakeLibrary().existsAsFile())
        {
            state.SkipWithError ("the fake client library is not built (the tests' fervaline_fake_automap)");
            return;
        }

        GlobalFunctions::setSettingValue (SettingKeys::automapClientLibrary, fakeLibrary().getFullPathName());
        fervaline_bench::ScratchEdit scratch ("fervaline_bench_automap", editXml());
        auto& edit = *scratch.edit;

        juce::Array<AutomatableParameter*> params;

        for (auto* track : edit.getTracksOfType<AudioTrack>())
        {
            juce::Array<AutomatableParameter*> own;

            for (auto* f : track->getPluginList().getFilters())
                own.addArray (f->getAutomatableParameters());

            for (int i = 0; i < paramsPerTrack && ! own.isEmpty(); ++i)
                params.add (own[i % own.size()]);
        }

        auto* manager = ExternalControllerManager::getInstance();
        SelectionManager selection;
        selection.setEditViewState (&edit.getViewState(), &edit);
        manager->setCurrentEdit (&edit.getViewState(), &selection);
        auto* controller = manager->addController (std::make_unique<NovationAutomap> (*manager));
        controller->setEnabled (true);
        auto* surface = dynamic_cast<NovationAutomap*> (controller->getSurface());

        if (surface->getHostMapping() == nullptr || ! surface->getHostMapping()->hasConnection())
        {
            state.SkipWithError ("the surface did not connect to the fake client library");
            return;
        }

        double enabled = 1.0e9, disabled = 1.0e9;
        long enabledAllocs = 0, disabledAllocs = 0;

        for (auto _ : state)
        {
            disabled = juce::jmin (disabled, runBlocks (params, nullptr, disabledAllocs));
            enabled = juce::jmin (enabled, runBlocks (params, surface, enabledAllocs));
            fervaline_bench::pumpUntil ([] { return false; }, 120);    // the 50 ms drains pass the queue on
        }

        state.counters["parameters"] = params.size();
        state.counters["enabled_us_per_block"] = enabled / numBlocks * 1.0e6;
        state.counters["disabled_us_per_block"] = disabled / numBlocks * 1.0e6;
        state.counters["ratio"] = enabled / disabled;
        state.counters["audio_thread_allocations"] = (double) enabledAllocs;
        state.counters["allocations_without_surface"] = (double) disabledAllocs;

        manager->deleteController (controller);
        manager->setCurrentEdit (nullptr, nullptr);
        ExternalControllerManager::deleteInstance();
    }
}

BENCHMARK (automapAudioThread)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
