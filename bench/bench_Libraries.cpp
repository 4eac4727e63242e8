// The content libraries at the sizes a long-time user has: a preset library of 2,000 presets
// and a loop library of 20,000 loops, each loaded from construction until its tree is installed,
// against a plain read of the same bytes; the preset load's duplicate removal against the
// comparison of every pair; and scans of 20,000 WAV files (half with an ACID chunk) in 200
// folders against the tools that list and read them (a rescan opens no file the library holds
// unchanged).
//
//     cmake --build build --target bench_Libraries && build/bench/bench_Libraries

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "projects/LoopLibrary.h"
#include "projects/LoopScanJob.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <benchmark/benchmark.h>

namespace
{
    // Points the app data folder at scratch space before a library can be built, then returns a
    // named folder under the system's temp directory. Nothing here deletes that folder, so its
    // contents outlast the run; makeLoopTree() relies on this to reuse its files.
    juce::File scratch (const juce::String& name)
    {
        fervaline_bench::useScratchAppDataFolder();
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-libraries").getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // Takes the best of three runs through the shell, so the time includes starting the processes.
    // The caller has to quote any path it puts into the command.
    double secondsOfCommand (const juce::String& command)
    {
        return fervaline_bench::bestSecondsOf (3, [&] { std::system (command.toRawUTF8()); });
    }

    template <typename Library>
    void waitUntilLoaded (Library& library)
    {
        // Runs the message loop in 1 ms slices instead of blocking, so that work posted to this
        // thread can finish the load. It has to be called on the message thread, and it returns
        // only once isLoaded() is true.
        while (! library.isLoaded())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    //==============================================================================
    juce::ValueTree makePresets (int count)
    {
        juce::ValueTree presets ("PRESETS");
        presets.setProperty ("importedUserSettingsPresets", true, nullptr);
        juce::Random random (1);

        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree preset ("PRESET");
            // With a count of 2000 the index wraps at 1000, so presets 5 and 1005 are both "Preset
            // 5" and the second thousand repeats the first in order. The count must be at least 2,
            // or the modulo would divide by zero.
            preset.setProperty ("name", "Preset " + juce::String (i % (count / 2)), nullptr);   // every other one a duplicate
            preset.setProperty ("tags", "Plugin|eq", nullptr);
            juce::ValueTree filter ("FILTER");
            // The id uses the same wrapped index as the name, so a duplicate matches here too.
            // Adding 1 makes the ids run from 0/1 to 0/3e8 for 2000 presets.
            filter.setProperty ("type", "eq", nullptr).setProperty ("id", "0/" + juce::String::toHexString (i % (count / 2) + 1), nullptr);

            // Parameter values also depend on the wrapped index: p3 is 3.005 in both preset 5 and
            // preset 1005. A value taken from the plain index would leave no two presets
            // equivalent.
            for (int p = 0; p < 20; ++p)
                filter.setProperty ("p" + juce::String (p), (i % (count / 2)) * 0.001 + p, nullptr);

            preset.appendChild (filter, nullptr);
            presets.appendChild (preset, nullptr);
        }

        return presets;
    }

    void presetLibraryLoad (benchmark::State& state)
    {
        auto folder = scratch ("presets");
        auto file = folder.getChildFile (PresetLibrary::libraryFileName);
        PresetLibrary::writeTreeToFile (file, makePresets (2000));

        // These bytes serve twice: as the input of the plain read, and as the content put back
        // into the file before each load.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto plain = fervaline_bench::bestSecondsOf (5, [&]
        {
            // The stream reads the block in place without copying it, so the baseline is parsing
            // alone, with no disk access.
            juce::MemoryInputStream in (bytes, false);
            benchmark::DoNotOptimize (juce::ValueTree::readFromStream (in));
        });

        double best = 1.0e9;

        for (auto _ : state)
        {
            // Restores the file before the clock starts, so each pass loads the same input
            // whatever the previous library left on disk. The benchmark's own time includes this
            // write and the library's destruction; the ratio uses the separate clock and does not.
            file.replaceWithData (bytes.getData(), bytes.getSize());
            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto library = std::make_unique<PresetLibrary> (file, nullptr);
            waitUntilLoaded (*library);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            state.counters["presets"] = library->getState().getNumChildren();
        }

        state.counters["readFromStream_ms"] = plain * 1000.0;
        state.counters["ratio_to_readFromStream"] = best / plain;
    }

    void removeDuplicatePresets (benchmark::State& state)
    {
        const auto presets = makePresets (2000);

        // Keeps the first of each set of equal presets. Going backwards means a removal shifts no
        // index still to be visited, and the break is needed because p no longer names the removed
        // child. For 2000 presets this makes 500,500 comparisons over the second half and 499,500
        // over the first, a million in all.
        auto quadratic = [] (juce::ValueTree tree)
        {
            for (int p = tree.getNumChildren(); --p >= 0;)
                for (int earlier = 0; earlier < p; ++earlier)
                    if (tree.getChild (earlier).isEquivalentTo (tree.getChild (p)))
                    {
                        tree.removeChild (p, nullptr);
                        break;
                    }

            return tree;
        };

        juce::ValueTree reference;
        // One run is enough for something this slow, and it also fills the reference tree. The
        // copy matters because a ValueTree passed by value still shares its data, so the removal
        // would otherwise edit presets itself.
        const auto pairwise = fervaline_bench::bestSecondsOf (1, [&] { reference = quadratic (presets.createCopy()); });
        double best = 1.0e9;

        for (auto _ : state)
        {
            // The removal works in place, so each pass needs a fresh copy, made before the clock
            // starts.
            auto tree = presets.createCopy();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            PresetLibrary::removeDuplicatePresets (tree);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));

