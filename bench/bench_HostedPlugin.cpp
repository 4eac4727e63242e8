/*
 * Measures what hosting adds to a plug-in's own processing, per block and over a long file. Two
 * fixtures, HostedGain and SixtyFourTracks, are built on first use; each finds its module,
 * registers the description, makes its plug-ins on a scratch edit and initialises them before
 * anything renders. Audio is processed in place, either through applyToBuffer with a context from
 * makeContext or straight through the instance's processBlock. The gain benchmarks share one
 * HostedGain, so its plug-in's state carries over between them. main releases both fixtures before
 * the FilterManager.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <algorithm>
#include <vector>

using namespace fervaline_engine;

// A hosted module in the chain against its own bare processBlock (the limit): "FvTest Gain" at
// -6 dB on stereo 512-sample blocks. Then ten minutes of stereo noise at 48 kHz rendered through
// the plug-in into a float WAV, beside `sox in.wav out.wav vol -6dB` on the same file, with the
// difference of the two measured by sox (peak in dBFS). The module's bundle comes from the
// environment variable FERVALINE_BENCH_GAIN_BUNDLE, else from the build folder's test plug-ins.
namespace
{
    // The plug-ins are initialised with this block size and rate, so no buffer passed to them may
    // hold more samples than this.
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    // The environment variable wins whenever it is set, even if nothing exists at that path.
    // Otherwise the search starts two levels above the executable: for build/bench/x it looks
    // under build/tests/plugins.
    juce::File findGainBundle()
    {
        auto fromEnv = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_GAIN_BUNDLE", {});

        if (fromEnv.isNotEmpty())
            return juce::File (fromEnv);

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
                 .getChildFile ("tests/plugins/FvTestGain_artefacts/Debug/VST3/FvTest Gain.vst3");
    }

    // One gain plug-in, ready to process from the end of the constructor until the destructor.
    struct HostedGain
    {
        HostedGain()
        {
            FilterManager::getInstance()->initialise();
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, findGainBundle().getFullPathName());

            // Ends the whole process, since without the module there is nothing to compare. The
            // path goes to stderr to show where it was looked for.
            if (found.isEmpty())
            {
                std::fprintf (stderr, "*** ERROR: no FvTest Gain at %s\n", findGainBundle().getFullPathName().toRawUTF8());
                std::exit (1);
            }

            // The description is registered before a plug-in is built from a state made out of it.
            FilterManager::getInstance()->getKnownPluginList().addType (*found[0]);
            plugin = new VSTPlugin ({ *scratch.edit, VSTPlugin::createState (*found[0]) });
            plugin->setCurrentProgram (1, true);     // "Minus 6"

            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = blockSize;
            // Needed before the first applyToBuffer; the destructor makes the matching call.
            plugin->baseClassInitialise (info);
        }

        ~HostedGain()
        {
            plugin->baseClassDeinitialise();
        }

        // Declared before the plug-in, so the edit it was made on is destroyed after it.
        fervaline_bench::ScratchEdit scratch { "bench_hosted_plugin", "<EDIT/>" };
        VSTPlugin::Ptr plugin;
    };

    std::unique_ptr<HostedGain> hosted;

    // Looks for the module only when a benchmark asks for it, so running the LV2 benchmark alone
    // doesn't need the gain bundle.
    HostedGain& getHosted()
    {
        if (hosted == nullptr)
            hosted = std::make_unique<HostedGain>();

        return *hosted;
    }

    // Maps the generator's 0 to 1 onto -0.5 to 0.5: 0.75 becomes 0.25. The generator is passed by
    // reference, so successive calls continue its sequence, while a fixed seed gives the same
    // noise on every run.
    void fillNoise (juce::AudioBuffer<float>& b, juce::Random& r)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 0.5f * (r.nextFloat() * 2.0f - 1.0f));
    }

    // Covers the whole buffer from its start; a caller with a shorter last block lowers
    // bufferNumSamples afterwards. It only points to the buffer and the MIDI list, so both must
    // outlive the context.
    NodeRenderContext makeContext (juce::AudioBuffer<float>& b, juce::Array<juce::MidiMessage>& midi)
    {
        NodeRenderContext rc;
        rc.destBuffer = &b;
        rc.bufferNumSamples = b.getNumSamples();
        rc.midiBuffer = &midi;
        return rc;
    }
}

static void applyToBufferPerBlock (benchmark::State& state)
{
    auto& h = getHosted();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Array<juce::MidiMessage> midi;
    juce::Random r (1);
    fillNoise (buffer, r);

    for (auto _ : state)
    {
        h.plugin->applyToBuffer (makeContext (buffer, midi));
        buffer.applyGain (2.0f);     // back to the level it had, so the block never decays to denormals
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
}

static void bareProcessBlockPerBlock (benchmark::State& state)
{
    auto& h = getHosted();
    // The instance inside the same wrapper, with the same program and preparation, so the
    // difference from the benchmark above is the wrapper alone.
    auto* instance = h.plugin->getAudioPluginInstance();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The same seed as the hosted run, so both start from identical samples.
    juce::Random r (1);
    fillNoise (buffer, r);

    for (auto _ : state)
    {
        instance->processBlock (buffer, midi);
        // The same extra step as in the hosted loop, so it weighs equally on both results.
        buffer.applyGain (2.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
}

// Ten minutes through the plug-in, then the same file through sox; counters: both times, and
// the null test's peak.
static void tenMinutesAgainstSox (benchmark::State& state)
{
    auto& h = getHosted();
    const auto folder = h.scratch.folder;
    const auto in = folder.getChildFile ("in.wav"), ours = folder.getChildFile ("ours.wav"), theirs = folder.getChildFile ("sox.wav");
    // 28,800,000 samples per channel, which the loop below writes in 600 chunks of one second.
    const juce::int64 total = (juce::int64) (600.0 * rate);
    juce::WavAudioFormat wav;

    {
        // The writer lives only in this block. Its destruction finishes the WAV header, so the
        // file is complete before it is opened for reading.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (in), rate, 2, 32, {}, 0));
        juce::AudioBuffer<float> b (2, 48000);
        juce::Random r (7);

        for (juce::int64 done = 0; done < total; done += b.getNumSamples())
        {
            fillNoise (b, r);
            w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        }
    }

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        {
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (in), true));
            // An output stream on an existing file starts at its end, so an old result would be
            // added to and not replaced.
            ours.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (ours), rate, 2, 32, {}, 0));
            juce::AudioBuffer<float> b (2, blockSize);
            juce::Array<juce::MidiMessage> midi;

            for (juce::int64 pos = 0; pos < total; pos += blockSize)
            {
                // The last block may be shorter. With these figures it isn't: 28,800,000 is
                // exactly 56,250 blocks of 512.
                const auto n = (int) juce::jmin ((juce::int64) blockSize, total - pos);
                reader->read (&b, 0, n, pos, true, true);
                auto rc = makeContext (b, midi);
                rc.bufferNumSamples = n;
                h.plugin->applyToBuffer (rc);
                w->writeFromAudioSampleBuffer (b, 0, n);
            }
        }

        // Taken after the inner block has closed, so finishing the output file is part of the
        // time.
        const auto oursMs = juce::Time::getMillisecondCounterHiRes() - start;
        const auto soxStart = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess sox;
        sox.start (juce::StringArray { "sox", in.getFullPathName(), theirs.getFullPathName(), "vol", "-6dB" });
        // Waits up to ten minutes. The time includes starting the process, and the null test below
        // needs the finished file.
        sox.waitForProcessToFinish (600000);
        const auto soxMs = juce::Time::getMillisecondCounterHiRes() - soxStart;

        juce::ChildProcess null;
        // Mixes our file with the other one inverted, so only the difference is left. The stats go
        // to stderr, hence the redirection, and awk takes the overall figure from the peak line.
        null.start (juce::StringArray { "sh", "-c", "sox -m -v 1 '" + ours.getFullPathName() + "' -v -1 '" + theirs.getFullPathName()
                                                  + "' -n stats 2>&1 | awk '/Pk lev dB/ { print $4 }'" });
        const auto peak = null.readAllProcessOutput().trim();

        state.counters["ours_ms"] = oursMs;
        state.counters["sox_ms"] = soxMs;
        state.counters["ratio"] = oursMs / soxMs;
        // Files that match exactly give a peak of "-inf", which is reported as -999 so that the
        // counter stays a plain number.
        state.counters["null_peak_dB"] = peak.equalsIgnoreCase ("-inf") ? -999.0 : peak.getDoubleValue();
    }
}

// An LV2 equaliser (x42's fil4, from Debian's x42-plugins) on 64 tracks beside 64 of our own
// equaliser. Each iteration times, one after the other, a block through the 64 hosted plug-ins
// (VSTPlugin::applyToBuffer), the same block through their bare instances (processBlock) and
// one through our 64 equalisers, so that a machine loaded by other work slows all three alike.
// Counters: the medians per block of 64 tracks and the wrapper's cost over the plug-ins' own
// time, in percent of the latter.
namespace
{
    constexpr int numTracks = 64;
    constexpr const char* lv2EqualiserUri = "http://gareus.org/oss/lv2/fil4#stereo";

    // One hosted and one built-in equaliser per track, all on the same edit and all initialised
    // alike.
    struct SixtyFourTracks
    {
        SixtyFourTracks()
        {
            FilterManager::getInstance()->initialise();
            juce::OwnedArray<juce::PluginDescription> found;

            // Only the LV2 format is asked, and by URI, as LV2 plug-ins are identified that way
            // and not by a file path. If the host has no LV2 format, nothing is found and the
            // check below ends the process.
            for (auto* format : FilterManager::getInstance()->getFormatManager().getFormats())
                if (format->getName() == "LV2")
                    format->findAllTypesForFile (found, lv2EqualiserUri);

            if (found.isEmpty())
            {
                std::fprintf (stderr, "*** ERROR: no LV2 plug-in %s (scripts/install-deps installs x42-plugins)\n", lv2EqualiserUri);
                std::exit (1);
            }

            FilterManager::getInstance()->getKnownPluginList().addType (*found[0]);

            NodePrepareInfo info;
            info.sampleRate = rate;
            info.blockSizeSamples = blockSize;

            for (int i = 0; i < numTracks; ++i)
            {
                // Every track gets its own instance, so each keeps its own filter memory, as in a
                // real session.
                lv2.add (new VSTPlugin ({ *scratch.edit, VSTPlugin::createState (*found[0]) }));
                juce::ValueTree eq (IDs::FILTER);
                // Nothing but the type is set, so our equaliser runs with whatever settings it has
                // by default.
                eq.setProperty (IDs::type, "4bandEq", nullptr);
                ours.add (FilterManager::getInstance()->createFilter (*scratch.edit, eq));
            }

            for (auto* p : lv2)
                p->baseClassInitialise (info);

            for (auto* p : ours)
                p->baseClassInitialise (info);
        }

        ~SixtyFourTracks()
        {
            for (auto* p : lv2)
                p->baseClassDeinitialise();

            for (auto* p : ours)
                p->baseClassDeinitialise();
        }

        // Declared before the two arrays, so the edit outlives the plug-ins made on it.
        fervaline_bench::ScratchEdit scratch { "bench_hosted_lv2", "<EDIT/>" };
        juce::ReferenceCountedArray<VSTPlugin> lv2;
        juce::ReferenceCountedArray<AudioFilter> ours;
    };

    std::unique_ptr<SixtyFourTracks> sixtyFour;

    // Takes a copy because it sorts. With an even count it picks the upper of the middle two: 1,
    // 2, 3, 4 gives 3. An empty list gives 0.
    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
}

static void lv2EqualiserOn64TracksBesideOurs (benchmark::State& state)
{
    // Google Benchmark may call this function several times while settling on an iteration count;
    // the fixture is kept, while the timings below start empty in each call.
    if (sixtyFour == nullptr)
        sixtyFour = std::make_unique<SixtyFourTracks>();

    auto& t = *sixtyFour;
    juce::OwnedArray<juce::AudioBuffer<float>> buffers;
    juce::Random r (3);

    // A separate buffer per track, filled from one generator, so no two tracks carry the same
    // noise.
    for (int i = 0; i < numTracks; ++i)
        fillNoise (*buffers.add (new juce::AudioBuffer<float> (2, blockSize)), r);

    juce::Array<juce::MidiMessage> midi;
    juce::MidiBuffer bareMidi;
    std::vector<double> wrapped, bare, builtIn;

    // Runs one pass over all the tracks and returns its time in microseconds.
    auto timeOf = [] (auto&& pass)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        pass();
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1.0e6;
    };

    for (auto _ : state)
    {
        // The three passes work in place on the same buffers, so each one processes what the pass
        // before it left.
        wrapped.push_back (timeOf ([&] { for (int i = 0; i < numTracks; ++i) t.lv2[i]->applyToBuffer (makeContext (*buffers[i], midi)); }));
        // Uses the very instances the first pass wrapped, so both passes run the same plug-in
        // code.
        bare.push_back (timeOf ([&] { for (int i = 0; i < numTracks; ++i) t.lv2[i]->getAudioPluginInstance()->processBlock (*buffers[i], bareMidi); }));
        builtIn.push_back (timeOf ([&] { for (int i = 0; i < numTracks; ++i) t.ours[i]->applyToBuffer (makeContext (*buffers[i], midi)); }));

        // Back to the level the noise had, so that no block decays towards denormals.
        for (auto* b : buffers)
            if (b->getMagnitude (0, blockSize) < 0.1f)
                fillNoise (*b, r);
    }

    // Medians, so that a few iterations disturbed by other work don't shift the result.
    const auto w = median (wrapped), b = median (bare), o = median (builtIn);
    state.counters["lv2_hosted_us"] = w;
    state.counters["lv2_bare_us"] = b;
    state.counters["ours_us"] = o;
    // A hosted time of 1,050 against a bare time of 1,000 gives 5 percent. A bare median of zero
    // reports 0 and avoids the division.
    state.counters["wrapper_overhead_pct"] = b > 0.0 ? 100.0 * (w - b) / b : 0.0;
    state.counters["lv2_over_ours"] = o > 0.0 ? w / o : 0.0;
}

BENCHMARK (applyToBufferPerBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (bareProcessBlockPerBlock)->Unit (benchmark::kMicrosecond);
// Once is enough for a run this long, and further iterations would only repeat the same render.
BENCHMARK (tenMinutesAgainstSox)->Unit (benchmark::kMillisecond)->Iterations (1);
// At least three seconds, to gather enough passes for steady medians.
BENCHMARK (lv2EqualiserOn64TracksBesideOurs)->Unit (benchmark::kMicrosecond)->MinTime (3.0);

int main (int argc, char** argv)
{
    // The order matters: both fixtures hold plug-ins that were set up through the FilterManager,
    // so it is deleted last. Resetting a fixture that was never made does nothing.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { hosted.reset(); sixtyFour.reset(); FilterManager::deleteInstance(); });
}
