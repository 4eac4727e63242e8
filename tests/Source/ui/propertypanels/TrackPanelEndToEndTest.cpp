#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Panels" whose one Edit has the two tracks "Bass" and "Keys"; the Edit's file. */
    juce::File writeTwoTrackProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Two.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\"/>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"60\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Panels.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Panels");

        if (project->createNewItem (editFile, "edit", "Two", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The name and mute switch of each TRACK of a saved Edit, as an independent reader sees them. */
    juce::String readTracks (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(';'.join(t.get('name', '') + '=' + t.get('mute', '0') for t in r.iter('TRACK')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The main road of the properties pane: a click on a track's header shows the track's rows in
// the Edit tab's pane; typing a name and pressing the mute button change the track, Ctrl+S
// saves both, and Ctrl+Z takes the rename back.
TEST (TrackPanelEndToEnd, ATrackSelectedInTheEditTabIsRenamedAndMutedFromThePane)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("panels");
    auto editFile = writeTwoTrackProject (folder);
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

    // Places in the 1200 x 800 window: track 1's header in the track area, and in the pane
    // below it (empty until something is selected) the Name row, the Mute/Unmute button and the
    // red "Delete Track" button that only a track's rows show.
    const juce::Point<int> trackHeader (440, 110), nameRow (487, 647), muteButton (433, 670), deleteButton (655, 779);
    auto isRed = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    // Control: nothing selected, no track rows.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (deleteButton)).isNotEmpty(); }, 30000));
    EXPECT_FALSE (isRed (run.readPixel (at (deleteButton))));
    run.takeScreenshot ("track-panel-1-opened");

    // A loaded server may drop a click: it is given again until the pane shows the rows.
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (trackHeader);
        return fervaline_test::pumpUntil ([&] { return isRed (run.readPixel (at (deleteButton))); }, 3000);
    }, 30000);
    run.takeScreenshot ("track-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the track's rows: " << run.readPixel (at (deleteButton));

    // The name: into the Name row's box, replacing its text, then Return.
    click (nameRow);
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "Drums" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));

    // The mute button lights when it takes the click. It is read with the pointer elsewhere: the
    // hover glow alone would look like a change.
    const auto unlit = run.readPixel (at (muteButton));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (muteButton);
        run.moveMouseTo (at (nameRow));
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (muteButton)) != unlit; }, 3000);
    }, 30000)) << "the mute button does not change";
    run.takeScreenshot ("track-panel-3-renamed-muted");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readTracks (editFile) == "Drums=1;Keys=0"; }, 10000))
        << readTracks (editFile);

    // Ctrl+Z takes the rename back (the switches stay outside undo); saved again, the file says so.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readTracks (editFile) == "Bass=1;Keys=0"; }, 10000))
        << readTracks (editFile);
    run.takeScreenshot ("track-panel-4-undone");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
