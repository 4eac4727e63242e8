// Ripping a 70-minute disc image (seven 10-minute audio tracks, BIN/CUE) with RipTask, side by
// side with bchunk -w (which splits the same image into WAVs) and cd-paranoia (libcdio's ripper,
// every track of the image). Counters: our time, theirs, "ratioBchunk" and "ratioParanoia" (ours
// over theirs), and "sameBytes" (1 when our first track's samples equal bchunk's).

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/workspace/RipTask.h"

#include <fervaline_engine/audio_files/fervaline_CdReader.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <benchmark/benchmark.h>

using namespace fervaline_engine;

namespace
{
    // Seven tracks of 600 s give 4,200 s, the 70 minutes of the benchmark's name.
    constexpr int numTracks = 7, secondsPerTrack = 600, bytesPerSector = 2352;

    juce::File scratch()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_cdrip");
    }

    /** The image: a different tone per track, written in blocks. */
    juce::File makeImage()
    {
        auto cue = scratch().getChildFile ("disc.cue");

        // The cue sheet is written last, after the audio is flushed, so finding it means the whole
        // image is there and can be used again.
        if (cue.existsAsFile())
            return cue;

        scratch().createDirectory();
        auto bin = scratch().getChildFile ("disc.bin");
        // A FileOutputStream opened on an existing file appends to it, so a half-written image
        // from an interrupted run has to go first.
        bin.deleteFile();
        juce::FileOutputStream out (bin);
        juce::String text = "FILE \"disc.bin\" BINARY\n";
        const int samplesPerTrack = secondsPerTrack * 44100;
        // One second of interleaved stereo, reused for each write, so the 740,880,000 bytes of the
        // image are never held in memory.
        std::vector<juce::int16> block (2 * 44100);

        for (int t = 0; t < numTracks; ++t)
        {
            // A CD sector holds 588 stereo samples and 75 sectors make a second, so the index is
            // minutes:seconds:sectors. For t = 1, 26,460,000 / 588 = 45,000 sectors, which prints
            // as 10:00:00.
            const auto sector = t * samplesPerTrack / 588;
            text << juce::String::formatted ("  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", t + 1,
                                             sector / 4500, (sector / 75) % 60, sector % 75);

            for (int second = 0; second < secondsPerTrack; ++second)
            {
                for (int i = 0; i < 44100; ++i)
                {
                    // The sample position counts from the start of the track, so the tone runs on
                    // without a jump between blocks. Track 1 has 220 Hz on the left and 330 Hz on
                    // the right, so swapped channels would show up in the comparison.
                    const auto phase = juce::MathConstants<double>::twoPi * (220.0 * (t + 1)) * (second * 44100 + i) / 44100.0;
                    block[(size_t) i * 2] = (juce::int16) (12000.0 * std::sin (phase));
                    block[(size_t) i * 2 + 1] = (juce::int16) (9000.0 * std::cos (phase * 1.5));
                }

                out.write (block.data(), block.size() * sizeof (juce::int16));
            }
        }

        out.flush();
        cue.replaceWithText (text);
        return cue;
    }

    // Runs a program to its end and returns the wall time in seconds, or -1 if it can't start,
    // takes more than 20 minutes or exits with a code other than 0. The child inherits the current
    // directory, which is why that is switched for the run and put back afterwards.
    double timeProgram (const juce::StringArray& args, const juce::File& workingFolder)
    {
        auto previous = juce::File::getCurrentWorkingDirectory();
        workingFolder.setAsCurrentWorkingDirectory();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess child;
        // Stream flags of 0 capture no output, so the program can't stall on a pipe that nobody
        // reads.
        const bool ok = child.start (args, 0) && child.waitForProcessToFinish (1200000) && child.getExitCode() == 0;
        const auto seconds = fervaline_bench::secondsSince (start);
        previous.setAsCurrentWorkingDirectory();
        return ok ? seconds : -1.0;
    }

    // Returns only the sample bytes of a WAV, so two files with different headers or extra chunks
    // still compare equal. The result is empty if no data chunk is found.
    juce::MemoryBlock dataChunk (const juce::File& wav)
    {
        juce::FileInputStream in (wav);
        // Skips the RIFF id, the file size and the WAVE id, 4 bytes each.
        in.setPosition (12);

        while (in.getNumBytesRemaining() >= 8)
        {
            char id[4];
            in.read (id, 4);
            auto size = (juce::uint32) in.readInt();

            if (std::memcmp (id, "data", 4) == 0)
            {
                juce::MemoryBlock data;
                in.readIntoMemoryBlock (data, (ssize_t) size);
                return data;
            }

            // RIFF chunks are padded to an even length and the size field leaves the pad byte out:
            // a chunk of 5 bytes takes up 6.
            in.skipNextBytes (size + (size & 1));
        }

        return {};
    }
}

