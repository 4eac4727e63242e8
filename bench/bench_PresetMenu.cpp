// The preset row's Load menu of a hosted plug-in whose module sits in a folder of 10,000 files
// in 100 folders three levels deep, 1,000 of them preset files: the search for them and the
// sub-menu they make, against `find` listing the same preset files of the same tree (both walk
// the whole tree; the menu's search stops at 2,000 files, which this tree stays below).
//
//     cmake --build build --target bench_PresetMenu && build/bench/bench_PresetMenu

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/propertypanels/PluginPresetFileList.h"

#include <benchmark/benchmark.h>

namespace
{
    struct ModuleInATree  : public PluginPresetTarget
    {
        explicit ModuleInATree (juce::File module)  : moduleFile (std::move (module)) {}

        juce::String getFormatName() const override         { return "VST"; }
        juce::String getName() const override               { return "Bench Synth"; }
        juce::String getManufacturer() const override       { return "Bench"; }
        juce::String getExistingPluginFile() const override { return moduleFile.getFullPathName(); }
        bool readPresetData (bool, bool, juce::MemoryBlock&) override       { return false; }
        bool applyPresetData (bool, const juce::MemoryBlock&) override      { return false; }

        juce::File moduleFile;
    };

    juce::File makeTree()
    {
        auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-presetmenu");
        const auto marker = root.getChildFile ("complete");

        if (marker.existsAsFile())
            return root;

        root.deleteRecursively();

        for (int folder = 0; folder < 100; ++folder)
        {
            auto dir = root.getChildFile ("a" + juce::String (folder % 5)).getChildFile ("b" + juce::String (folder % 20))
                           .getChildFile ("c" + juce::String (folder));

            for (int i = 0; i < 100; ++i)
                dir.getChildFile ("f" + juce::String (i) + (i % 10 == 0 ? ".fxp" : ".wav")).create();
        }

        root.getChildFile ("Bench Synth.so").create();
        marker.create();
        return root;
    }

    void loadMenuOverATree (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        const auto root = makeTree();
        ModuleInATree target (root.getChildFile ("Bench Synth.so"));
        int found = 0;

        const auto best = fervaline_bench::bestSecondsOf (5, [&]
        {
            PluginPresetFileList files (target);
            juce::PopupMenu menu;
            files.addToMenu (menu);
            found = files.getFiles().size();
        });

        for (auto _ : state)
        {
            PluginPresetFileList files (target);
            juce::PopupMenu menu;
            files.addToMenu (menu);
            benchmark::DoNotOptimize (menu);
        }

        const auto command = "find '" + root.getFullPathName() + "' -type f \\( -name '*.fxb' -o -name '*.fxp' \\) > /dev/null";
        const auto find = fervaline_bench::bestSecondsOf (5, [&] { std::system (command.toRawUTF8()); });

        state.counters["found"] = found;
        state.counters["menu_ms"] = best * 1000.0;
        state.counters["find_ms"] = find * 1000.0;
        state.counters["ratio_to_find"] = best / find;
    }
}

BENCHMARK (loadMenuOverATree)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
