#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose Edit holds the folder "Group" with the track "Bass" in it, then the
        top-level track "Keys"; the Edit's file. */
    juce::File writeFolderProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Routing.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><FOLDERTRACK name=\"Group\" mediaId=\"1234/9\" height=\"60\">"
                                        "<TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\"/></FOLDERTRACK>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"60\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Routing.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Routing");

        if (project->createNewItem (editFile, "edit", "Routing", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** Keys's destination name and comp group, and the comp names, as an independent reader
        sees the saved Edit: "track 1|0|Takes". */
    juce::String readKeys (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "k = [t for t in r.iter('TRACK') if t.get('name') == 'Keys'][0]\n"
                                                 "d = k.find('OUTPUTDEVICES/DEVICE')\n"
                                                 // No device stored and the default's stored name are one output.
                                                 "n = (d.get('name', '') if d is not None else '') or 'Default audio output'\n"
                                                 "print(n + '|' + k.get('compGroup', '-1') + '|'"
                                                 " + ','.join(c.get('name', '') for c in r.iter('TRACKCOMP')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// Routing from the pane: with the second top-level track selected, the destination row's
// menu offers the first track inside its folder's sub-menu, and the comp-group button adds a
// group of the name typed. Ctrl+S saves both; one Ctrl+Z each takes them back.
TEST (TrackRoutingEndToEnd, TheDestinationMenuRoutesIntoAFolderedTrackAndACompGroupIsAdded)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("routing");
    auto editFile = writeFolderProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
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
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };
    auto key = [&] (const char* k) { fervaline_test::pumpFor (250); return run.xdotool ({ "key", k }); };

    // Places in the 1200 x 800 window: the third header (Keys, after the folder and Bass), and in
    // the pane the red "Delete Track" button, the destination row and the comp group's "...".
    const juce::Point<int> keysHeader (440, 230), deleteButton (655, 779), destinationRow (905, 655), compBrowse (806, 683),
                         nameBox (597, 422);
    auto isRed = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (deleteButton)).isNotEmpty(); }, 30000));
    EXPECT_FALSE (isRed (run.readPixel (at (deleteButton))));

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (keysHeader);
        return fervaline_test::pumpUntil ([&] { return isRed (run.readPixel (at (deleteButton))); }, 3000);
    }, 30000)) << "the pane does not show the track's rows";
    run.takeScreenshot ("routing-1-selected");

    // The Edit as the program keeps it before any change: what the undos must come back to.
    ASSERT_TRUE (key ("ctrl+s"));
    juce::String initial;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { initial = readKeys (editFile); return initial.contains ("|-1|"); }, 10000)) << initial;
    EXPECT_FALSE (initial.startsWithIgnoreCase ("track"));

    // The destination menu: its last entry is the folder's sub-menu, whose one item is Bass.
    // The keys open the sub-menu; its window (the one of the program's windows furthest right
    // that is not the main window) takes the click, as from a user.
    click (destinationRow);
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("routing-2-destination-menu");
    ASSERT_TRUE (key ("Up"));
    ASSERT_TRUE (key ("Right"));
    fervaline_test::pumpFor (600);
    run.takeScreenshot ("routing-3-folder-submenu");

    juce::Rectangle<int> subMenu;
    juce::String windows;
    ASSERT_TRUE (run.xdotool ({ "search", "--onlyvisible", "--pid", juce::String (run.getProcessId()), ".*" }, &windows));

    for (auto& w : juce::StringArray::fromLines (windows.trim()))
        if (auto g = run.getWindowGeometry (w.trim()); ! g.isEmpty() && g != window && g.getWidth() < window.getWidth() / 2 && g.getX() > subMenu.getX())
            subMenu = g;

    ASSERT_FALSE (subMenu.isEmpty()) << windows;
    run.moveMouseTo (subMenu.getCentre());
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.clickAt (subMenu.getCentre()));
    fervaline_test::pumpFor (400);

    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).startsWithIgnoreCase ("track 1|-1|"); }, 10000))
        << readKeys (editFile);

    // The comp group: "Add group" is the third entry; the name box (in the middle of the
    // window) starts with "Comp Group 1".
    click (compBrowse);
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("routing-4-comp-menu");
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Return"));
    fervaline_test::pumpFor (800);
    click (nameBox);
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "Takes" }));
    run.takeScreenshot ("routing-5-comp-name");
    ASSERT_TRUE (key ("Return"));

    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).equalsIgnoreCase ("track 1|0|Takes"); }, 10000))
        << readKeys (editFile);

    // One Ctrl+Z per change, each given to the track area (the pane, rebuilt after a change,
    // hands the keyboard to its Name box, whose own Ctrl+Z undoes typing).
    click (keysHeader);
    ASSERT_TRUE (key ("ctrl+z"));
    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).equalsIgnoreCase ("track 1|-1|"); }, 10000))
        << readKeys (editFile);

    click (keysHeader);
    ASSERT_TRUE (key ("ctrl+z"));
    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile) == initial; }, 10000))
        << readKeys (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
