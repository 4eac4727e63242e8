// Plug-in blocks at rest: 300 blocks (30 tracks of 10 compressors), 100 of them with a quick-control
// parameter whose 25 ms poll runs, against the same message loop with no blocks, both in this run.
// Measured: the message thread's CPU time per second of running the loop (thread CPU clock), as
// the counter "cpuMsPerSecond". Budget: the blocks add under 20 ms per second.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <ctime>

using namespace fervaline_engine;

namespace
{
    // The product, 300, is the block count checked before the timing starts. Quick controls go to
    // the first 100 plug-ins in track order, so with 10 per track they fill the first ten tracks.
    constexpr int numTracks = 30, pluginsPerTrack = 10, numWithQuickControl = 100;
    constexpr int loopMilliseconds = 250;

    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    // Plug-in ids run on across tracks, "0/1" to "0/300", because id is declared outside the track
    // loop; restarting it per track would give plug-ins on different tracks the same id.
    juce::String editXml()
    {
        juce::String xml ("<EDIT>");
        int id = 1;

        for (int t = 0; t < numTracks; ++t)
        {
            xml << "<TRACK name=\"t" << t << "\" mediaId=\"1234/" << (t + 1) << "\">";

            for (int p = 0; p < pluginsPerTrack; ++p)
                xml << "<FILTER type=\"compressor\" id=\"0/" << id++ << "\"/>";

            xml << "</TRACK>";
        }

        return xml + "</EDIT>";
    }

    void runLoop (benchmark::State& state)
    {
        double cpu = 0.0;

        for (auto _ : state)
        {
            // The clock counts only the calling thread's running time, so time the loop spends
            // asleep adds nothing. Both readings must come from the thread that runs the loop.
            const auto start = threadCpuMs();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (loopMilliseconds);
            cpu += threadCpuMs() - start;
        }

        // Scales to one second of nominal loop time: 30 ms of CPU over 8 iterations of 250 ms is
        // 30 * 1000 / 2000 = 15 ms per second.
        state.counters["cpuMsPerSecond"] = cpu * 1000.0 / ((double) loopMilliseconds * (double) state.iterations());
    }

    void BM_IdleLoopWithoutBlocks (benchmark::State& state)
    {
        runLoop (state);
    }

    void BM_IdleLoopWith300Blocks (benchmark::State& state)
    {
        // The Edit, selection and owner are declared before the blocks that refer to them, so they
        // outlive them.
        fervaline_bench::ScratchEdit scratch ("bench-plugin-blocks", editXml());
        SelectionManager selection;
        juce::Component owner;
        owner.setBounds (0, 0, 800, 600);
        juce::OwnedArray<FilterComponent> blocks;
        int withQuickControl = 0;

        for (auto* track : collectAudioTracks (*scratch.edit))
        {
            for (auto* f : track->getPluginList().getFilters())
            {
                // The post-increment counts every plug-in, not just those assigned, so indexes 0
                // to 99 pass. The parameter is assigned before the block is created, so the block
                // is built for a plug-in that already has it.
                if (withQuickControl++ < numWithQuickControl)
                    f->assignQuickControlParameter (f->getAutomatableParameter (0));

                // The array takes ownership; the owner component only parents the block.
                auto* b = blocks.add (createFilterComponent (*f, selection).release());
                b->setTrack (track);
                owner.addAndMakeVisible (b);
                b->setBounds (0, 0, 40, 40);
            }
        }

        // Fewer blocks would make the loop look cheaper than it is, so a wrong count is reported
        // as an error.
        if (blocks.size() != numTracks * pluginsPerTrack)
            state.SkipWithError ("the Edit did not make its plug-ins");

        runLoop (state);
        blocks.clear();
    }
}

BENCHMARK (BM_IdleLoopWithoutBlocks)->Iterations (8)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleLoopWith300Blocks)->Iterations (8)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
