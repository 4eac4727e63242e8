// The Search page at a long-time user's sizes: 20,000 loops, 2,000 plug-ins and 1,000 presets
// searched for a three-letter text and sorted by name, from the end of the typing pause to the
// table updated (what the search box sets off), against `grep -ci` of the same names in a text
// dump and against a plain loop over the same texts (the floor of any search that looks at
// every item), both in the same run. The same again at a quarter of the sizes and at 200,000
// loops shows the cost growing with the items alone. Last, a burst of 1,000 tag edits in the loop
// library under a real page: how many searches it gives and how long they take. And the live
// preset preview's rebuild of its hidden Edit per selected preset, against an Edit reused.
//
//     cmake --build build --target bench_SearchPage && build/bench/bench_SearchPage

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"

#include "projects/LoopLibrary.h"
#include "ui/ColourScheme.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/edit/FilePreviewSet.h"
#include "ui/edit/sidebar/PresetPreview.h"
#include "ui/edit/sidebar/SearchPanel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <benchmark/benchmark.h>

using namespace fervaline_engine;

namespace
{
    const char* const words[] = { "Kick", "Snare", "Hat", "Pad", "Bass", "Lead", "Vox", "Perc", "Fx", "Chord" };

    juce::String wordFor (int i)    { return words[(i * 7) % 10]; }

    /** The three libraries, with loops, plug-ins and presets named from a few words and numbers. */
    struct Libraries
    {
        Libraries (int numLoops, int numPlugins, int numPresets)
        {
            for (int i = 0; i < numLoops; ++i)
                loops.appendChild (juce::ValueTree ("LOOP").setProperty ("path", "/home/me/Loops/" + wordFor (i / 100) + " Folder/"
                                                                                    + wordFor (i) + " " + juce::String (i) + ".wav", nullptr)
                                                           .setProperty ("tags", wordFor (i + 3) + "|Dry", nullptr), nullptr);

            for (int i = 0; i < numPlugins; ++i)
                plugins.appendChild (juce::ValueTree ("PLUGIN").setProperty ("name", wordFor (i) + " Unit " + juce::String (i), nullptr)
                                                               .setProperty ("format", i % 3 == 0 ? "LV2" : "VST3", nullptr)
                                                               .setProperty ("category", "Fx", nullptr)
                                                               .setProperty ("manufacturer", "Maker " + juce::String (i % 40), nullptr)
                                                               .setProperty ("idString", "VST3-" + juce::String (i) + "-abcdef", nullptr), nullptr);

            for (int i = 0; i < numPresets; ++i)
                presets.appendChild (juce::ValueTree ("PRESET").setProperty ("name", wordFor (i + 1) + " Preset " + juce::String (i), nullptr)
                                                               .setProperty ("tags", "Mine", nullptr), nullptr);
        }

        /** Every text the search looks at, as the search sees it (a loop by its file name). */
        juce::StringArray searchedTexts() const
        {
            juce::StringArray texts;

            for (auto* library : { &loops, &plugins, &presets })
                for (const auto& item : *library)
                    for (int p = 0; p < item.getNumProperties(); ++p)
                    {
                        const auto name = item.getPropertyName (p);
                        const auto value = item[name].toString();
                        texts.add (name == juce::Identifier ("path") ? value.fromLastOccurrenceOf ("/", false, false) : value);
                    }

            return texts;
        }

        juce::ValueTree loops { "LOOPS" }, plugins { "PLUGINS" }, presets { "PRESETS" };
    };

    /** The model and table of the page, without the page's shared libraries. */
    struct Table
    {
        explicit Table (const Libraries& libraries)
        {
            const auto columns = SearchPanelModel::createColumns();
            model.setColumns (columns);
            table.setColumns (columns);
            table.setModel (&model);
            table.setBounds (0, 0, 300, 600);

            for (auto* library : { &libraries.loops, &libraries.presets, &libraries.plugins })
                model.addSection (*library, -1);

            table.getTable().getHeader().setSortColumnId (2, true);
        }

