// Loading an Edit of 200 tracks x 8 built-ins with and without a rack of 50 plug-ins and 200
// wires (the ratio shows what the rack's id lookups cost), and one canConnect on that rack that
// walks its whole chain looking for a loop.

#include "fervaline_BenchMain.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>

using namespace fervaline_engine;

namespace
{
    juce::File writeEdit (bool withRack)
    {
        juce::String text ("<EDIT>");

        if (withRack)
        {
            text << "<RACKFILTERS><RACKFILTER id=\"1a2b\" name=\"Big\">";

            for (int i = 0; i < 50; ++i)
                text << "<FILTERINSTANCE x=\"0.5\" y=\"0.5\"><FILTER type=\"4bandEq\" id=\"0/" << (1000 + i) << "\"/></FILTERINSTANCE>";

            for (int k = 0; k < 200; ++k)
                text << "<FILTERCONNECTION src=\"0/" << (1000 + k % 49) << "\" dst=\"0/" << (1001 + k % 49)
                     << "\" srcPin=\"" << (1 + (k / 49) % 2) << "\" dstPin=\"" << (1 + (k / 98) % 2) << "\"/>";

            text << "</RACKFILTER></RACKFILTERS>";
        }

        for (int t = 0; t < 200; ++t)
        {
            text << "<TRACK mediaId=\"1234/" << (t + 1) << "\">";

            for (auto* type : { "volume", "level", "4bandEq", "compressor", "reverb", "chorus", "delay", "lowpass" })
                text << "<FILTER type=\"" << type << "\"/>";

            if (withRack && t == 0)
                text << "<FILTER type=\"rack\" rackType=\"1a2b\"/>";

            text << "</TRACK>";
        }

        text << "</EDIT>";

        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (juce::String ("bench_racks_") + (withRack ? "with" : "without") + ".fervalineedit");
        f.replaceWithText (text);
        return f;
    }

    void BM_LoadEdit (benchmark::State& state)
    {
        const auto file = writeEdit (state.range (0) != 0);

        // One load first, so that neither run pays for the first plug-in objects and caches.
        { Edit warm (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file); }

        for (auto _ : state)
        {
            Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);
            benchmark::DoNotOptimize (edit.getRackList().size());
        }

        state.SetLabel (state.range (0) != 0 ? "with the rack" : "without the rack");
    }

    void BM_CanConnectOnTheBigRack (benchmark::State& state)
    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), writeEdit (true));
        auto rack = edit.getRackList().getRackType (0);
        bool allowed = true;

        // The last plug-in back to the first closes a loop only found at the chain's end.
        for (auto _ : state)
            benchmark::DoNotOptimize (allowed = rack->canConnect (ProjectItemID ("0/1049"), 1, ProjectItemID ("0/1000"), 1));

        state.SetLabel (allowed ? "allowed (wrong)" : "refused");
    }
}

BENCHMARK (BM_LoadEdit)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_CanConnectOnTheBigRack)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
