#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginProcessManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

#include <algorithm>
#include <vector>

using namespace fervaline_engine;

// One block of "FvTest Gain" (stereo, 256 frames, 48 kHz) run by the hosting child against the
// same plug-in run in this process, block by block side by side: the child's per-block cost is
// the round trip (audio and MIDI into the segment, the call, the child's call thread, the copy
// back) plus the plug-in. Counters: both medians and 99th percentiles in microseconds, and their
// ratios. The child is the hosting helper the tests use (the program's hosting role), or the
// program named by FERVALINE_BENCH_HOSTING_CHILD; the bundle comes from FERVALINE_BENCH_GAIN_BUNDLE
// or the build folder's test plug-ins.
namespace
{
    constexpr int blockSize = 256;
    constexpr double rate = 48000.0;

    juce::File getBuildFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    }

    juce::File fromEnvironmentOr (const char* variable, const juce::File& fallback)
    {
        auto fromEnv = juce::SystemStats::getEnvironmentVariable (variable, {});
        return fromEnv.isNotEmpty() ? juce::File (fromEnv) : fallback;
    }

    struct GainPair
    {
        GainPair()
        {
            FilterManager::getInstance()->initialise();
            const auto bundle = fromEnvironmentOr ("FERVALINE_BENCH_GAIN_BUNDLE",
                                                   getBuildFolder().getChildFile ("tests/plugins/FvTestGain_artefacts/Debug/VST3/FvTest Gain.vst3"));
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle.getFullPathName());

            if (found.isEmpty())
                fail ("no FvTest Gain at " + bundle.getFullPathName());

            PluginProcessManager::setChildExecutable (fromEnvironmentOr ("FERVALINE_BENCH_HOSTING_CHILD",
                                                                         getBuildFolder().getChildFile ("tests/helpers/plugin_hosting_child")));

            // The plug-ins only own the wrappers here: they are never initialised themselves.
            localOwner = new VSTPlugin ({ *scratch.edit, VSTPlugin::createState (*found[0]) });
            childOwner = new VSTPlugin ({ *scratch.edit, VSTPlugin::createState (*found[0]) });

            juce::String error;
            local = std::make_unique<PluginInstanceWrapper> (*localOwner, true, *found[0], rate, blockSize, error);
            child = std::make_unique<PluginInstanceWrapper> (*childOwner, false, *found[0], rate, blockSize, error);

            if (! local->isLoaded() || child->getLocalInstance() != nullptr || ! child->isLoaded())
                fail ("the hosting child did not take the plug-in: " + error);

            for (auto* w : { local.get(), child.get() })
            {
                w->setParameter (0, 0.9f);
                w->prepareToPlay (rate, blockSize);
            }
        }

        ~GainPair()
        {
            child.reset();
            local.reset();
            AsyncPluginDeleter::shutdown();
            PluginProcessManager::setChildExecutable ({});
        }

        [[noreturn]] static void fail (const juce::String& why)
        {
            std::fprintf (stderr, "*** ERROR: %s\n", why.toRawUTF8());
            std::exit (1);
        }

        fervaline_bench::ScratchEdit scratch { "bench_hosting_child", "<EDIT/>" };
        VSTPlugin::Ptr localOwner, childOwner;
        std::unique_ptr<PluginInstanceWrapper> local, child;
    };

    std::unique_ptr<GainPair> pair;

    GainPair& getPair()
    {
        if (pair == nullptr)
            pair = std::make_unique<GainPair>();

        return *pair;
    }

    void fillNoise (juce::AudioBuffer<float>& b, juce::Random& r)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 0.5f * (r.nextFloat() * 2.0f - 1.0f));
    }

    double percentile (std::vector<double> v, double p)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[(size_t) std::min ((double) v.size() - 1.0, p * (double) (v.size() - 1))];
    }

    template <typename Function>
    double microsecondsOf (Function&& f)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        f();
        return 1.0e6 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    }
}

static void gainBlockInChildBesideInProcess (benchmark::State& state)
{
    auto& p = getPair();
    juce::AudioBuffer<float> viaChild (2, blockSize), inProcess (2, blockSize);
    juce::MidiBuffer childMidi, localMidi;
    juce::Random r (1);
    std::vector<double> childTimes, localTimes;
    bool alike = true;

    // A live block waits only its own length; the bench counts a late answer rather than drop it.
    p.child->setNonRealtime (true);

    for (auto _ : state)
    {
        fillNoise (viaChild, r);
        inProcess.makeCopyOf (viaChild);

        childTimes.push_back (microsecondsOf ([&] { p.child->processBlock (viaChild, childMidi); }));
        localTimes.push_back (microsecondsOf ([&] { p.local->processBlock (inProcess, localMidi); }));

        alike = alike && std::memcmp (viaChild.getReadPointer (1), inProcess.getReadPointer (1), sizeof (float) * blockSize) == 0;
    }

    if (! alike)
        state.SkipWithError ("the child's output differs from the one in process");

    const auto childMedian = percentile (childTimes, 0.5), localMedian = percentile (localTimes, 0.5);
    const auto childP99 = percentile (childTimes, 0.99), localP99 = percentile (localTimes, 0.99);
    state.counters["child_median_us"] = childMedian;
    state.counters["in_process_median_us"] = localMedian;
    state.counters["child_p99_us"] = childP99;
    state.counters["in_process_p99_us"] = localP99;
    state.counters["median_ratio"] = localMedian > 0.0 ? childMedian / localMedian : 0.0;
    state.counters["p99_ratio"] = localP99 > 0.0 ? childP99 / localP99 : 0.0;
    state.counters["child_p99_share_of_block_pct"] = 100.0 * childP99 / (1.0e6 * blockSize / rate);
}

BENCHMARK (gainBlockInChildBesideInProcess)->Unit (benchmark::kMicrosecond)->UseRealTime()->MinTime (3.0);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { pair.reset(); FilterManager::deleteInstance(); });
}
