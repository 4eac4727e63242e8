#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // A note bar (orange, or lighter while selected) over the dark lane.
    bool isNoteColour (Rgb c)   { return c.r > 140 && c.g > 90 && c.r - c.b > 70; }

    /** A project whose one Edit has a tall MIDI track "Keys" (tall enough for the note editor)
        with one clip of two notes off the beat grid: 60 at beat 1.1 and 64 at beat 2.15. */
    juce::File writeNotesProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Notes.fervalineedit");

        // The view shows the clip's first 2.5 s (five beats) across the lanes.
        if (! editFile.replaceWithText ("<EDIT><VIEWSTATE viewleft=\"0\" viewright=\"2.5\"/>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/1\" height=\"300\">"
                                        "<CLIP type=\"midi\" name=\"Keys\" start=\"0\" length=\"2.5\" mediaId=\"1234/11\">"
                                        "<MIDISEQUENCE><NOTE p=\"60\" b=\"1.1\" l=\"0.5\" v=\"127\" c=\"0\"/>"
                                        "<NOTE p=\"64\" b=\"2.15\" l=\"0.5\" v=\"127\" c=\"0\"/></MIDISEQUENCE>"
                                        "</CLIP></TRACK></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Notes.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Notes");

        if (project->createNewItem (editFile, "edit", "Notes", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** "pitch@beat" of each saved NOTE, in file order, as an independent reader sees them. */
    juce::String readNotes (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "/usr/bin/python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(' '.join('%s@%g' % (n.get('p'), round(float(n.get('b')), 4)) for n in r.iter('NOTE')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** The middles of the two bars of note colour in an area (the area's coordinates, not the
        pixels'): its columns with such pixels, split at the widest gap. */
    bool findTwoNotes (const juce::StringArray& pixels, juce::Rectangle<int> area, juce::Point<int>& first, juce::Point<int>& second)
    {
        std::vector<int> columnCount ((size_t) area.getWidth(), 0);
        std::vector<long> rowSum ((size_t) area.getWidth(), 0);

        for (int i = 0; i < pixels.size(); ++i)
            if (isNoteColour (parseRgb (pixels[i])))
            {
                ++columnCount[(size_t) (i % area.getWidth())];
                rowSum[(size_t) (i % area.getWidth())] += i / area.getWidth();
            }

        juce::Array<int> columns;

        for (int x = 0; x < area.getWidth(); ++x)
            if (columnCount[(size_t) x] >= 3)
                columns.add (x);

        if (columns.size() < 10)
            return false;

        int split = -1, widest = 0;

        for (int i = 1; i < columns.size(); ++i)
            if (columns[i] - columns[i - 1] > widest)
            {
                widest = columns[i] - columns[i - 1];
                split = i;
            }

        if (widest < 10)
            return false;

        auto centreOf = [&] (int from, int to)
        {
            const int x = columns[(from + to) / 2];
            return area.getPosition() + juce::Point<int> (x, (int) (rowSum[(size_t) x] / columnCount[(size_t) x]));
        };

        first = centreOf (0, split - 1);
        second = centreOf (split, columns.size() - 1);
        return true;
    }
}

//==============================================================================
// The selected notes panel's main road: two notes of a MIDI clip picked in the note editor (a
// click, then a shift-click) show the panel; a click on the Pitch bar at 62 moves both notes by
// the first one's change (60 and 64 to 62 and 66), "Quantise" > "Quantise note start times" >
// "To nearest 1/4 beat" puts their starts on the grid, and Ctrl+S saves both; each Ctrl+Z then
// takes back one change.
TEST (SelectedNotesPanelEndToEnd, TwoNotesTakeAPitchAndAQuantiseFromThePane)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    auto folder = juce::File::createTempFile ("notespanel");
    auto editFile = writeNotesProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readNotes (editFile), "60@1.1 64@2.15");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());
    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };
    auto saveAndRead = [&] (const juce::String& expected)
    {
        fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { return readNotes (editFile) == expected; }, 3000);
        }, 15000);
        return readNotes (editFile);
    };

    // Places in the 1200 x 800 window: the track's lane, and in the pane the red "Delete"
    // button of the notes' rows (grid cell 26, 7) and the Pitch row (0, 0), whose bar runs from
    // the end of its label (three columns) to column 16.
    const juce::Rectangle<int> lanes (300, 150, 880, 300);     // below the clip's orange warning sign
    const juce::Point<int> deleteButton (947, 779), quantiseButton (801, 666);
    const juce::Rectangle<int> pitchRow (419, 640, 300, 14);
    const juce::Point<int> lastRowLeft (460, 780);     // "Keep on Selected Note" while one note is selected

    // The program lays itself out for the new size some time after the window has taken it (on a
    // loaded machine, seconds): until then the window shows the old layout's picture cut to the
    // new size, whose notes lie where the program has none, and a click there adds a note. The
    // pane's background at the bottom shows once the new layout is painted.
    auto isPaneBackgroundAt = [&] (juce::Point<int> p)
    {
        auto c = parseRgb (run.readPixel (at (p)));
        return std::abs (c.r - 38) + std::abs (c.g - 44) + std::abs (c.b - 61) < 15;
    };
    const juce::Point<int> emptyPane (1000, 700);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return isPaneBackgroundAt (emptyPane); }, 30000))
        << "the window was not laid out for its size: " << run.readPixel (at (emptyPane))
        << run.takeScreenshot ("notes-panel-0-not-laid-out").getFullPathName();

    juce::Point<int> first, second;
    const bool notesShow = fervaline_test::pumpUntil ([&] { return findTwoNotes (run.readPixels (lanes + window.getPosition()), lanes, first, second); },
                                                      30000);
    run.takeScreenshot ("notes-panel-1-opened");
    ASSERT_TRUE (notesShow) << "the note editor shows no two notes";

    auto isRedAt = [&] (juce::Point<int> p)
    {
        auto c = parseRgb (run.readPixel (at (p)));
        return c.r > c.g + 60;
    };
    EXPECT_FALSE (isRedAt (deleteButton)) << "the control: no note rows before a note is picked";

    // The first note, then the second added with Shift, until the pane shows the rows.
    const bool rowsShow = fervaline_test::pumpUntil ([&]
    {
        click (first);
        auto q = at (second);
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "keydown", "shift", "click", "1", "keyup", "shift" });
        return fervaline_test::pumpUntil ([&] { return isRedAt (deleteButton); }, 3000);
    }, 30000);
    run.takeScreenshot ("notes-panel-2-selected");
    ASSERT_TRUE (rowsShow) << "the pane does not show the notes' rows";

    // Two notes have no Length row, so the rows below it move up and the last row's left is empty.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return isPaneBackgroundAt (lastRowLeft); }, 10000))
        << "the rows of one note: " << run.readPixel (at (lastRowLeft));

    // The Pitch bar is filled up to the first note's pitch (60 of 0..127): where its fill starts
    // and ends gives the click for 62 (a click on the bar sets the value under it). The row read
    // is the fill's top one, above the bar's text.
    const auto rowPixels = run.readPixels (juce::Rectangle<int> (pitchRow.getX(), pitchRow.getY() + 2, pitchRow.getWidth(), 1)
                                             + window.getPosition());
    ASSERT_EQ (rowPixels.size(), pitchRow.getWidth());
    int fillStart = -1, fillEnd = -1;

    for (int x = 0; x < rowPixels.size(); ++x)
        if (auto c = parseRgb (rowPixels[x]); c.g - c.r > 15)
        {
            fillStart = fillStart < 0 ? x : fillStart;
            fillEnd = x;
        }

    ASSERT_GT (fillEnd - fillStart, 20) << "no Pitch bar found";
    const double regionStart = fillStart - 1.5;     // the bar's rim
    const double pixelsPerPitch = (fillEnd - regionStart) / 60.0;
    const juce::Point<int> pitch62 (pitchRow.getX() + juce::roundToInt (regionStart + 62.0 * pixelsPerPitch), pitchRow.getCentreY());

    click (pitch62);
    EXPECT_EQ (saveAndRead ("62@1.1 66@2.15"), "62@1.1 66@2.15") << "clicked at " << pitch62.toString()
                                                                  << " on a bar filled from " << fillStart << " to " << fillEnd;
    run.takeScreenshot ("notes-panel-3-pitch");

    // The quantise menu, by keys: its first sub-menu ("Quantise note start times") lists the
    // grids from "1 beat" down, so the fourth is "1/4 beat". The pointer leaves the menu first.
    // Each menu is waited for by its window: keys sent before it shows reach the note editor.
    click (quantiseButton);
    const bool menuOpened = fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 1; }, 20000);
    run.takeScreenshot ("notes-panel-4-quantise-menu");
    ASSERT_TRUE (menuOpened) << "the quantise menu did not open";
    run.moveMouseTo (at ({ 100, 500 }));
    ASSERT_TRUE (run.xdotool ({ "key", "Down", "Right" }));
    const bool submenuOpened = fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 2; }, 20000);
    run.takeScreenshot ("notes-panel-4b-start-times-menu");
    ASSERT_TRUE (submenuOpened) << "the start times menu did not open";
    ASSERT_TRUE (run.xdotool ({ "key", "Down", "Down", "Down", "Return" }));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 0; }, 20000)) << "the menus stayed";

    EXPECT_EQ (saveAndRead ("62@1 66@2.25"), "62@1 66@2.25");
    run.takeScreenshot ("notes-panel-5-quantised");

    // One Ctrl+Z a change: first the quantise, then the pitch.
    fervaline_test::pumpFor (300);      // lets the undo step of the quantise close (a 50 ms timer)
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_EQ (saveAndRead ("62@1.1 66@2.15"), "62@1.1 66@2.15");
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_EQ (saveAndRead ("60@1.1 64@2.15"), "60@1.1 64@2.15");

    EXPECT_EQ (run.quit(), 0);

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    folder.deleteRecursively();
}