        /** From the end of the typing pause to the table updated and sorted. */
        double searchSeconds (const juce::String& text)
        {
            model.setSearchText ({});
            const auto start = juce::Time::getMillisecondCounterHiRes();
            table.getSearchBox().search (text);

            // The header's re-sort, which it would deliver next.
            auto& header = table.getTable().getHeader();
            model.sortOrderChanged (header.getSortColumnId(), header.isSortedForwards());
            table.getTable().updateContent();
            return fervaline_bench::secondsSince (start);
        }

        SearchPanelModel model;
        SearchableTaggedTable table;
    };

    double bestSearchSeconds (Table& table, const juce::String& text, int runs)
    {
        double best = 1.0e9;

        for (int i = 0; i < runs; ++i)
            best = juce::jmin (best, table.searchSeconds (text));

        return best;
    }

    void searchLatency (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        HeadlessApplicationServices services;
        auto* previous = ApplicationServices::setInstance (&services);
        applyColourScheme (ColourScheme());

        const juce::String query ("kic");
        Libraries full (20000, 2000, 1000), quarter (5000, 500, 250), huge (200000, 2000, 1000);
        Table fullTable (full), quarterTable (quarter), hugeTable (huge);

        const auto texts = full.searchedTexts();
        int plainMatches = 0;
        const auto plain = fervaline_bench::bestSecondsOf (5, [&]
        {
            plainMatches = 0;

            for (auto& t : texts)
                plainMatches += t.containsIgnoreCase (query) ? 1 : 0;

            benchmark::DoNotOptimize (plainMatches);
        });

        auto dump = juce::File::createTempFile (".txt");
        dump.replaceWithText (texts.joinIntoString ("\n") + "\n");
        const auto command = "grep -ci " + query.quoted() + " " + dump.getFullPathName().quoted() + " > /dev/null";
        const auto grep = fervaline_bench::bestSecondsOf (5, [&] { std::system (command.toRawUTF8()); });
        dump.deleteFile();

        double best = 1.0e9;

        for (auto _ : state)
            best = juce::jmin (best, fullTable.searchSeconds (query));

        // Its two parts: the search alone, and the sort by name alone.
        const auto searchOnly = fervaline_bench::bestSecondsOf (5, [&] { fullTable.model.refresh(); });
        const auto sortOnly = fervaline_bench::bestSecondsOf (5, [&] { fullTable.model.sortOrderChanged (2, true); });

        const auto quarterBest = bestSearchSeconds (quarterTable, query, 5);
        const auto hugeBest = bestSearchSeconds (hugeTable, query, 3);

        state.counters["search_ms"] = best * 1000.0;
        state.counters["rows"] = fullTable.model.getNumRows();
        state.counters["search_part_ms"] = searchOnly * 1000.0;
        state.counters["sort_part_ms"] = sortOnly * 1000.0;
        state.counters["plain_loop_ms"] = plain * 1000.0;
        state.counters["ratio_to_plain_loop"] = best / plain;
        state.counters["grep_ms"] = grep * 1000.0;
        state.counters["ratio_to_grep"] = best / grep;
        state.counters["growth_4x_items"] = best / quarterBest;
        state.counters["search_200k_loops_ms"] = hugeBest * 1000.0;
        ApplicationServices::setInstance (previous);
    }

