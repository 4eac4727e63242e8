#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The first track's plug-in types and, for its rack plug-ins, the names of the saved rack
        types they play ("?" when the Edit has no rack of that id). */
    struct SavedRacks
    {
        juce::StringArray firstTrackPlugins, rackNames;
        int numRackTypes = 0;

        static SavedRacks read (const juce::File& f)
        {
            SavedRacks s;
            auto xml = juce::parseXML (f);

            if (xml == nullptr)
                return s;

            auto* racks = xml->getChildByName ("RACKFILTERS");
            s.numRackTypes = racks != nullptr ? racks->getNumChildElements() : 0;

            if (auto* track = xml->getChildByName ("TRACK"))
            {
                for (auto* filter : track->getChildWithTagNameIterator ("FILTER"))
                {
                    s.firstTrackPlugins.add (filter->getStringAttribute ("type"));

                    if (filter->getStringAttribute ("type") != "rack")
                        continue;

                    juce::String name ("?");

                    if (racks != nullptr)
                        for (auto* rack : racks->getChildWithTagNameIterator ("RACKFILTER"))
                            if (rack->getStringAttribute ("id").getHexValue32() == filter->getStringAttribute ("rackType").getHexValue32())
                                name = rack->getStringAttribute ("name");

                    s.rackNames.add (name);
                }
            }

            return s;
        }
    };
}

//==============================================================================
// A rack preset in the real program: a right-click on the first track's compressor block,
// "Add new plugin", then "Plugin Racks" and "New from preset" in the plug-in menu and its first
// preset put a rack plug-in before the compressor; the saved Edit holds the preset's rack as a
// rack type of its own, which the plug-in plays.
TEST (RackPresetEndToEnd, ARackPresetChosenFromThePluginMenuBecomesARackOfTheSavedEdit)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        auto xml = juce::parseXML (f);
        auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

        if (track == nullptr)
            return false;

        auto* filter = track->createNewChildElement ("FILTER");
        filter->setAttribute ("type", "compressor");
        filter->setAttribute ("id", "1/990001");
        return xml->writeTo (f);
    });
    ASSERT_FALSE (window.isEmpty());

    const auto atStart = SavedRacks::read (editFile);
    ASSERT_EQ (atStart.firstTrackPlugins, juce::StringArray ({ "compressor" })) << "the control";
    ASSERT_EQ (atStart.numRackTypes, 0) << "the control";

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks, int button = 1)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), juce::String (button) });
    };

    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action)
    {
        const auto before = pixelsOf (area);
        action();
        return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 10000);
    };

    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (trackArea, [&] { click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";

    // The compressor's block: its menu, then "Add new plugin" (the seventh item that takes keys:
    // the clear item and the empty curve sub-menu are greyed).
    const juce::Point<int> block (1095, 230);
    const juce::Rectangle<int> menuArea (700, 150, 480, 400);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (menuArea, [&] { click (block, 1, 3); }); }, 20000))
        << "the block's menu did not open";

    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        for (int i = 0; i < 7; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });
    })) << "the plug-in menu did not open";

    // "Plugin Racks" is the second sub-menu, "New from preset" its first item.
    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        for (auto key : { "Down", "Down", "Right", "Right" })
            run.xdotool ({ "key", key });
    })) << "the rack preset menu did not open";
    run.takeScreenshot ("rackpreset-1-menu");

    ASSERT_TRUE (changesAfter (trackArea, [&] { run.xdotool ({ "key", "Return" }); }))
        << "no block came into the track's chain";
    run.takeScreenshot ("rackpreset-2-added");

    const auto before = editFile.getLastModificationTime();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 5000);
    }, 30000)) << "the Edit was not saved";

    const auto saved = SavedRacks::read (editFile);
    EXPECT_EQ (saved.firstTrackPlugins, juce::StringArray ({ "rack", "compressor" })) << editFile.loadFileAsString();
    EXPECT_EQ (saved.numRackTypes, 1);
    ASSERT_EQ (saved.rackNames.size(), 1);
    EXPECT_NE (saved.rackNames[0], "?") << "the rack plug-in plays a rack of the Edit";
    EXPECT_NE (saved.rackNames[0], "New Rack") << "the preset's rack, not an empty one";
}
