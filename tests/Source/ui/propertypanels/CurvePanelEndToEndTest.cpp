#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has the track "Bass" showing its volume curve (two points),
        with the marks at 1 s and 3 s; the Edit's file. */
    juce::File writeCurveProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Curves.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><VIEWSTATE markIn=\"1\" markOut=\"3\"/>"
                                        "<TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\" currentAutoParamFilter=\"1234/5\" currentAutoParamTag=\"volume\">"
                                        "<FILTER type=\"volume\" id=\"1234/5\" volume=\"0.5\">"
                                        "<AUTOMATIONCURVE name=\"volume\"><POINT t=\"0\" v=\"0.2\" c=\"0\"/><POINT t=\"8\" v=\"0.2\" c=\"0\"/></AUTOMATIONCURVE>"
                                        "</FILTER></TRACK></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Curves.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Curves");

        if (project->createNewItem (editFile, "edit", "Curves", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved volume curve's point times between the marks (exclusive), as twelfths of a second
        from the first mark, and the number of points in all, as an independent reader sees them:
        "n: k1 k2 ...". */
    juce::String readCurve (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "f = [f for f in r.iter('FILTER') if f.get('type') == 'volume' and f.get('id') == '1234/5'][0]\n"
                                                 "ts = [float(p.get('t')) for c in f.iter('AUTOMATIONCURVE') for p in c.iter('POINT')]\n"
                                                 "inside = [(t - 1) * 12 for t in ts if 1 < t < 3]\n"
                                                 "ok = all(abs(k - round(k)) < 1e-6 for k in inside)\n"
                                                 "print('%d:%d:%s' % (len(ts), len(inside), 'grid' if ok else 'off-grid'))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The curve panel in the running program: a click on the track's volume curve shows the curve
// rows in the pane; "Create Pattern Between the Marked Region" with "Sin" and "2 repititions"
// writes a point every twelfth of a second between the marks; Ctrl+S saves it, Ctrl+Z takes it
// back.
TEST (CurvePanelEndToEnd, ASinePatternMadeFromThePaneIsSavedAndUndone)
{
    auto folder = juce::File::createTempFile ("curvepanel");
    auto editFile = writeCurveProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readCurve (editFile), "2:0:grid") << "control: the two points at first";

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
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    auto isRedAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    // Places in the 1200 x 800 window: a spot of Bass's lane away from its curve, and in the
    // pane the red "Delete Points from Curve" button and the "Create Pattern" button.
    const juce::Point<int> lane (700, 188), deleteButton (980, 662), patternButton (550, 779);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (deleteButton)).isNotEmpty(); }, 30000));
    run.takeScreenshot ("curve-panel-1-opened");
    EXPECT_FALSE (isRedAt (deleteButton)) << "control: no curve rows before the curve is selected";

    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (lane);
        return fervaline_test::pumpUntil ([&] { return isRedAt (deleteButton); }, 3000);
    }, 30000);
    run.takeScreenshot ("curve-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the curve rows";

    // The shape menu: "Sin" is its first item; the period menu: "2 repititions" its second.
    // A pause lets each menu come up before its keys (its place depends on the screen).
    click (patternButton);
    fervaline_test::pumpFor (800);
    ASSERT_TRUE (run.xdotool ({ "key", "Down" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("curve-panel-3-period-menu");
    ASSERT_TRUE (run.xdotool ({ "key", "Down" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Down" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("curve-panel-4-pattern");

    // 24 pattern points inside the marks on the twelfth-second grid (the 0.5 ones that the
    // redundancy pass keeps), plus the points at the marks and after them. The save is asked
    // again while the file does not show them: a loaded server may drop the key.
    juce::String saved;
    const auto isSaved = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readCurve (editFile); return saved.fromFirstOccurrenceOf (":", false, false) == "23:grid"; }, 3000);
    }, 15000);
    EXPECT_TRUE (isSaved) << saved;

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readCurve (editFile) == "2:0:grid"; }, 10000)) << readCurve (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
