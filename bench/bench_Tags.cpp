// Tags at the sizes a long-time user has: the plug-in library rebuilt over 2,000 known plug-ins
// with 500 stored tag entries, and its store after it, against a plain loop copying the same
// fields into nodes; and the tag cloud's vocabulary over 20,000 tagged loops against `sort -u`
// of the same tag text.
//
//     cmake --build build --target bench_Tags && build/bench/bench_Tags

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/plugins/PluginLibrary.h"
#include "ui/tags/TagManager.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <benchmark/benchmark.h>

namespace
{
    // Gives each index its own name, file path and ID, while makers repeat every 40: index 45
    // becomes "Plugin 45" by "Maker 5" with ID 1045.
    juce::PluginDescription makeDescription (int i)
    {
        juce::PluginDescription d;
        d.name = "Plugin " + juce::String (i);
        d.pluginFormatName = "VST3";
        d.category = "Fx";
        d.manufacturerName = "Maker " + juce::String (i % 40);
        d.fileOrIdentifier = "/plugins/p" + juce::String (i) + ".vst3";
        d.uniqueId = d.deprecatedUid = 1000 + i;
        return d;
    }

    // The setup tags every fourth plug-in, so i % 30 lands on even numbers only and the 500
    // entries share 15 tag names, Tag0 to Tag28.
    void pluginLibraryRebuild (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        auto& known = fervaline_engine::FilterManager::getInstance()->getKnownPluginList();
        // The list belongs to a singleton, so whatever it already held has to go, or the entry
        // count would not be the 2,000 added here.
        known.clear();
        juce::Array<juce::PluginDescription> descriptions;

        for (int i = 0; i < 2000; ++i)
        {
            descriptions.add (makeDescription (i));
            known.addType (descriptions.getLast());
        }

        PluginLibrary library;

        // 500 entries tagged or disabled, stored once so that the timed store finds them all.
        for (int i = 0; i < 2000; i += 4)
            setTags (library.findPluginState (descriptions[i]), { "Tag" + juce::String (i % 30) });

        library.storeUserChanges();

        // The tree is built and freed inside the lambda, so a run includes releasing the 2,000
        // nodes as well as filling them.
        const auto plain = fervaline_bench::bestSecondsOf (5, [&]
        {
            juce::ValueTree tree ("PLUGINS");

            for (auto& d : descriptions)
            {
                juce::ValueTree node ("PLUGIN");
                node.setProperty ("name", d.name, nullptr).setProperty ("format", d.pluginFormatName, nullptr)
                    .setProperty ("category", d.category, nullptr).setProperty ("manufacturer", d.manufacturerName, nullptr)
                    .setProperty ("idString", d.createIdentifierString(), nullptr);
                tree.appendChild (node, nullptr);
            }

            // Nothing reads the tree afterwards; this keeps the compiler from treating the copying
            // as dead work.
            benchmark::DoNotOptimize (tree);
        });

        // Starts far above any real pass, so the first iteration always replaces it.
        double best = 1.0e9;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            library.rebuildPluginTree();
            library.storeUserChanges();
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
        }

        state.counters["entries"] = library.getState().getNumChildren();
        state.counters["stored"] = library.getStoredState().getNumChildren();
        state.counters["plain_copy_ms"] = plain * 1000.0;
        // Both sides are the fastest of five runs in seconds, so one slow pass sways neither.
        state.counters["ratio_to_plain_copy"] = best / plain;
        // Leaves the shared list empty for whatever runs next in this process.
        known.clear();
    }

    //==============================================================================
    class LoopItems  : public TaggedLibrary
    {
    public:
        // The library lives in memory only: a bare LOOPS tree here, and an empty File as its
        // library file.
        LoopItems()                                  { setLibraryTree (juce::ValueTree ("LOOPS")); }
        juce::File getLibraryFile() override        { return {}; }
        // The node type is checked as well as the property name, so a "tags" property on the LOOPS
        // root does not count.
        bool isTagProperty (const juce::ValueTree& t, const juce::Identifier& p) override   { return p == juce::Identifier ("tags") && t.hasType ("LOOP"); }
        bool isTaggedItem (const juce::ValueTree&, const juce::ValueTree& c) override        { return c.hasType ("LOOP"); }
    };

    void tagVocabulary (benchmark::State& state)
    {
        fervaline_bench::useScratchAppDataFolder();
        LoopItems loops;
        // The fixed seed draws the same words on each run, which keeps the figures comparable.
        juce::Random random (7);
        juce::StringArray lines;

        // 20,000 loops of three tags each from 2,000 words.
        for (int i = 0; i < 20000; ++i)
        {
            juce::StringArray tags;

            for (int t = 0; t < 3; ++t)
                tags.add ("word" + juce::String (random.nextInt (2000)));

            juce::ValueTree loop ("LOOP");
            setTags (loop, tags);
            juce::ValueTree root (loops.getState());   // shares the library's tree
            root.appendChild (loop, nullptr);
            lines.addArray (tags);
        }

        auto text = juce::File::createTempFile (".txt");
        // One tag per line, 60,000 lines with repeats kept, so sort has the duplicates to remove
        // itself.
        text.replaceWithText (lines.joinIntoString ("\n") + "\n");
        const auto command = "sort -u " + text.getFullPathName().quoted() + " > /dev/null";
        // The time includes starting a shell and the sort process, not just the sorting.
        const auto peer = fervaline_bench::bestSecondsOf (3, [&] { std::system (command.toRawUTF8()); });

        // The manager is given a pointer to loops, which is declared earlier and therefore
        // outlives it.
        TagManager manager (juce::Array<TaggedLibrary*> { &loops });
        double best = 1.0e9;

        for (auto _ : state)
        {
            // A tag change makes both the library's list and the manager's vocabulary stale.
            setTags (loops.getState().getChild (0), { "word1", "fresh" });
            // Listeners are called before this returns, so no message loop is needed and the
            // notice stays outside the timed part.
            loops.sendSynchronousChangeMessage();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            manager.updateIfNeeded();
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
            state.counters["tags"] = manager.getAllTags().size();
        }

        text.deleteFile();
        state.counters["sort_u_ms"] = peer * 1000.0;
        // Uses the best updateIfNeeded time alone; the benchmark's own reported time also covers
        // the tag change and the notice.
        state.counters["ratio_to_sort_u"] = best / peer;
    }
}

BENCHMARK (pluginLibraryRebuild)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (tagVocabulary)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { fervaline_engine::BackgroundJobManager::deleteAtShutdown(); });
}