    //==============================================================================
    void tagEditBurst (benchmark::State& state)
    {
        HeadlessApplicationServices services;
        auto* previous = ApplicationServices::setInstance (&services);
        applyColourScheme (ColourScheme());

        {
            // The library file is there before the library, which loads it as at start-up.
            fervaline_bench::ScratchEdit scratch ("fervaline_bench_searchpage", "<EDIT/>");
            GlobalFunctions::getAppDataFolder().getChildFile (LoopLibrary::libraryFileName)
                .replaceWithText (Libraries (20000, 0, 0).loops.toXmlString());
            juce::SharedResourcePointer<LoopLibrary> loops;
            fervaline_bench::pumpUntil ([&] { return loops->getState().getNumChildren() == 20000; }, 20000);

            FilePreviewSet previews (*scratch.edit);
            SearchPanel page (scratch.edit->getViewState(), previews);
            page.setBounds (0, 0, 300, 800);
            auto libraryTree = loops->getState();
            fervaline_bench::pumpUntil ([&] { return page.getModel().getSectionTree (0) == libraryTree; }, 20000);
            page.getModel().setSearchText ("Fresh");
            fervaline_bench::pumpUntil ([] { return false; }, 300);

            int runs = 0, round = 0;
            double best = 1.0e9;

            for (auto _ : state)
            {
                const int before = page.getModel().getNumSearchRuns();

                // New tags each round: tags set again as they were change nothing.
                ++round;

                for (int i = 0; i < 1000; ++i)
                    setTags (libraryTree.getChild (i * 13), { "Fresh" + juce::String (i), "Round" + juce::String (round) });

                const auto start = juce::Time::getMillisecondCounterHiRes();
                fervaline_bench::pumpUntil ([&] { return page.getModel().getNumSearchRuns() > before; }, 5000, 1);
                best = juce::jmin (best, fervaline_bench::secondsSince (start));

                // Anything more the burst sets off comes within the typing pause's time.
                fervaline_bench::pumpUntil ([] { return false; }, 300);
                runs = juce::jmax (runs, page.getModel().getNumSearchRuns() - before);
            }

            state.counters["most_searches_per_burst"] = runs;
            state.counters["burst_to_results_ms"] = best * 1000.0;
            state.counters["rows"] = page.getModel().getNumRows();
        }

        ApplicationServices::setInstance (previous);
    }

    //==============================================================================
    // Live preview: each newly selected preset rebuilds the hidden Edit, against the same Edit
    // made once and given the new plug-ins (the cost a rebuild adds per selection).
    void presetPreviewRebuild (benchmark::State& state)
    {
        HeadlessApplicationServices services;
        services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        auto* previous = ApplicationServices::setInstance (&services);
        applyColourScheme (ColourScheme());

        {
            fervaline_bench::ScratchEdit scratch ("fervaline_bench_presetpreview", "<EDIT/>");
            GlobalFunctions::setSettingValue (PreviewComponent::PresetPreview::livePreviewSetting, true);
            const juce::ValueTree presets[] = {
                juce::ValueTree::fromXml ("<PRESET name=\"A\"><FILTER type=\"delay\"/><FILTER type=\"reverb\"/></PRESET>"),
                juce::ValueTree::fromXml ("<PRESET name=\"B\"><FILTER type=\"chorus\"/><FILTER type=\"compressor\"/></PRESET>") };

            PreviewComponent::PresetPreview preview (0);
            int next = 0;
            double best = 1.0e9;

            for (auto _ : state)
            {
                const auto start = juce::Time::getMillisecondCounterHiRes();
                preview.setItem (presets[next++ % 2]);
                best = juce::jmin (best, fervaline_bench::secondsSince (start));
            }

            auto reused = Edit::createSingleTrackEdit();
            reused->getTransport().makeContextIfNeeded();
            const auto reuse = fervaline_bench::bestSecondsOf (10, [&]
            {
                reused->getFirstAudioTrack()->getPluginList().insertFiltersFromTree (
                    PreviewComponent::PresetPreview::getPreviewContent (presets[next++ % 2]), true, true);
            });

            state.counters["rebuild_per_selection_ms"] = best * 1000.0;
            state.counters["reused_edit_ms"] = reuse * 1000.0;
            state.counters["ratio_to_reused_edit"] = best / reuse;
            state.counters["context_made"] = preview.getPreviewEdit() != nullptr
                                               && preview.getPreviewEdit()->getTransport().getCurrentPlaybackContext() != nullptr;
            GlobalFunctions::setSettingValue (PreviewComponent::PresetPreview::livePreviewSetting, false);
        }

        ApplicationServices::setInstance (previous);
    }
}

BENCHMARK (searchLatency)->Iterations (10)->Unit (benchmark::kMillisecond);
BENCHMARK (tagEditBurst)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (presetPreviewRebuild)->Iterations (10)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { BackgroundJobManager::deleteAtShutdown(); });
}
