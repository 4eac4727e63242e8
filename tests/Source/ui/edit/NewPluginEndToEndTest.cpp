#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has the track "Bass" with a volume plug-in; the Edit's file. */
    juce::File writeNewPluginProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Plugins.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\">"
                                        "<FILTER type=\"volume\" id=\"1234/5\" volume=\"0.5\"/></TRACK></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Plugins.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Plugins");

        if (project->createNewItem (editFile, "edit", "Plugins", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved plug-in types of the Bass track, as an independent reader sees them. */
    juce::String readPluginTypes (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "t = [t for t in r.iter('TRACK') if t.get('name') == 'Bass'][0]\n"
                                                 "print(','.join(f.get('type', '') for f in t.findall('FILTER')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// Making a plug-in in the running program: the item panel's new-plug-in button dragged onto
// the Bass row's first output connector asks which plug-in to make; the one chosen in the menu
// is inserted there, before the volume plug-in, and Ctrl+S saves it.
TEST (NewPluginEndToEnd, ThePluginButtonDraggedOntoATrackInsertsTheChosenPlugin)
{
    auto folder = juce::File::createTempFile ("newplugin");
    auto editFile = writeNewPluginProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readPluginTypes (editFile), "volume") << "control: only the volume plug-in at first";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "the window did not take the size";

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto move = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) });
    };

    // Places in the 1200 x 800 window: the new-plug-in button (left of the LFO button) and the
    // Bass row's connector before its volume block.
    const juce::Point<int> pluginButton (1066, 48), firstConnector (1038, 150);

    auto redAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 ? rgb[0].getIntValue() : -1;
    };

    // The LFO button's light body shows once the Edit is on screen.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return redAt ({ 1092, 42 }) > 60; }, 30000))
        << run.readPixel (at ({ 1092, 42 }));
    run.takeScreenshot ("newplugin-1-opened");

    move (pluginButton);
    run.xdotool ({ "mousedown", "1" });

    for (int step = 1; step <= 10; ++step)
    {
        move (pluginButton + (firstConnector - pluginButton) * step / 10);
        fervaline_test::pumpFor (50);
    }

    fervaline_test::pumpFor (200);
    run.takeScreenshot ("newplugin-2-over");
    run.xdotool ({ "mouseup", "1" });
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("newplugin-3-menu");

    // The chooser's menu opens under the drop, its first folder (the built-in plug-ins) at the
    // drop's height: resting on it opens it to the right; its first entry is chosen.
    const juce::Point<int> firstFolder (954, 161), firstEntry (1104, 161);
    move (firstFolder);
    fervaline_test::pumpFor (800);
    move (firstFolder + juce::Point<int> (60, 0));
    fervaline_test::pumpFor (300);
    move (firstEntry);
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("newplugin-3b-submenu");
    run.xdotool ({ "click", "1" });
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("newplugin-4-chosen");

    juce::String saved;
    const auto made = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readPluginTypes (editFile); return saved != "volume"; }, 3000);
    }, 15000);
    EXPECT_TRUE (made) << saved;

    // A second plug-in, inserted before the volume plug-in that was there.
    const auto types = juce::StringArray::fromTokens (saved, ",", {});
    EXPECT_EQ (types.size(), 2) << saved;
    EXPECT_EQ (types[1], "volume") << saved;
    EXPECT_TRUE (types[0].isNotEmpty()) << saved;

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
