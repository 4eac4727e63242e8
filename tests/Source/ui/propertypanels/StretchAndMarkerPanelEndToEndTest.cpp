#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Stretch" whose one Edit has markers 1 (at 1 s) and 3 (at 5 s) on a marker track
        and one clip of a sox-made sine on a tall audio track; the Edit's file. */
    juce::File writeProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wave = folder.getChildFile ("sine.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", wave.getFullPathName(), "synth", "8", "sine", "220" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Stretch.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Stretch");
        auto item = project->createNewItem (wave, "wave", "sine", {}, 1, false);
        auto editFile = folder.getChildFile ("Stretch.fervalineedit");

        if (item == nullptr
             || ! editFile.replaceWithText ("<EDIT>"
                                            "<MARKERTRACK trackType=\"0\" mediaId=\"1234/e0\" height=\"40\">"
                                            "<CLIP type=\"marker\" name=\"Marker 1\" start=\"1\" length=\"2\" markerId=\"1\" sync=\"0\" mediaId=\"1234/m1\"/>"
                                            "<CLIP type=\"marker\" name=\"Marker 3\" start=\"5\" length=\"2\" markerId=\"3\" sync=\"0\" mediaId=\"1234/m3\"/>"
                                            "</MARKERTRACK>"
                                            "<TRACK name=\"Audio\" mediaId=\"1234/1\" height=\"70\">"
                                            "<CLIP type=\"wave\" name=\"sine\" start=\"1\" length=\"6\" mediaId=\"1234/c1\" source=\""
                                              + item->getID().toString() + "\"/>"
                                            "</TRACK></EDIT>")
             || project->createNewItem (editFile, "edit", "Stretch", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** As python's reader sees the saved Edit: the wave clip's stored stretch mode and
        options, then each marker's "start=number". */
    juce::String readSaved (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "w = [c for c in r.iter('CLIP') if c.get('type') == 'wave'][0]\n"
                                                 "m = [c.get('start') + '=' + c.get('markerId', '') for c in r.iter('CLIP') if c.get('type') == 'marker']\n"
                                                 "print(w.get('elastiqueMode', '-') + ';' + w.get('elastiqueOptions', '-') + ';' + ','.join(sorted(m)))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
TEST (StretchAndMarkerPanelEndToEnd, AClipGetsTheProModeWithFormantsAndAMarkerTakesATakenNumber)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("stretchpanel");
    auto editFile = writeProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readSaved (editFile), "-;-;1=1,5=3");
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

    // A click is given again until the place it should change (away from the pointer, so that
    // no hover glow counts) does: a loaded server may drop one.
    auto clickUntilChanged = [&] (juce::Point<int> target, juce::Point<int> watched, const char* shot)
    {
        const auto before = run.readPixel (at (watched));
        const auto changed = fervaline_test::pumpUntil ([&]
        {
            click (target);
            return fervaline_test::pumpUntil ([&] { auto now = run.readPixel (at (watched)); return now.isNotEmpty() && now != before; }, 3000);
        }, 30000);
        run.takeScreenshot (shot);
        return changed;
    };

    // Places in the 1200 x 800 window: the clip and marker 1 in the lanes; in the pane the
    // "Stretch" row, the menu's "Time-Stretch (Pro)" above it, the options cog that the Pro mode
    // brings at the row's end, the options menu's "Preserve Formants" and a peak-pitch item
    // under it; the marker panel's "Number" row, and a place where only the clip panel has a
    // button ("Move Clip").
    const juce::Point<int> clipBody (565, 165), marker1 (532, 103), stretchRow (783, 646), proItem (654, 569),
                           optionsCog (845, 646), formantsItem (667, 471), peakPitchItem (667, 525), numberRow (490, 666),
                           clipOnlyButton (900, 723);

    ASSERT_TRUE (clickUntilChanged (clipBody, stretchRow, "stretch-1-clip")) << "the pane does not show the clip's rows";
    // The menus open at the pointer and are waited for by their windows: a second click while
    // one comes can pick the item under the pointer.
    auto clickUntilMenu = [&] (juce::Point<int> target, const char* shot)
    {
        const bool opened = run.clickUntilMenuOpens ([&] { click (target); });
        run.takeScreenshot (shot);
        return opened;
    };

    ASSERT_TRUE (clickUntilMenu (stretchRow, "stretch-2-menu")) << "no stretch menu";
    ASSERT_TRUE (clickUntilChanged (proItem, optionsCog, "stretch-3-pro")) << "no options button after choosing the Pro mode";
    ASSERT_TRUE (clickUntilMenu (optionsCog, "stretch-4-options")) << "no options menu";
    ASSERT_TRUE (clickUntilChanged (formantsItem, peakPitchItem, "stretch-5-formants")) << "the options menu did not close";

    ASSERT_TRUE (clickUntilChanged (marker1, clipOnlyButton, "stretch-6-marker")) << "the pane does not show the marker's rows";
    click (numberRow);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "3" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));

    // Saved: the Pro mode (6) with formants kept, marker 1 now 3 and the one that had 3 moved up to 4.
    const juce::String expected = "6;1/0/0/1/64;1=3,5=4";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { return readSaved (editFile) == expected; }, 4000);
    }, 30000)) << readSaved (editFile);
    run.takeScreenshot ("stretch-7-saved");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
