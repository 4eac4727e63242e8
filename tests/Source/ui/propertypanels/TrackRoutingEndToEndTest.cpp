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
                                                 "print((d.get('name', '') if d is not None else '') + '|' + k.get('compGroup', '-1') + '|'"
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
    const juce::Point<int> keysHeader (440, 230), deleteButton (655, 779), destinationRow (803, 657), compBrowse (719, 685);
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

    // The destination menu: its last entry is the folder's sub-menu, whose one item is Bass.
    click (destinationRow);
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("routing-2-destination-menu");
    ASSERT_TRUE (key ("Up"));
    ASSERT_TRUE (key ("Right"));
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("routing-3-folder-submenu");
    ASSERT_TRUE (key ("Return"));

    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).startsWithIgnoreCase ("track 1|-1|"); }, 10000))
        << readKeys (editFile);

    // The comp group: "Add group" is the third entry; the name box starts with "Comp Group 1".
    click (compBrowse);
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("routing-4-comp-menu");
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Down"));
    ASSERT_TRUE (key ("Return"));
    fervaline_test::pumpFor (800);
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "Takes" }));
    run.takeScreenshot ("routing-5-comp-name");
    ASSERT_TRUE (key ("Return"));

    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).equalsIgnoreCase ("track 1|0|Takes"); }, 10000))
        << readKeys (editFile);

    // One Ctrl+Z per change.
    run.moveMouseTo (at (keysHeader));
    ASSERT_TRUE (key ("ctrl+z"));
    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile).equalsIgnoreCase ("track 1|-1|"); }, 10000))
        << readKeys (editFile);

    ASSERT_TRUE (key ("ctrl+z"));
    ASSERT_TRUE (key ("ctrl+s"));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readKeys (editFile) == "|-1|"; }, 10000))
        << readKeys (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