static void BM_Rip70MinuteImage (benchmark::State& state)
{
    HeadlessApplicationServices services;
    // The services live on this function's stack, so the previous instance is put back before they
    // go out of scope.
    auto* previous = ApplicationServices::setInstance (&services);
    const auto cue = makeImage();
    // The image has to be in the settings before the drive names are asked for; its full path is
    // then the name that gives the drive index.
    GlobalFunctions::setSettingValue ({ "cdImageFiles", juce::String() }, cue.getFullPathName());
    const auto drive = CdReader::getAvailableCDNames().indexOf (cue.getFullPathName());
    const auto discId = CdReader::createReaderForCD (drive)->getDiscId();

    juce::Array<RipTask::TrackRange> ranges;

    for (int t = 1; t <= numTracks; ++t)
        ranges.add ({ t, 0.0, 0.0 });

    // Each time keeps the best run, and the huge start value loses to the first real one.
    double ownSeconds = 1.0e9, bchunkSeconds = 1.0e9, paranoiaSeconds = 1.0e9;
    bool same = false;
    int run = 0;

    for (auto _ : state)
    {
        auto project = fervaline_bench::makeListedProject (scratch().getChildFile ("projects"), "Rip" + juce::String (run++));
        ImportResults results;

        // The time covers the rip, the making of the project items and the save, all run from this
        // thread.
        auto start = juce::Time::getMillisecondCounterHiRes();
        RipTask task (results, *project, ranges, drive, discId);
        task.runJob();
        task.createItems();

        // The save needs the message loop, which nothing else runs here, so it is pumped in 1 ms
        // turns until the project has no unsaved change.
        while (project->hasChanged())       // the one save of the rip
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        ownSeconds = juce::jmin (ownSeconds, fervaline_bench::secondsSince (start));

        if (results.size() != numTracks)
            state.SkipWithError ("not every track was ripped");

        // The other programs and the clean-up stay out of the library's own iteration time.
        state.PauseTiming();
        auto bchunkOut = scratch().getChildFile ("bchunk");
        // An empty folder makes sure the comparison can't pick up a WAV left by an earlier run.
        bchunkOut.deleteRecursively();
        bchunkOut.createDirectory();
        bchunkSeconds = juce::jmin (bchunkSeconds, timeProgram ({ "bchunk", "-w", scratch().getChildFile ("disc.bin").getFullPathName(),
                                                                   cue.getFullPathName(), bchunkOut.getChildFile ("t").getFullPathName() }, bchunkOut));
        // Has to come before the clean-up below, which removes both files. The last iteration's
        // answer is the one reported.
        same = results.size() > 0 && dataChunk (results[0]->getSourceFile()) == dataChunk (bchunkOut.getChildFile ("t01.wav"));

        auto paranoiaOut = scratch().getChildFile ("paranoia");
        paranoiaOut.deleteRecursively();
        paranoiaOut.createDirectory();
        // Batch mode writes one file per track into the current directory, and "1-" means from
        // track 1 to the end of the disc.
        paranoiaSeconds = juce::jmin (paranoiaSeconds, timeProgram ({ "cd-paranoia", "-q", "-d", cue.getFullPathName(), "-B", "1-" }, paranoiaOut));

        bchunkOut.deleteRecursively();
        paranoiaOut.deleteRecursively();
        results.clear();
        project->getDirectory().deleteRecursively();
        ProjectManager::getInstance()->removeProject (project->getFile());
        state.ResumeTiming();
    }

    state.counters["ownMs"] = ownSeconds * 1000.0;
    state.counters["bchunkMs"] = bchunkSeconds * 1000.0;
    state.counters["paranoiaMs"] = paranoiaSeconds * 1000.0;
    // The floor keeps the division defined for a peer time of zero or of -1, the mark of a failed
    // run, which shows as -1000 in the peer's milliseconds.
    state.counters["ratioBchunk"] = ownSeconds / juce::jmax (0.0001, bchunkSeconds);
    state.counters["ratioParanoia"] = ownSeconds / juce::jmax (0.0001, paranoiaSeconds);
    state.counters["sameBytes"] = same ? 1.0 : 0.0;

    ApplicationServices::setInstance (previous);
}

BENCHMARK (BM_Rip70MinuteImage)->Iterations (2)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    const auto result = fervaline_bench::runBenchmarksOnEdits (argc, argv);
    // The image is shared by the iterations of one launch and removed here, once the benchmarks
    // are done.
    scratch().deleteRecursively();
    return result;
}
