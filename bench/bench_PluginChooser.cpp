// The plug-in chooser with 5,000 known plug-ins: building its root and filling its menu, against
// the toolkit's own KnownPluginList::addToMenu of the same list (ratio at most 2), and the first
// show of the tree pop-up (its construction, layout and first paint; under 200 ms).
//
//     cmake --build build --target bench_PluginChooser && build/bench/bench_PluginChooser

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/edit/filtercomponents/FilterPopup.h"
#include "ui/edit/filtercomponents/PluginChooserMenus.h"

#include <benchmark/benchmark.h>

namespace
{
    juce::Array<juce::PluginDescription> makeKnownPlugins (int count)
    {
        // With i % 40 each category gets 125 of 5,000 plug-ins. Since 40 is a multiple of 5, a
        // category holds either only instruments or none: "Category 0", "Category 5" and so on are
        // all instruments. Likewise 120 is a multiple of 40, so one maker's plug-ins all share a
        // category.
        juce::Array<juce::PluginDescription> types;

        for (int i = 0; i < count; ++i)
        {
            juce::PluginDescription d;
            d.name = "Plugin " + juce::String (i);
            d.pluginFormatName = "VST3";
            d.category = "Category " + juce::String (i % 40);
            d.manufacturerName = "Maker " + juce::String (i % 120);
            d.fileOrIdentifier = "/usr/lib/vst3/maker" + juce::String (i % 120) + "/plugin" + juce::String (i) + ".vst3";
            d.uniqueId = i + 1;
            d.isInstrument = i % 5 == 0;
            types.add (d);
        }

        return types;
    }

    std::unique_ptr<FilterSubset> makeRoot (const juce::Array<juce::PluginDescription>& types)
    {
        // Sorted by category, like the toolkit's menu in rootAndMenu, so that both sides group the
        // same list in the same way.
        auto tree = juce::KnownPluginList::createTree (types, juce::KnownPluginList::sortByCategory);
        FilterSubset::Sources sources;

        for (int i = 0; i < 15; ++i)
            sources.rackPresetNames.add ("Rack " + juce::String (i));

        return std::make_unique<FilterSubset> (sources, *tree, 0);
    }

    void rootAndMenu (benchmark::State& state)
    {
        applyColourScheme (ColourScheme());
        const auto types = makeKnownPlugins (5000);

        // The reference is timed once, before the benchmark loop, and every later ratio divides by
        // it. addToMenu does its own sorting and grouping inside the timing, which is why
        // makeRoot, which builds the tree, is timed on the other side too.
        const auto toolkit = fervaline_bench::bestSecondsOf (3, [&]
        {
            juce::PopupMenu menu;
            juce::KnownPluginList::addToMenu (menu, types, juce::KnownPluginList::sortByCategory);
            benchmark::DoNotOptimize (menu.getNumItems());
        });

        // In seconds, and far above any real run, so the first iteration's time replaces it.
        double best = 1.0e9;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto root = makeRoot (types);
            // A fresh table per iteration, filled while the menu is made, so the item count is
            // that of one menu and does not add up over iterations.
            PluginMenuTable table;
            auto menu = createPluginMenu (*root, table);
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            state.counters["items"] = table.size();
        }

        state.counters["addToMenu_ms"] = toolkit * 1000.0;
        // Both times are in seconds: a best of 0.015 against a toolkit time of 0.010 gives 1.5.
        state.counters["ratio_to_addToMenu"] = best / toolkit;
    }

    void treePopupFirstShow (benchmark::State& state)
    {
        applyColourScheme (ColourScheme());
        const auto types = makeKnownPlugins (5000);
        double best = 1.0e9;

        for (auto _ : state)
        {
            // Built before the clock starts, so the counter covers only the pop-up itself and not
            // the sorting of 5,000 plug-ins. The pop-up then takes ownership of the root.
            auto root = makeRoot (types);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            FilterPopup popup (std::move (root));
            popup.setBounds (0, 0, 480, 960);
            // The snapshot paints the pop-up and its children into an image, which forces the
            // first paint without a desktop window or a wait for a repaint message.
            benchmark::DoNotOptimize (popup.createComponentSnapshot (popup.getLocalBounds()));
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
        }

        state.counters["first_show_ms"] = best * 1000.0;
    }
}

BENCHMARK (rootAndMenu)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (treePopupFirstShow)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