            // Equivalence includes the order of the children, so the fast removal must keep the
            // same presets in the same sequence as the pairwise one.
            if (! tree.isEquivalentTo (reference))
                state.SkipWithError ("the hashed removal kept other presets");
        }

        state.counters["kept"] = reference.getNumChildren();
        state.counters["pairwise_ms"] = pairwise * 1000.0;
        state.counters["ratio_to_pairwise"] = best / pairwise;
    }

    //==============================================================================
    void loopLibraryLoad (benchmark::State& state)
    {
        auto folder = scratch ("looplibrary");
        auto file = folder.getChildFile (LoopLibrary::libraryFileName);
        juce::ValueTree loops ("LOOPS");

        for (int i = 0; i < 20000; ++i)
        {
            juce::ValueTree loop ("LOOP");
            // A hundred loops go to each folder: loop 12345 is in "folder 123". The paths are
            // plain strings, and no such files are created here.
            loop.setProperty ("path", "/music/loops/folder " + juce::String (i / 100) + "/loop " + juce::String (i) + ".wav", nullptr);
            // The cast picks the 64-bit integer type that var accepts; where a plain literal of
            // this size is a long, the conversion would be ambiguous.
            loop.setProperty ("size", 123456 + i, nullptr).setProperty ("time", (juce::int64) 1700000000000 + i, nullptr);
            loop.setProperty ("tags", "Drums|Bass", nullptr);
            loops.appendChild (loop, nullptr);
        }

        file.replaceWithText (loops.createXml()->toString());
        const auto xmllint = secondsOfCommand ("xmllint --noout '" + file.getFullPathName() + "'");
        double best = 1.0e9;

        // The file is written once, ahead of this loop, so each pass depends on the previous
        // library having left it as it was.
        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto library = std::make_unique<LoopLibrary> (file);
            waitUntilLoaded (*library);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            state.counters["loops"] = library->getState().getNumChildren();
            library->setLibraryTree ({});      // nothing to write back
        }

        state.counters["xmllint_ms"] = xmllint * 1000.0;
        state.counters["ratio_to_xmllint"] = best / xmllint;
    }

    /** 20,000 short WAVs in 200 folders, every other one with an ACID chunk, made once. */
    juce::File makeLoopTree()
    {
        auto root = scratch ("looptree");

        // Folder 199 is the last to be created, so its presence is taken as the sign of a finished
        // tree. After changing what is written below, delete the looptree folder, or the old files
        // stay in use.
        if (root.getChildFile ("folder 199").isDirectory())
            return root;

        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> silence (1, 441);
        silence.clear();

        for (int i = 0; i < 20000; ++i)
        {
            auto f = root.getChildFile ("folder " + juce::String (i / 100)).getChildFile ("loop " + juce::String (i) + ".wav");
            f.getParentDirectory().createDirectory();
            juce::StringPairArray metadata;

            if (i % 2 == 0)
            {
                metadata.set (juce::WavAudioFormat::acidDenominator, "4");
                metadata.set (juce::WavAudioFormat::acidNumerator, "4");
                metadata.set (juce::WavAudioFormat::acidBeats, "8");
                metadata.set (juce::WavAudioFormat::acidTempo, "120");
            }

            // The writer owns the stream. Its destruction at the end of each turn completes the
            // WAV header and closes the file, so the 20,000 files are never open together.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, metadata, 0));
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }

        return root;
    }

    void loopScan (benchmark::State& state)
    {
        const bool rescan = state.range (0) != 0;
        const auto root = makeLoopTree();
        LoopScanOptions options;
        options.searchFolders = { root };
        options.waveAiff = false;           // every file opened for its ACID chunk on a first scan

        auto noStop = [] { return false; };
        auto quiet = [] (const juce::String&, float) {};
        // Runs for both arguments, outside the timing. The rescan needs its result as the known
        // library, and the full scan then starts on files that have already been read once.
        const auto first = LoopScanJob::scan ({}, options, noStop, quiet);

        // Each mode gets a peer doing similar work: a rescan is set against listing sizes and
        // modification times, a full scan against a tool that opens each file. The "+" passes many
        // files to one sndfile-info process, so process starts do not dominate.
        const auto peer = rescan ? secondsOfCommand ("find '" + root.getFullPathName() + "' -type f -printf '%s %T@\\n' > /dev/null")
                                 : secondsOfCommand ("find '" + root.getFullPathName() + "' -type f -exec sndfile-info {} + > /dev/null 2>&1");
        double best = 1.0e9;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            // Each rescan gets its own copy of the first result, so no pass can see changes made
            // by another. The copying falls inside the measured time.
            auto scanned = LoopScanJob::scan (rescan ? first.createCopy() : juce::ValueTree(), options, noStop, quiet);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            state.counters["loops"] = scanned.getNumChildren();
        }

        state.counters[rescan ? "find_printf_ms" : "find_sndfile_info_ms"] = peer * 1000.0;
        state.counters["ratio_to_peer"] = best / peer;
    }
}

BENCHMARK (presetLibraryLoad)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (removeDuplicatePresets)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (loopLibraryLoad)->Iterations (3)->Unit (benchmark::kMillisecond);
// Argument 0 scans with an empty library and argument 1 rescans with a full one; they are reported
// as separate benchmarks.
BENCHMARK (loopScan)->Arg (0)->Arg (1)->Iterations (2)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { fervaline_engine::BackgroundJobManager::deleteAtShutdown(); });
}
