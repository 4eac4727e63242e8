// A 500 MB WAV (made by sox) put to a local stand-in of the mastering service's signed address
// (a python3 sink on 127.0.0.1 that reads and drops the body) by the mastering client's upload,
// beside `curl -T` putting the same file to the same server. "ratio" is the upload's time over
// curl's; "rss_growth_MB" is how much the process's peak resident size grew during the uploads
// (the file is streamed from disk, so it stays far below the file's size).
//
//     cmake --build build --target bench_MasteringUpload
//     xvfb-run -a sh -c 'openbox --sm-disable & sleep 1; build/bench/bench_MasteringUpload'
// (the progress window needs a window manager)

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/online/OnlineMasteringService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

namespace
{
    juce::File getFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-masteringupload");
    }

    struct PutSink
    {
        PutSink()
        {
            const juce::String script = "import http.server,socketserver\n"
                                        "class H(http.server.BaseHTTPRequestHandler):\n"
                                        "  protocol_version='HTTP/1.1'\n"
                                        "  def log_message(self,*a): pass\n"
                                        "  def do_PUT(self):\n"
                                        "    n=int(self.headers.get('Content-Length','0'))\n"
                                        "    while n>0:\n"
                                        "      c=self.rfile.read(min(n,1<<20))\n"
                                        "      if not c: break\n"
                                        "      n-=len(c)\n"
                                        "    self.send_response(200); self.send_header('Content-Length','0'); self.end_headers()\n"
                                        "s=socketserver.ThreadingTCPServer(('127.0.0.1',0),H)\n"
                                        "print(s.server_address[1],flush=True)\n"
                                        "s.serve_forever()\n";

            if (! process.start (juce::StringArray { "python3", "-c", script }, juce::ChildProcess::wantStdOut))
                return;

            port = fervaline_bench::firstLineOf (process).trim().getIntValue();
        }

        ~PutSink()      { process.kill(); }

        juce::ChildProcess process;
        int port = 0;
    };

    double peakResidentMB()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;
    }
}

static void masteringUploadOf500MB (benchmark::State& state)
{
    auto folder = getFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    auto file = folder.getChildFile ("take.wav");

    // 500 MB of 44.1 kHz stereo 24-bit: 500e6 / 264600 bytes a second.
    juce::ChildProcess sox;

    if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "24", file.getFullPathName(), "synth", "1890", "sine", "440" })
         || ! sox.waitForProcessToFinish (300000) || file.getSize() < 499 * 1000 * 1000)
    {
        state.SkipWithError ("sox did not make the file");
        return;
    }

    PutSink sink;

    if (sink.port <= 0)
    {
        state.SkipWithError ("no local sink");
        return;
    }

    const auto address = "http://127.0.0.1:" + juce::String (sink.port) + "/put/bench";
    juce::DynamicObject::Ptr reply (new juce::DynamicObject());
    reply->setProperty ("signedUrl", address);

    const auto rssBefore = peakResidentMB();
    double ours = 0.0, curl = 0.0;
    int n = 0;

    for (auto _ : state)
    {
        bool ok = false;
        const auto oursNow = fervaline_bench::secondsOf ([&] { ok = OnlineMastering::uploadFile (reply, file).wasOk(); });

        const auto curlNow = fervaline_bench::secondsOf ([&]
        {
            juce::ChildProcess p;
            if (p.start (juce::StringArray { "curl", "-s", "-o", "/dev/null", "-T", file.getFullPathName(), address }))
                p.waitForProcessToFinish (300000);
        });

        if (! ok)
        {
            state.SkipWithError ("the upload failed");
            break;
        }

        state.SetIterationTime (oursNow);
        ours += oursNow;
        curl += curlNow;
        ++n;
    }

    const auto rssGrowth = peakResidentMB() - rssBefore;
    const auto megabytes = (double) file.getSize() / 1.0e6;
    folder.deleteRecursively();

    if (n == 0)
        return;

    state.counters["upload_MBps"] = megabytes * n / ours;
    state.counters["curl_MBps"] = megabytes * n / curl;
    state.counters["ratio"] = curl > 0.0 ? ours / curl : 0.0;
    state.counters["rss_growth_MB"] = rssGrowth;
}

BENCHMARK (masteringUploadOf500MB)->Unit (benchmark::kMillisecond)->Iterations (2)->UseManualTime();

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
