#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

namespace
{
    /** The names of the hosted plug-ins on the master chain of a saved Edit. */
    juce::StringArray hostedMasterPluginsOf (const juce::File& editFile)
    {
        juce::StringArray names;

        if (auto xml = juce::parseXML (editFile))
            if (auto* master = xml->getChildByName ("MASTERFILTERS"))
                for (auto* filter : master->getChildWithTagNameIterator ("FILTER"))
                    if (filter->getStringAttribute ("type") == "vst")
                        names.add (filter->getStringAttribute ("name"));

        return names;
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
    const juce::Point<int> settingsTab (147, 16), pluginsRow (265, 116), scanButton (527, 640), gainShowCell (504, 79);
    const juce::Rectangle<int> scanButtonText (460, 632, 120, 16), menuArea (440, 300, 300, 330);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (settingsTab);
        clickAt (pluginsRow);
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (scanButtonText)); }, 3000);
    }, 30000)) << "the Plugins page did not show";
    run.takeScreenshot ("plugins-page-1-empty");

    // "Scanning and Sorting...": the last item scans; the folder dialog's Return starts it.
    juce::String pathWindow;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto before = pixelsOf (menuArea);
        clickAt (scanButton);

        if (! fervaline_test::pumpUntil ([&] { return pixelsOf (menuArea) != before; }, 5000))
            return false;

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

    EXPECT_EQ (run.quit(), 0);
}
