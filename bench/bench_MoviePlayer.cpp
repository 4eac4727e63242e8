// The video window's player (GStreamerMoviePlayer) on an ffmpeg-made 10-s 1920x1080 MJPEG clip
// in Matroska with a tone. BM_DecodeUnsynced: the whole clip decoded as fast as it goes into
// images of its own size, beside "ffmpeg -i clip.mkv -f rawvideo -pix_fmt bgra -y /dev/null" in
// the same run; "ratio" is our time over ffmpeg's (best of the iterations). BM_JumpToNewFrame: ten
// jumps to fixed random places while paused, each timed until its picture has arrived.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/edit/GStreamerMoviePlayer.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace
{
    // The name is fixed, so a clip made by one run is found again by the next.
    juce::File scratchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_movieplayer");
    }

    // True only if the tool started, ended within ten minutes and returned 0. With stream flags of
    // 0 its output is not captured, so no pipe needs reading while it runs.
    bool runTool (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (600000) && p.getExitCode() == 0;
    }

    // Makes the clip only when no file of that name exists, so a changed ffmpeg command takes
    // effect only after the old clip is deleted. At 25 frames a second for 10 s it holds 250
    // pictures.
    juce::File getClip()
    {
        auto f = scratchFolder().getChildFile ("clip.mkv");

        if (! f.existsAsFile())
        {
            scratchFolder().createDirectory();
            runTool ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10",
                       "-f", "lavfi", "-i", "sine=duration=10", "-c:v", "mjpeg", "-q:v", "4", "-c:a", "pcm_s16le",
                       f.getFullPathName() });
        }

        return f;
    }

    void prepareGStreamer()
    {
        ::setenv ("GST_REGISTRY", scratchFolder().getChildFile ("registry.bin").getFullPathName().toRawUTF8(), 1);
        // GStreamer reads GST_REGISTRY while it initialises, so the variable has to be set before
        // this call.
        GStreamerMoviePlayer::initialiseGStreamer();
    }
}

static void BM_DecodeUnsynced (benchmark::State& state)
{
    const auto clip = getClip();
    prepareGStreamer();
    // Start values far above any real time, so that the first jmin takes the first measurement.
    double ownSeconds = 1.0e9, ffmpegSeconds = 1.0e9;
    int frames = 0;

    for (auto _ : state)
    {
        GStreamerMoviePlayer player ({ .audioSink = "fakesink", .inTime = false });
        player.setFrameSize ({ 1920, 1080 });
        // The clock starts before load, so opening the clip counts, as it does in ffmpeg's time.
        auto start = juce::Time::getMillisecondCounterHiRes();

        if (player.load (clip).failed())
        {
            state.SkipWithError ("the clip does not load");
            return;
        }

        player.play();

        if (! fervaline_bench::pumpUntil ([&] { return player.hasReachedEnd(); }, 120000, 1))
            state.SkipWithError ("the clip never ended");

        ownSeconds = juce::jmin (ownSeconds, fervaline_bench::secondsSince (start));
        frames = player.getNumFramesDelivered();
        player.close();

        // ffmpeg's run is kept out of the benchmark's own time; it is measured by hand from the
        // new start.
        state.PauseTiming();
        start = juce::Time::getMillisecondCounterHiRes();

        if (! runTool ({ "ffmpeg", "-v", "error", "-i", clip.getFullPathName(), "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null" }))
            state.SkipWithError ("ffmpeg failed");

        ffmpegSeconds = juce::jmin (ffmpegSeconds, fervaline_bench::secondsSince (start));
        state.ResumeTiming();
    }

    state.counters["frames"] = frames;
    state.counters["ownMs"] = ownSeconds * 1000.0;
    state.counters["ffmpegMs"] = ffmpegSeconds * 1000.0;
    // Above 1 means slower than ffmpeg: 1.5 s against 1.0 s gives 1.5. The lower bound keeps the
    // division from meeting zero.
    state.counters["ratio"] = ownSeconds / juce::jmax (0.0001, ffmpegSeconds);
}

static void BM_JumpToNewFrame (benchmark::State& state)
{
    const auto clip = getClip();
    prepareGStreamer();
    GStreamerMoviePlayer player ({ .audioSink = "fakesink" });
    player.setFrameSize ({ 640, 360 });

    // Waiting here keeps a picture that belongs to the load from being taken for the first jump's.
    if (player.load (clip).failed() || ! player.waitUntilSettled (10000))
    {
        state.SkipWithError ("the clip does not load");
        return;
    }

    // A fixed seed, so every run jumps to the same places in the same order.
    juce::Random random (230);
    double worstMs = 0.0, totalMs = 0.0;
    int jumps = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i)
        {
            // Read before the seek: a picture that arrived before the count was taken would go
            // unnoticed, and the loop would wait for another.
            const auto before = player.getNumFramesDelivered();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            // Places run from 0 to just under 9.9 s, short of the clip's end at 10 s, so that a
            // picture is left to show.
            player.seek (random.nextDouble() * 9.9);

            // Spins without running the message loop, so the count has to rise on another thread.
            // A jump that brings no picture gives up after 10 s and enters the figures as about
            // 10000 ms.
            while (player.getNumFramesDelivered() == before && fervaline_bench::secondsSince (start) < 10.0)
                std::this_thread::yield();

            const auto ms = fervaline_bench::secondsSince (start) * 1000.0;
            worstMs = juce::jmax (worstMs, ms);
            totalMs += ms;
            ++jumps;
            // Comes after the jump's time was taken, so it adds nothing to the mean or the worst.
            // Later pictures of this jump are then not counted as the next one's.
            player.waitUntilSettled (10000);
        }
    }

    state.counters["meanJumpMs"] = totalMs / juce::jmax (1, jumps);
    state.counters["worstJumpMs"] = worstMs;
}

// Three iterations each; for the jumps that makes 3 x 10 = 30 behind the mean and the worst.
BENCHMARK (BM_DecodeUnsynced)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_JumpToNewFrame)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
