// A 200 MB demo-song download from a web server on 127.0.0.1 (Python's http.server), through the
// demo-song download job, beside curl fetching the same address from the same server. The file
// is no archive, so the job ends after the download; "ratio" is the job's time over curl's.
//
//     cmake --build build --target bench_DemoDownload && build/bench/bench_DemoDownload

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/mainwindow/DemoSongDialog.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <benchmark/benchmark.h>

namespace
{
    // 209,715,200 bytes, exactly 200 of the 1 MiB blocks written below, so the size check can ask
    // for equality.
    constexpr juce::int64 fileBytes = (juce::int64) 200 * 1024 * 1024;

    juce::File getFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-demodownload");
    }

    /** python3 -m http.server over the folder; its port once it says it serves. */
    struct LocalServer
    {
        explicit LocalServer (const juce::File& folder)
        {
            // Port 0 lets the system pick a free port, and -u sends the line naming it at once
            // instead of holding it in a buffer. Only stdout is piped, since the server logs its
            // requests to stderr. If the start fails, port stays 0.
            if (! process.start (juce::StringArray { "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                                     "--directory", folder.getFullPathName() }, juce::ChildProcess::wantStdOut))
                return;

            // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
            port = fervaline_bench::firstLineOf (process).fromFirstOccurrenceOf (" port ", false, false).getIntValue();
        }

        // The server runs until it is killed.
        ~LocalServer()      { process.kill(); }

        juce::ChildProcess process;
        int port = 0;
    };
}

static void demoSongDownloadOf200MB (benchmark::State& state)
{
    auto folder = getFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    auto served = folder.getChildFile ("song.bin");

    {
        // The inner scope closes the stream, so the file is complete before its size is checked
        // and it is served.
        juce::FileOutputStream out (served);
        juce::HeapBlock<char> block (1 << 20, true);

        for (juce::int64 written = 0; written < fileBytes; written += 1 << 20)
            out.write (block, 1 << 20);
    }

    LocalServer server (folder);

    if (server.port <= 0 || served.getSize() != fileBytes)
    {
        state.SkipWithError ("no local web server or no file to serve");
        return;
    }

    const auto base = "http://127.0.0.1:" + juce::String (server.port);
    // The host setting and the song's address share one base, so both name the local server.
    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::appRequestsHost, base);

    DemoSong song;
    song.id = "bench";
    song.title = "Bench Song";
    song.size = fileBytes;
    song.url = base + "/song.bin";

    auto curlTarget = folder.getChildFile ("curl.bin");
    double ours = 0.0, curl = 0.0;
    int n = 0;

    for (auto _ : state)
    {
        // The job runs directly on this thread; its construction and destruction are timed as
        // well.
        const auto oursNow = fervaline_bench::secondsOf ([&]
        {
            DemoSongDialog::DownloadSongJob job (song, folder.getChildFile ("songs"));
            job.runJob();
        });

        // Includes starting the curl process, with a wait of at most 120 s.
        const auto curlNow = fervaline_bench::secondsOf ([&]
        {
            juce::ChildProcess p;
            if (p.start (juce::StringArray { "curl", "-s", "-o", curlTarget.getFullPathName(), song.url }))
                p.waitForProcessToFinish (120000);
        });

        if (curlTarget.getSize() != fileBytes)
        {
            state.SkipWithError ("curl did not fetch the whole file");
            break;
        }

        // With manual timing only the job's seconds count as the benchmark's time; curl's appear
        // in the counters alone.
        state.SetIterationTime (oursNow);
        ours += oursNow;
        curl += curlNow;
        ++n;
    }

    folder.deleteRecursively();

    // An error in the first pass leaves no samples to divide by.
    if (n == 0)
        return;

    state.counters["job_s"] = ours / n;
    state.counters["curl_s"] = curl / n;
    state.counters["ratio"] = curl > 0.0 ? ours / curl : 0.0;
}

// Three passes with two downloads each move about 1.2 GB.
BENCHMARK (demoSongDownloadOf200MB)->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();

int main (int argc, char** argv)
{
    // Comes before the run because the benchmark writes an application setting.
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
