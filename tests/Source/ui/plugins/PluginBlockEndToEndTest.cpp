#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The plug-in types of the saved Edit's first track, in chain order. */
    juce::StringArray firstTrackPlugins (const juce::File& editFile)
    {
        juce::StringArray types;

        if (auto xml = juce::parseXML (editFile))
            if (auto* track = xml->getChildByName ("TRACK"))
                for (auto* filter : track->getChildWithTagNameIterator ("FILTER"))
                    types.add (filter->getStringAttribute ("type"));

        return types;
    }

    /** The example project with a compressor and a delay on its first track, its Edit open in the
        real program; the window's bounds, or empty (with a failed expectation). */
    juce::Rectangle<int> openWithCompressorAndDelay (fervaline_test::EndToEndRunner& run, juce::File& editFile)
    {
        const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
        {
            auto xml = juce::parseXML (f);
            auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

            if (track == nullptr)
                return false;

            for (auto [type, id] : { std::pair ("compressor", "1/990001"), std::pair ("delay", "1/990002") })
            {
                auto* filter = track->createNewChildElement ("FILTER");
                filter->setAttribute ("type", type);
                filter->setAttribute ("id", id);
            }

            return xml->writeTo (f);
        });

        if (window.isEmpty())
            return {};

        EXPECT_EQ (firstTrackPlugins (editFile), juce::StringArray ({ "compressor", "delay" })) << "the control";
        const auto failure = fervaline_test::openTheExampleEdit (run, window);
        EXPECT_TRUE (failure.isEmpty()) << failure;
        return failure.isEmpty() ? window : juce::Rectangle<int>();
    }

    /** Clicks and pixel reads in the program window's coordinates. */
    struct WindowDriver
    {
        fervaline_test::EndToEndRunner& run;
        juce::Rectangle<int> window;

        bool click (juce::Point<int> p, int clicks, int button = 1)
        {
            auto q = window.getPosition() + p;
            return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), juce::String (button) });
        }

        juce::StringArray pixelsOf (juce::Rectangle<int> area)  { return run.readPixels (area + window.getPosition()); }

        /** Whether the area's pixels change within 10 s of the action. */
        bool changesAfter (juce::Rectangle<int> area, std::function<void()> action)
        {
            const auto before = pixelsOf (area);
            action();
            return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 10000);
        }

        void keys (std::initializer_list<const char*> names)
        {
            for (auto k : names)
                run.xdotool ({ "key", k });
        }
    };

    /** Saves with Ctrl+S until the file changes. */
    bool saveTheEdit (fervaline_test::EndToEndRunner& run, const juce::File& editFile)
    {
        const auto before = editFile.getLastModificationTime();
        return fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 5000);
        }, 30000);
    }
}

//==============================================================================
// A block's menu in the real program: the first track holds a compressor and a delay; a
// right-click on the delay's block, "Add new plugin" and the equaliser from the plug-in menu put
// an equaliser between the two, which the saved Edit shows.
TEST (PluginBlockEndToEnd, ARightClickOnABlockAddsTheChosenPluginBeforeIt)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = openWithCompressorAndDelay (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    WindowDriver driver { run, window };
    auto click = [&] (juce::Point<int> p, int clicks, int button = 1) { return driver.click (p, clicks, button); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action) { return driver.changesAfter (area, action); };

    // The first track's row made tall (a double click on its name) shows both blocks in its
    // plug-in area at the row's right end.
    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (trackArea, [&] { click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";
    run.takeScreenshot ("block-1-tall-row");

    // The delay's block (the right one): its menu, then "Add new plugin", the seventh item that
    // takes the keys (the clear item and the empty curve sub-menu are greyed), then the
    // equaliser, the third built-in type in the plug-in menu's first sub-menu.
    const juce::Point<int> delayBlock (1118, 230);
    const juce::Rectangle<int> menuArea (700, 150, 480, 400);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (menuArea, [&] { click (delayBlock, 1, 3); }); }, 20000))
        << "the block's menu did not open";
    run.takeScreenshot ("block-2-menu");

    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        for (int i = 0; i < 7; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });
    })) << "the plug-in menu did not open";
    run.takeScreenshot ("block-3-plugin-menu");

    ASSERT_TRUE (changesAfter (trackArea, [&]
    {
        for (auto key : { "Down", "Right", "Down", "Down", "Return" })
            run.xdotool ({ "key", key });
    })) << "no block came into the track's chain";
    run.takeScreenshot ("block-4-added");

    ASSERT_TRUE (saveTheEdit (run, editFile)) << "the Edit was not saved";

    const auto types = firstTrackPlugins (editFile);
    ASSERT_EQ (types.size(), 3) << types.joinIntoString (", ");
    EXPECT_EQ (types[0], "compressor");
    EXPECT_EQ (types[2], "delay");
    EXPECT_EQ (types[1], "4bandEq");
}

// "Wrap this plugin in a new rack plugin" in the real program: a click selects the compressor's
// block, its menu's wrap item puts a rack in its place, and the saved Edit holds a rack plug-in
// before the delay and a rack type that holds the compressor.
TEST (PluginBlockEndToEnd, WrappingABlockInANewRackPutsARackInItsPlace)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = openWithCompressorAndDelay (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    WindowDriver driver { run, window };

    const juce::Rectangle<int> trackArea (1045, 190, 100, 80);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return driver.changesAfter (trackArea, [&] { driver.click ({ 435, 99 }, 2); }); }, 30000))
        << "the row did not grow";

    // The compressor's block (the left one) selected, then its menu: the wrap item is the ninth
    // that takes the keys, after "Replace this plugin".
    const juce::Point<int> compressorBlock (1072, 230);
    ASSERT_TRUE (driver.changesAfter (trackArea, [&] { driver.click (compressorBlock, 1); })) << "the block was not selected";

    const juce::Rectangle<int> menuArea (700, 150, 480, 400);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return driver.changesAfter (menuArea, [&] { driver.click (compressorBlock, 1, 3); }); }, 20000))
        << "the block's menu did not open";
    run.takeScreenshot ("wrap-1-menu");

    ASSERT_TRUE (driver.changesAfter (trackArea, [&]
    {
        driver.keys ({ "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    })) << "the chain did not change";
    run.takeScreenshot ("wrap-2-wrapped");

    ASSERT_TRUE (saveTheEdit (run, editFile)) << "the Edit was not saved";
    EXPECT_EQ (firstTrackPlugins (editFile), juce::StringArray ({ "rack", "delay" }));

    auto xml = juce::parseXML (editFile);
    ASSERT_NE (xml, nullptr);
    const juce::XmlElement* rackType = nullptr;

    for (auto* e : xml->getChildIterator())
        if (auto* r = e->getChildByName ("RACKFILTER"); r != nullptr && rackType == nullptr)
            rackType = r;

    ASSERT_NE (rackType, nullptr) << "no rack type saved";
    EXPECT_EQ (rackType->getStringAttribute ("name"), "Compressor Wrapper");
    juce::StringArray inside;

    for (auto* instance : rackType->getChildWithTagNameIterator ("FILTERINSTANCE"))
        for (auto* e : instance->getChildWithTagNameIterator ("FILTER"))
            inside.add (e->getStringAttribute ("type"));

    EXPECT_EQ (inside, juce::StringArray ({ "compressor" }));
}
