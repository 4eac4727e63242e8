#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has a track "Bass" with the MIDI clips "One" (0-4 s) and "Two"
        (6-10 s), both with the clip attributes given, and the Edit's further elements; the Edit's
        file. */
    juce::File writeTwoClipProject (const juce::File& folder, const juce::String& furtherElements = {},
                                    const juce::String& clipAttributes = {})
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Clips.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\">"
                                        "<CLIP type=\"midi\" name=\"One\" start=\"0\" length=\"4\" mediaId=\"1234/11\" " + clipAttributes + "/>"
                                        "<CLIP type=\"midi\" name=\"Two\" start=\"6\" length=\"4\" mediaId=\"1234/12\" " + clipAttributes + "/>"
                                        "</TRACK>" + furtherElements + "</EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Clips.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Clips");

        if (project->createNewItem (editFile, "edit", "Clips", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** "name@start" of each CLIP of a saved Edit, as an independent reader sees them. */
    juce::String readClips (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(';'.join(c.get('name', '') + '@' + str(float(c.get('start', '0'))) for c in r.iter('CLIP')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** "name:volDb:groupId" of each CLIP of a saved Edit, as an independent reader sees them
        (the null id "0/0" of an ungrouped clip reads as none). */
    juce::String readGroupedClips (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(';'.join('%s:%.2f:%s' % (c.get('name'), float(c.get('volDb', '0')), c.get('groupId', '').replace('0/0', '')) for c in r.iter('CLIP')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** "volDb programs" of the saved Edit's clip "One": its level and each program change as
        "beat:value/bank", as an independent reader sees them. */
    juce::String readMidiClip (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "c = [c for c in E.parse(sys.argv[1]).getroot().iter('CLIP') if c.get('name') == 'One'][0]\n"
                                                 "p = ['%g:%s/%s' % (float(e.get('b')), e.get('val'), e.get('metadata', '0')) for e in c.iter('CONTROL') if e.get('type') == '4097']\n"
                                                 "print('%.2f %s' % (float(c.get('volDb', '0')), ' '.join(p)))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** The program started on an Edit with its window at 1200 x 800, and the clicks and reads
        the pane's roads make at places in that window. */
    struct PaneRoad
    {
        explicit PaneRoad (const juce::File& editFile)  : run (optionsFor (editFile)) {}

        static fervaline_test::EndToEndRunner::Options optionsFor (const juce::File& editFile)
        {
            fervaline_test::EndToEndRunner::Options options;
            options.ownDisplay = true;
            options.arguments = { editFile.getFullPathName() };
            return options;
        }

        /** Empty when the window showed and took its size, else what went wrong. */
        juce::String start()
        {
            if (! run.start().wasOk())
                return "the program did not start";

            auto id = run.waitForWindow ("Fervaline");

            if (id.isEmpty() || ! fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
                return "no window: " + run.getProgramOutput();

            window = run.setWindowSize (id, 1200, 800);
            return window.isEmpty() ? "the window did not take the size" : juce::String();
        }

        juce::Point<int> at (juce::Point<int> p) const      { return window.getPosition() + p; }

        bool click (juce::Point<int> p)
        {
            auto q = at (p);
            return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
        }

        bool isRedAt (juce::Point<int> p)
        {
            auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
            return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
        }

        /** Clicks the item until the pane shows the rows' red "Delete" button at its place: a
            loaded server may drop a click. */
        bool selectUntilThePaneShows (juce::Point<int> item, juce::Point<int> deleteButton)
        {
            return fervaline_test::pumpUntil ([&]
            {
                click (item);
                return fervaline_test::pumpUntil ([&] { return isRedAt (deleteButton); }, 3000);
            }, 30000);
        }

        /** Waits for the pane to be drawn; false when it never is. */
        bool waitForThePane (juce::Point<int> deleteButton)
        {
            return fervaline_test::pumpUntil ([&] { return run.readPixel (at (deleteButton)).isNotEmpty(); }, 30000);
        }

        fervaline_test::EndToEndRunner run;
        juce::Rectangle<int> window;
    };
}

//==============================================================================
// The main road of the clip panel: a click on a clip in the Edit tab shows its rows in the
// pane; typing a name and a start change the clip, the "Delete" menu removes a second clip,
// Ctrl+S saves it all, and Ctrl+Z brings the second clip back.
TEST (ClipPanelEndToEnd, AClipSelectedInTheEditTabIsRenamedMovedAndAnotherDeletedFromThePane)
{
    auto folder = juce::File::createTempFile ("clippanel");
    auto editFile = writeTwoClipProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    PaneRoad road (editFile);
    auto& run = road.run;
    const auto failure = road.start();
    ASSERT_TRUE (failure.isEmpty()) << failure;
    auto at = [&] (juce::Point<int> p) { return road.at (p); };
    auto click = [&] (juce::Point<int> p) { return road.click (p); };

    // Places in the 1200 x 800 window: the two clips in the track's lane, and in the pane below
    // the Name row, the bars field of the Start row (the Edit shows bars and beats: bar 2 is
    // 2 s at 120 bpm in 4/4) and the red "Delete" button of the clip rows' action column.
    const juce::Point<int> clipOne (560, 125), clipTwo (640, 125), nameRow (505, 647), startBars (507, 666),
                           deleteButton (928, 779);

    // Control: nothing selected, no clip rows.
    ASSERT_TRUE (road.waitForThePane (deleteButton));
    run.takeScreenshot ("clip-panel-1-opened");
    EXPECT_FALSE (road.isRedAt (deleteButton));

    auto selectClip = [&] (juce::Point<int> where) { return road.selectUntilThePaneShows (where, deleteButton); };

    const auto selected = selectClip (clipOne);
    run.takeScreenshot ("clip-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the clip's rows: " << run.readPixel (at (deleteButton));

    // The name: into the Name row's box, replacing its text, then Return.
    click (nameRow);
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "Lead" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));

    // The start: bar 2 typed into its bars field, then Return.
    click (startBars);
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "2" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("clip-panel-3-renamed-moved");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClips (editFile) == "Lead@2.0;Two@6.0"; }, 10000))
        << readClips (editFile);

    // The second clip: its "Delete" menu, first item ("Delete clip").
    ASSERT_TRUE (selectClip (clipTwo));
    click (deleteButton);
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("clip-panel-4-delete-menu");
    ASSERT_TRUE (run.xdotool ({ "key", "Down" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (300);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClips (editFile) == "Lead@2.0"; }, 10000))
        << readClips (editFile);
    run.takeScreenshot ("clip-panel-5-deleted");

    // One Ctrl+Z brings the second clip back; saved again, the file says so.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClips (editFile) == "Lead@2.0;Two@6.0"; }, 10000))
        << readClips (editFile);
    run.takeScreenshot ("clip-panel-6-undone");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}

// The MIDI clip panel's road: 50 typed into Velocity scales the clip's notes to half (a level of
// 20 ln 0.5 dB), and program 5 of bank 1 chosen "at the cursor" from the program menu puts a
// program change where the cursor stands (1 s, beat 2); Ctrl+S saves both.
TEST (ClipPanelEndToEnd, AMidiClipTakesAVelocityAndAProgramChangeAtTheCursorFromThePane)
{
    auto folder = juce::File::createTempFile ("midipanel");
    auto editFile = writeTwoClipProject (folder, "<VIEWSTATE cursorpos=\"1\"/>");
    ASSERT_TRUE (editFile.existsAsFile());
    PaneRoad road (editFile);
    auto& run = road.run;
    const auto failure = road.start();
    ASSERT_TRUE (failure.isEmpty()) << failure;
    auto at = [&] (juce::Point<int> p) { return road.at (p); };
    auto click = [&] (juce::Point<int> p) { return road.click (p); };

    // Places in the 1200 x 800 window: the first clip in the track's lane, and in the pane the
    // Velocity row, the "Insert Program Change" button and the red "Delete" button.
    const juce::Point<int> clipOne (560, 125), velocityRow (633, 666), programButton (637, 685), deleteButton (928, 779);
    ASSERT_TRUE (road.waitForThePane (deleteButton));
    EXPECT_FALSE (road.isRedAt (deleteButton));     // control: no clip rows yet

    const auto selected = road.selectUntilThePaneShows (clipOne, deleteButton);
    run.takeScreenshot ("midi-panel-1-selected");
    ASSERT_TRUE (selected) << "the pane does not show the clip's rows";

    // Control: as loaded, the clip plays at full level with no program change.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readMidiClip (editFile) == "0.00"; }, 10000)) << readMidiClip (editFile);

    // Velocity: a click opens the number box's text, 50 replaces it, Return.
    click (velocityRow);
    fervaline_test::pumpFor (400);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "50" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);

    // The program menu: its second item opens the programs "at the cursor"; the fifth is 5. The
    // pointer leaves first: resting where the menu opens, it would pick items of its own.
    click (programButton);
    fervaline_test::pumpFor (500);
    run.moveMouseTo (at ({ 100, 500 }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "Down", "Down", "Right" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "Down", "Down", "Down", "Down" }));
    run.takeScreenshot ("midi-panel-2-program-menu");
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("midi-panel-3-changed");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readMidiClip (editFile) == "-13.86 2:512/0"; }, 10000))
        << readMidiClip (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}

// The group clip panel's road: a click on a grouped clip shows the group's rows; 50 typed into
// Velocity halves both clips' notes, the "Ungroup" button dissolves the group, Ctrl+Z brings it
// back, and each Ctrl+S saves what the pane did.
TEST (ClipPanelEndToEnd, AGroupOfMidiClipsTakesAVelocityAndIsUngroupedFromThePane)
{
    auto folder = juce::File::createTempFile ("grouppanel");
    auto editFile = writeTwoClipProject (folder, {}, "groupId=\"1234/77\"");
    ASSERT_TRUE (editFile.existsAsFile());
    PaneRoad road (editFile);
    auto& run = road.run;
    const auto failure = road.start();
    ASSERT_TRUE (failure.isEmpty()) << failure;
    auto click = [&] (juce::Point<int> p) { return road.click (p); };

    // Places in the 1200 x 800 window: the first clip in the track's lane, and in the pane the
    // Velocity row and, in the group's button column (two grid columns right of a clip's), the
    // "Ungroup" button and the red "Delete" button under it.
    const juce::Point<int> clipOne (560, 125), velocityRow (633, 666), ungroupButton (946, 760), deleteButton (946, 779);
    ASSERT_TRUE (road.waitForThePane (deleteButton));
    EXPECT_FALSE (road.isRedAt (deleteButton));     // control: no group rows yet

    const auto selected = road.selectUntilThePaneShows (clipOne, deleteButton);
    run.takeScreenshot ("group-panel-1-selected");
    ASSERT_TRUE (selected) << "the pane does not show the group's rows";

    click (velocityRow);
    fervaline_test::pumpFor (400);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "50" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readGroupedClips (editFile) == "One:-13.86:1234/77;Two:-13.86:1234/77"; }, 10000))
        << readGroupedClips (editFile);

    click (ungroupButton);
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("group-panel-2-ungrouped");
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readGroupedClips (editFile) == "One:-13.86:;Two:-13.86:"; }, 10000))
        << readGroupedClips (editFile);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readGroupedClips (editFile) == "One:-13.86:1234/77;Two:-13.86:1234/77"; }, 10000))
        << readGroupedClips (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
