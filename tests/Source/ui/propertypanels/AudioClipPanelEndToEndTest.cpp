#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has a track "Bass" with a wave clip "Loop" (0-4 s) playing a
        4 s stereo sine made by sox; the Edit's file. */
    juce::File writeWaveClipProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wave = folder.getChildFile ("sine.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", wave.getFullPathName(),
                                        "synth", "4", "sine", "100" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Audio.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Audio");
        auto item = project->createNewItem (wave, "wave", "sine", {}, 5, false);

        if (item == nullptr)
            return {};

        auto editFile = folder.getChildFile ("Audio.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\">"
                                        "<CLIP type=\"wave\" name=\"Loop\" start=\"0\" length=\"4\" mediaId=\"1234/11\" source=\""
                                        + item->getID().toString() + "\"/></TRACK></EDIT>"))
            return {};

        if (project->createNewItem (editFile, "edit", "Audio", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved clip's loop signature ("4/4" when it has none), as an independent reader sees it. */
    juce::String readLoopSignature (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "c = next(E.parse(sys.argv[1]).getroot().iter('CLIP'))\n"
                                                 "l = c.find('LOOPINFO')\n"
                                                 "l = l if l is not None else {}\n"
                                                 "print('%s/%s' % (l.get('numerator', '4'), l.get('denominator', '4')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** "gain speed length" of the saved Edit's clip, as an independent reader sees them. */
    juce::String readClip (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "c = next(E.parse(sys.argv[1]).getroot().iter('CLIP'))\n"
                                                 "print('%g %g %g' % (float(c.get('gain', '0')), float(c.get('speed', '1')), float(c.get('length', '0'))))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The main road of the audio clip panel: a click on a wave clip shows its rows; typing -6 into
// Gain and choosing "+ 100%" from "Change Speed" change the clip, Ctrl+S saves both, and two
// Ctrl+Z take them back. Then the loop tab's signature row sets the loop to 7/4.
TEST (AudioClipPanelEndToEnd, AWaveClipGetsAGainAndADoubleSpeedFromThePaneAndUndoTakesThemBack)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("audiopanel");
    auto editFile = writeWaveClipProject (folder);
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

    // Places in the 1200 x 800 window: the clip in the track's lane, and in the pane below it
    // the Gain row, the "Change Speed" menu button and the red "Delete" button of the clip rows.
    const juce::Point<int> clip (535, 125), gainRow (630, 647), changeSpeed (790, 685), deleteButton (928, 779);
    auto isRed = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (deleteButton)).isNotEmpty(); }, 30000));
    EXPECT_FALSE (isRed (run.readPixel (at (deleteButton))));     // control: no clip rows yet
    run.takeScreenshot ("audio-panel-1-opened");

    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (clip);
        return fervaline_test::pumpUntil ([&] { return isRed (run.readPixel (at (deleteButton))); }, 3000);
    }, 30000);
    run.takeScreenshot ("audio-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the clip's rows";

    // The gain: a click opens the number box's text, -6 replaces it, Return.
    click (gainRow);
    fervaline_test::pumpFor (400);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "key", "minus" }));     // as a key: "type" would take "-6" for an option
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "6" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);

    // The speed: the menu's first item, "+ 100%".
    click (changeSpeed);
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("audio-panel-3-speed-menu");
    ASSERT_TRUE (run.xdotool ({ "key", "Down" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("audio-panel-4-changed");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClip (editFile) == "-6 2 2"; }, 10000)) << readClip (editFile);

    // Two steps back: the speed, then the gain.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClip (editFile) == "0 1 4"; }, 10000)) << readClip (editFile);
    run.takeScreenshot ("audio-panel-5-undone");

    // The loop tab's signature row: a click on its numerator offers 1 .. 16, the seventh is 7.
    const juce::Point<int> loopTab (775, 623), numerator (514, 682);
    EXPECT_EQ (readLoopSignature (editFile), "4/4");        // control: the clip reads 4/4 before
    ASSERT_TRUE (click (loopTab));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("audio-panel-6-loop-tab");
    ASSERT_TRUE (click (numerator));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("audio-panel-7-numerator-menu");

    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE (run.xdotool ({ "key", "Down" }));

    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (400);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readLoopSignature (editFile) == "7/4"; }, 10000)) << readLoopSignature (editFile);
    run.takeScreenshot ("audio-panel-8-seven-four");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
