// The Plugins settings page with 2,000 known plug-ins read from a generated known-list XML: the
// table painted whole and sorted by name with the page's table model, against the toolkit's own
// model of the same list component on the same list; and "Show" flipped over all 2,000 selected
// rows, counting the writes of the user setting that keeps the flags (one is expected); and a
// stored list of 20,000 plug-ins read back and shown; stored lists of 5,000 and 20,000 read back
// by the start-up's reader and by the toolkit's.
//
//     cmake --build build --target bench_PluginSettings && build/bench/bench_PluginSettings

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/plugins/PluginLibrary.h"
#include "ui/settings/PluginTableModel.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_KnownPluginListXml.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <benchmark/benchmark.h>

namespace
{
    /** Counts the writes of the user setting "PLUGINS". */
    struct CountingServices  : public fervaline_engine::HeadlessApplicationServices
    {
        void setUserSettingNode (const juce::String& name, const juce::XmlElement& xml) override
        {
            if (name == "PLUGINS")
                ++pluginSettingWrites;

            HeadlessApplicationServices::setUserSettingNode (name, xml);
        }

        int pluginSettingWrites = 0;
    };

    /** A known-list XML as a scan leaves it, n plug-ins in a random order. */
    std::unique_ptr<juce::XmlElement> makeKnownListXml (int n)
    {
        juce::KnownPluginList list;
        juce::Random random (3);

        for (int i = 0; i < n; ++i)
        {
            juce::PluginDescription d;
            d.name = d.descriptiveName = "Plugin " + juce::String (random.nextInt (100000));
            d.pluginFormatName = "VST3";
            d.category = i % 3 == 0 ? juce::String() : "Fx";
            d.manufacturerName = "Maker " + juce::String (i % 40);
            d.version = "1." + juce::String (i % 10);
            d.fileOrIdentifier = "/plugins/p" + juce::String (i) + ".vst3";
            d.uniqueId = d.deprecatedUid = 1000 + i;
            d.lastInfoUpdateTime = juce::Time (2014, 2, 5, 12, 0);
            list.addType (d);
        }

        return list.createXml();
    }

    /** The list component over the manager's list, 1000 x 800, with the page's model or none. */
    std::unique_ptr<juce::PluginListComponent> makeListComponent (bool withPageModel)
    {
        auto& manager = *fervaline_engine::FilterManager::getInstance();
        auto component = std::make_unique<juce::PluginListComponent> (manager.getFormatManager(), manager.getKnownPluginList(),
                                                                      juce::File(), nullptr);

        if (withPageModel)
        {
            component->setTableModel (new PluginTableModel (*component, manager.getKnownPluginList()));
            PluginTableModel::addColumns (component->getTableListBox().getHeader());
        }

        component->setSize (1000, 800);
        component->getTableListBox().updateContent();
        return component;
    }

    double secondsToPaint (juce::Component& c)
    {
        return fervaline_bench::bestSecondsOf (5, [&]
        {
            juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
            juce::Graphics g (image);
            c.paintEntireComponent (g, false);
        });
    }

    /** A sort by name as a header click makes it (the model's sort, then the rows again). The
        name column is 1 in the toolkit's own model and 2 in the page's. */
    double secondsToSortByName (juce::PluginListComponent& c, int nameColumnId)
    {
        auto& table = c.getTableListBox();
        bool forwards = false;

        const auto best = fervaline_bench::bestSecondsOf (5, [&]
        {
            table.getModel()->sortOrderChanged (nameColumnId, forwards = ! forwards);
            table.updateContent();
        });

        // The list's change messages, outside the timing.
        fervaline_bench::pumpUntil ([] { return false; }, 20, 5);
        return best;
    }

    void tablePaintAndSort (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        CountingServices services;
        fervaline_engine::ApplicationServices::setInstance (&services);

        auto& known = fervaline_engine::FilterManager::getInstance()->getKnownPluginList();
        const auto xml = makeKnownListXml (2000);
        known.recreateFromXml (*xml);

        {
            juce::SharedResourcePointer<PluginLibrary> library;

            for (auto _ : state)
            {
                // One list component at a time: two on one list would re-sort it for each other.
                double toolkitPaint, toolkitSort, pagePaint, pageSort;
                int rows;

                {
                    auto toolkit = makeListComponent (false);
                    toolkitPaint = secondsToPaint (*toolkit);
                    toolkitSort = secondsToSortByName (*toolkit, 1);
                }

                {
                    auto page = makeListComponent (true);
                    pagePaint = secondsToPaint (*page);
                    pageSort = secondsToSortByName (*page, PluginTableModel::nameColumn);
                    rows = page->getTableListBox().getNumRows();
                }

                state.counters["rows"] = rows;
                state.counters["paint_ms"] = pagePaint * 1000.0;
                state.counters["toolkit_paint_ms"] = toolkitPaint * 1000.0;
                state.counters["paint_ratio"] = pagePaint / toolkitPaint;
                state.counters["sort_ms"] = pageSort * 1000.0;
                state.counters["toolkit_sort_ms"] = toolkitSort * 1000.0;
                state.counters["sort_ratio"] = pageSort / toolkitSort;
            }
        }

        known.clear();
        fervaline_engine::ApplicationServices::setInstance (nullptr);
    }

