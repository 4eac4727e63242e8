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

    /** The drop highlight: the connector glows yellow. */
    bool isGlowing (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > 150 && rgb[2].getIntValue() < 110;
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
    const juce::Point<int> pluginButton (1066, 48), lfoButtonBody (1092, 42), firstConnector (1038, 150);

    auto redAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 ? rgb[0].getIntValue() : -1;
    };

    // The LFO button's light body shows once the Edit is on screen.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return redAt (lfoButtonBody) > 60; }, 30000))
        << run.readPixel (at (lfoButtonBody));
    run.takeScreenshot ("newplugin-1-opened");
    ASSERT_FALSE (isGlowing (run.readPixel (at (firstConnector)))) << "control: no glow before the drag";

    // The press moves past the 3-pixel start, then onto the connector; the drag has reached it
    // when the connector glows (a loaded server may merge or drop a motion: it is moved again).
    move (pluginButton);
    run.xdotool ({ "mousedown", "1" });
    move (pluginButton + juce::Point<int> (-6, 6));
    int wiggle = 0;
    const bool over = fervaline_test::pumpUntil ([&]
    {
        move (firstConnector + juce::Point<int> (0, (wiggle++ % 3) - 1));
        return fervaline_test::pumpUntil ([&] { return isGlowing (run.readPixel (at (firstConnector))); }, 1000);
    }, 20000);
    run.takeScreenshot ("newplugin-2-over");
    run.xdotool ({ "mouseup", "1" });
    ASSERT_TRUE (over) << "the connector never glowed under the drag: " << run.readPixel (at (firstConnector));

    // The drop asks in the plug-in menu. The keys go to the main window, which hands them to the
    // open menu: Down takes its first folder (the built-in plug-ins), Right opens that on its
    // first entry (Volume and Pan), three Downs reach Reverb and Return makes it; each step waits
    // for what the last one showed.
    auto findMenus = [&]
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &out);
        auto ids = juce::StringArray::fromLines (out);
        ids.removeEmptyStrings();
        return ids;
    };

    const bool asked = fervaline_test::pumpUntil ([&] { return findMenus().size() == 1; }, 20000);

    if (! asked)
        run.takeScreenshot ("newplugin-3-no-menu");

    ASSERT_TRUE (asked) << "no plug-in menu after the drop";

    // A menu closes itself when no window of the program has the focus, and the drag's own
    // window took it: the program gives it back at the drop (nobody else does without a window
    // manager), so a while later the menu is still open.
    auto focusedWindow = [&]
    {
        juce::String out;
        run.xdotool ({ "getwindowfocus" }, &out);
        return out.trim();
    };
    const auto focus = focusedWindow();
    EXPECT_TRUE (focus == id || findMenus().contains (focus)) << "the focus is on " << focus << ", not the program's";
    fervaline_test::pumpFor (500);
    ASSERT_EQ (findMenus().size(), 1) << "the menu closed by itself; the focus is on " << focusedWindow();
    run.xdotool ({ "key", "--window", id, "Down" });
    run.xdotool ({ "key", "--window", id, "Right" });
    const bool opened = fervaline_test::pumpUntil ([&] { return findMenus().size() == 2; }, 10000);
    run.takeScreenshot ("newplugin-3-menu");
    ASSERT_TRUE (opened) << "the folder did not open: " << findMenus().size() << " menus";
    run.xdotool ({ "key", "--window", id, "Down", "Down", "Down", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findMenus().isEmpty(); }, 10000)) << "the menu stayed open";
    run.takeScreenshot ("newplugin-4-chosen");

    juce::String saved;
    const auto made = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readPluginTypes (editFile); return saved != "volume"; }, 3000);
    }, 15000);
    EXPECT_TRUE (made) << saved;
    EXPECT_EQ (saved, "reverb,volume") << "the chosen plug-in, before the volume plug-in that was there";

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
