#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Tones" whose one Edit has the track "Bass" with a flat equaliser; the Edit's file. */
    juce::File writeEqualiserProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Tones.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\">"
                                        "<FILTER type=\"4bandEq\"/></TRACK>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"60\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Tones.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Tones");

        if (project->createNewItem (editFile, "edit", "Tones", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The first mid band's gain in a saved Edit, as an independent reader sees it. */
    double readMidGain (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print([f.get('midGain1', '0') for f in r.iter('FILTER') if f.get('type') == '4bandEq'][0])",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim().getDoubleValue() : -1000.0;
    }

    /** The low band's gain and frequency in a saved Edit ("gain freq"), as an independent reader
        sees them; the defaults for values the file leaves out. */
    juce::String readLowBand (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "f = [f for f in r.iter('FILTER') if f.get('type') == '4bandEq'][0]\n"
                                                 "print('%g %g' % (float(f.get('loGain', '0')), float(f.get('loFreq', '80'))))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "unreadable";
    }
}

//==============================================================================
// The equaliser's editor in the running program: a click on the track's EQ block shows the
// response editor in the pane; dragging the first mid band's handle up lifts that band, one
// undo step, and Ctrl+S saves it.
TEST (EffectPanelEndToEnd, AnEqualiserBandDraggedInThePaneIsSaved)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("tones");
    auto editFile = writeEqualiserProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readMidGain (editFile), 0.0) << "control: flat at first";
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

    // Places in the 1200 x 800 window: the EQ block on Bass's chain, a point of the editor's
    // response fill (the pane is empty until something is selected) and the centre of the first
    // mid band's handle (3 kHz, 0 dB).
    const juce::Point<int> eqBlock (1090, 122), inEditor (700, 740), midBandCentre (603, 704);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (inEditor)).isNotEmpty(); }, 30000));
    run.takeScreenshot ("eq-panel-1-opened");

    const auto empty = run.readPixel (at (inEditor));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (eqBlock);
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (inEditor)) != empty; }, 3000);
    }, 30000);
    run.takeScreenshot ("eq-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the equaliser's editor";

    // Ten steps up from the handle's centre: one gesture.
    auto from = at (midBandCentre);
    run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y) });
    fervaline_test::pumpFor (200);
    run.xdotool ({ "mousedown", "1" });

    for (int i = 1; i <= 10; ++i)
        run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y - 3 * i) });

    run.xdotool ({ "mouseup", "1" });
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("eq-panel-3-dragged");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readMidGain (editFile) > 3.0; }, 10000)) << readMidGain (editFile);

    // One undo takes the whole drag back.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readMidGain (editFile) == 0.0; }, 10000)) << readMidGain (editFile);
    run.takeScreenshot ("eq-panel-4-undone");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}

// The low band's values typed past their limits are held to them: dragged off the editor's
// top-left corner (less than 30 px above it), the low shelf goes to 20 dB and 20 Hz, which the
// saved Edit shows; one Ctrl+Z brings back 0 dB and 80 Hz.
TEST (EffectPanelEndToEnd, TheLowBandPushedPastItsLimitsIsSavedAtThem)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("tones");
    auto editFile = writeEqualiserProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readLowBand (editFile), "0 80") << "control: the defaults at first";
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

    // Places in the 1200 x 800 window: the EQ block, a point of the editor's response fill, the
    // low band's handle centre (80 Hz, 0 dB) and a point left of and above the editor.
    const juce::Point<int> eqBlock (1090, 122), inEditor (700, 740), lowBandCentre (461, 704), pastCorner (405, 628);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (inEditor)).isNotEmpty(); }, 30000));

    const auto empty = run.readPixel (at (inEditor));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        move (eqBlock);
        run.xdotool ({ "click", "1" });
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (inEditor)) != empty; }, 3000);
    }, 30000);
    run.takeScreenshot ("eq-low-1-selected");
    ASSERT_TRUE (selected) << "the pane does not show the equaliser's editor";

    move (lowBandCentre);
    fervaline_test::pumpFor (200);
    run.xdotool ({ "mousedown", "1" });

    for (int i = 1; i <= 10; ++i)
        move (lowBandCentre + (pastCorner - lowBandCentre) * i / 10);

    run.xdotool ({ "mouseup", "1" });
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("eq-low-2-dragged");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readLowBand (editFile) == "20 20"; }, 10000)) << readLowBand (editFile);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readLowBand (editFile) == "0 80"; }, 10000)) << readLowBand (editFile);
    run.takeScreenshot ("eq-low-3-undone");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