    void showToggleOverAllRows (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        CountingServices services;
        fervaline_engine::ApplicationServices::setInstance (&services);

        auto& known = fervaline_engine::FilterManager::getInstance()->getKnownPluginList();
        const auto xml = makeKnownListXml (2000);
        known.recreateFromXml (*xml);

        {
            juce::SharedResourcePointer<PluginLibrary> library;
            auto page = makeListComponent (true);
            auto& model = dynamic_cast<PluginTableModel&> (*page->getTableListBox().getModel());
            auto& table = page->getTableListBox();
            table.selectRangeOfRows (0, table.getNumRows() - 1);
            fervaline_bench::pumpUntil ([] { return false; }, 50, 5);

            for (auto _ : state)
            {
                services.pluginSettingWrites = 0;
                const auto start = juce::Time::getMillisecondCounterHiRes();
                const int changed = model.toggleEnabledOfSelectedRows();
                const auto toggle = fervaline_bench::secondsSince (start);

                // The library stores on its (coalesced) change message.
                fervaline_bench::pumpUntil ([&] { return services.pluginSettingWrites > 0; }, 5000);
                const auto stored = fervaline_bench::secondsSince (start);
                fervaline_bench::pumpUntil ([] { return false; }, 100, 5);

                state.counters["changed"] = changed;
                state.counters["toggle_ms"] = toggle * 1000.0;
                state.counters["toggle_and_store_ms"] = stored * 1000.0;
                state.counters["setting_writes"] = services.pluginSettingWrites;
            }
        }

        known.clear();
        fervaline_engine::ApplicationServices::setInstance (nullptr);
    }

    /** A stored list of 20,000 plug-ins (a hand-made or damaged settings file): read back into the
        known list as start-up does, then the page's table made and painted. */
    void hugeStoredList (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        CountingServices services;
        fervaline_engine::ApplicationServices::setInstance (&services);
        auto& known = fervaline_engine::FilterManager::getInstance()->getKnownPluginList();
        const auto xml = makeKnownListXml (20000);

        for (auto _ : state)
        {
            known.clear();
            auto start = juce::Time::getMillisecondCounterHiRes();
            known.recreateFromXml (*xml);
            state.counters["restore_ms"] = fervaline_bench::secondsSince (start) * 1000.0;

            juce::SharedResourcePointer<PluginLibrary> library;
            start = juce::Time::getMillisecondCounterHiRes();
            auto page = makeListComponent (true);
            state.counters["table_ms"] = fervaline_bench::secondsSince (start) * 1000.0;
            state.counters["paint_ms"] = secondsToPaint (*page) * 1000.0;
            state.counters["rows"] = page->getTableListBox().getNumRows();
        }

        known.clear();
        fervaline_engine::ApplicationServices::setInstance (nullptr);
    }
    /** A stored list of n plug-ins (every twentieth a duplicate) read back: with the start-up's
        reader (argument 1) or the toolkit's recreateFromXml (0). The XML is written directly:
        the toolkit's addType would take as long to build it. */
    void storedListRestore (benchmark::State& state)
    {
        const auto n = (int) state.range (0);
        const bool startUpReader = state.range (1) != 0;
        juce::XmlElement xml ("KNOWNPLUGINS");

        for (int i = 0; i < n; ++i)
        {
            juce::PluginDescription d;
            const auto id = i % 20 == 19 ? i - 1 : i;
            d.name = d.descriptiveName = "Plugin " + juce::String (id);
            d.pluginFormatName = "VST3";
            d.manufacturerName = "Maker " + juce::String (id % 40);
            d.fileOrIdentifier = "/home/user/.vst3/Plugins/p" + juce::String (id) + ".vst3";
            d.uniqueId = d.deprecatedUid = 1000 + id;
            xml.addChildElement (d.createXml().release());
        }

        for (auto _ : state)
        {
            juce::KnownPluginList list;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (startUpReader)
                fervaline_engine::recreateKnownPluginListFromXml (list, xml);
            else
                list.recreateFromXml (xml);

            state.counters["restore_ms"] = fervaline_bench::secondsSince (start) * 1000.0;
            state.counters["types"] = list.getNumTypes();
        }
    }
}

BENCHMARK (tablePaintAndSort)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (showToggleOverAllRows)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (hugeStoredList)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (storedListRestore)->Args ({ 5000, 1 })->Args ({ 20000, 1 })->Args ({ 5000, 0 })->Args ({ 20000, 0 })
    ->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { fervaline_engine::BackgroundJobManager::deleteAtShutdown(); });
}
