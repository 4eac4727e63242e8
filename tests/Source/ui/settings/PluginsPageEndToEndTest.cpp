#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

namespace
{
    /** The types and names of the plug-ins on the master chain of a saved Edit ("vst:FvTest Gain"). */
    juce::StringArray hostedMasterPluginsOf (const juce::File& editFile)
    {
        juce::StringArray names;

        if (auto xml = juce::parseXML (editFile))
            if (auto* master = xml->getChildByName ("MASTERFILTERS"))
                for (auto* filter : master->getChildWithTagNameIterator ("FILTER"))
                    names.add (filter->getStringAttribute ("type") + ":" + filter->getStringAttribute ("name"));

        return names;
    }

    /** Whether a pixel text "(r,g,b)" is the page list's highlight (the scheme's cyan). */
    bool isHighlighted (const juce::String& pixel)
    {
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        const int r = parts[0].getIntValue(), g = parts[1].getIntValue(), b = parts[2].getIntValue();
        return g - r > 40 && b - r > 40;
    }

    bool isSelectedRowColour (const juce::String& pixel)
    {
        // The table's selected rows are the scheme's orange warning colour.
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return parts[0].getIntValue() > 150 && parts[2].getIntValue() < 120;
    }
}

//==============================================================================
// The Plugins page in the real program: "Scanning and Sorting..." scans a folder holding the
// test plug-ins in child processes: Gain and Midi are listed, Misbehave (crashing) is listed as
// failed, and the program lives on. Gain is offered by the master chain's plug-in menu until its
// "Show" cell is unticked; then the same keys choose nothing.
TEST (PluginsPageEndToEnd, AScanListsTheGoodPluginsAndUntickingShowTakesOneOutOfTheMenu)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.environment.set ("FERVALINE_TEST_PLUGIN_MODE", "crashOnCreate");
    fervaline_test::EndToEndRunner run (options);

    const auto pluginFolder = run.getAppDataFolder().getSiblingFile ("vst3");
    pluginFolder.createDirectory();

    for (auto& bundle : { fervaline_test::TestPluginBundles::gain(), fervaline_test::TestPluginBundles::midi(),
                          fervaline_test::TestPluginBundles::misbehave() })
        ASSERT_TRUE (bundle.copyDirectoryTo (pluginFolder.getChildFile (bundle.getFileName())));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        return fervaline_test::writeProgramSetting (run.getAppDataFolder(), "lastPluginScanPath_VST3", pluginFolder.getFullPathName());
    });
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> p, int button = 1)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", juce::String (button) });
    };
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };

    // Places in a window of 1200 x 800 with the first-run panel at the left.
    const juce::Point<int> settingsTab (147, 16), pluginsRow (265, 116), scanButton (527, 640), gainShowCell (504, 79), pluginsRowEnd (400, 116);
    const juce::Rectangle<int> scanButtonText (460, 632, 120, 16), menuArea (440, 300, 300, 330);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (settingsTab);
        clickAt (pluginsRow);
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (scanButtonText)); }, 3000);
    }, 30000)) << "the Plugins page did not show";
    run.takeScreenshot ("plugins-page-1-empty");

    // "Scanning and Sorting...": the item before the last scans VST3 modules (the last scans LV2
    // plug-ins); the folder dialog's Return starts it.
    juce::String pathWindow;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto before = pixelsOf (menuArea);
        clickAt (scanButton);

        if (! fervaline_test::pumpUntil ([&] { return pixelsOf (menuArea) != before; }, 5000))
            return false;

        run.xdotool ({ "key", "Up" });
        run.xdotool ({ "key", "Up" });
        run.xdotool ({ "key", "Return" });
        pathWindow = run.waitForWindow ("Select folders to scan", 5000);
        return pathWindow.isNotEmpty();
    }, 40000)) << "the scan's folder dialog did not come";

    run.xdotool ({ "windowfocus", pathWindow });
    run.xdotool ({ "key", "Return" });

    const auto complete = run.waitForWindow ("Scan complete", 60000);
    ASSERT_TRUE (complete.isNotEmpty()) << "the scan did not end with its report of the crashing file";
    run.takeScreenshot ("plugins-page-2-scanned");
    run.xdotool ({ "windowfocus", complete });
    run.xdotool ({ "key", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.getWindowGeometry (complete).isEmpty(); }, 10000));
    EXPECT_TRUE (run.isRunning());

    const auto log = run.readLog();
    EXPECT_TRUE (log.contains ("Added VST3: FvTest Gain")) << log;
    EXPECT_TRUE (log.contains ("Added VST3: FvTest Midi"));
    EXPECT_TRUE (log.contains ("*** ERROR: Plugin crashed:  " + pluginFolder.getChildFile ("FvTest Misbehave.vst3").getFullPathName()));

    // The master chain's plug-in menu (the pop-up menu chooser): its last folder holds the
    // plug-ins of the scanned folder, Gain first, then Midi. Up, Right, Down, Return chooses the
    // folder's first item.
    const juce::Point<int> projectsTab (50, 16), songTab (214, 16), masterChain (1086, 693), besideTheBlock (1140, 693), saveButton (279, 666);
    clickAt (projectsTab);
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto save = [&]
    {
        const auto before = editFile.getLastModificationTime();
        const auto shown = pixelsOf ({ 240, 300, 300, 300 });
        clickAt (saveButton);
        fervaline_test::pumpUntil ([&] { return pixelsOf ({ 240, 300, 300, 300 }) != shown; }, 20000);
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 10000);
    };

    const juce::Rectangle<int> chainMenuArea (800, 400, 390, 300);
    auto chooseLastItemOfThePluginMenu = [&] (juce::Point<int> chainPoint, const juce::String& shot)
    {
        return fervaline_test::pumpUntil ([&]
        {
            const auto before = pixelsOf (chainMenuArea);
            clickAt (chainPoint, 3);

            if (! fervaline_test::pumpUntil ([&] { return pixelsOf (chainMenuArea) != before; }, 8000))
                return false;

            const auto withMenu = pixelsOf (chainMenuArea);
            run.xdotool ({ "key", "Down" });
            run.xdotool ({ "key", "Return" });

            // The chain's menu closes, then the plug-in menu opens: keys go to it once the
            // screen there has settled.
            juce::StringArray last;
            auto settled = [&]
            {
                auto now = pixelsOf (chainMenuArea);
                const bool same = now == last && now != withMenu;
                last = now;
                return same;
            };

            if (! fervaline_test::pumpUntil (settled, 8000))
                return false;

            run.takeScreenshot (shot);

            // Each key shows on a later turn (a highlight, the folder's own menu): the next key
            // waits for it.
            auto pressAndWait = [&] (const char* key)
            {
                const auto shown = pixelsOf (chainMenuArea);
                run.xdotool ({ "key", key });
                return fervaline_test::pumpUntil ([&] { return pixelsOf (chainMenuArea) != shown; }, 8000);
            };

            if (! (pressAndWait ("Up") && pressAndWait ("Right") && pressAndWait ("Down")))
            {
                for (int i = 0; i < 3; ++i)
                    run.xdotool ({ "key", "Escape" });

                return false;
            }

            run.takeScreenshot (shot + "-folder");
            run.xdotool ({ "key", "Return" });
            return true;
        }, 40000);
    };

    ASSERT_TRUE (chooseLastItemOfThePluginMenu (masterChain, "plugins-page-3-menu-with-gain"));
    ASSERT_TRUE (save());
    EXPECT_EQ (hostedMasterPluginsOf (editFile).joinIntoString ("|"), "vst:FvTest Gain") << "the control: Gain is offered";

    // Unticked on the Plugins page, Gain leaves the menu: the same keys no longer choose it.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (settingsTab);
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (scanButtonText)); }, 3000);
    }, 20000)) << "the Plugins page did not come back";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (gainShowCell);
        return fervaline_test::pumpUntil ([&] { return isSelectedRowColour (run.readPixel (at (gainShowCell + juce::Point<int> (60, 0)))); }, 3000);
    }, 20000)) << "the click on Gain's Show cell did not select its row";
    run.moveMouseTo (at ({ 700, 400 }));
    run.takeScreenshot ("plugins-page-4-gain-unticked");

    // A loaded server may drop a click: it is given again until the page has gone.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (songTab);
        return fervaline_test::pumpUntil ([&] { return ! isHighlighted (run.readPixel (at (pluginsRowEnd))); }, 3000);
    }, 20000)) << "the Edit's tab did not come back";
    ASSERT_TRUE (chooseLastItemOfThePluginMenu (besideTheBlock, "plugins-page-5-menu-without-gain"));
    ASSERT_TRUE (save());
    auto chain = hostedMasterPluginsOf (editFile);
    chain.sort (false);
    EXPECT_EQ (chain.joinIntoString ("|"), "vst:FvTest Gain|vst:FvTest Midi") << "the folder's first item is Midi now";

    EXPECT_EQ (run.quit(), 0);
}
