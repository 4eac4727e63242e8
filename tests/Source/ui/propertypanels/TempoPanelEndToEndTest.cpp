#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Tempo" whose one Edit has a track and tempo changes at beats 0 and 8, both at
        120 bpm; the Edit's file. */
    juce::File writeTempoProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Tempo.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TEMPOTRACK name=\"Global\" height=\"120\"/><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"0\"/>"
                                        "<TEMPO startBeat=\"8\" bpm=\"120\" curve=\"0\"/></TEMPOSEQUENCE>"
                                        "<TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Tempo.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Tempo");

        if (project->createNewItem (editFile, "edit", "Tempo", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** "beat@bpm" of each TEMPO of a saved Edit, as an independent reader sees them. */
    juce::String readTempos (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(' '.join(t.get('startBeat', '') + '@' + str(round(float(t.get('bpm', '0')), 2)) for t in r.iter('TEMPO')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// A click on a tempo point of the tempo track shows its panel in the Edit tab's pane; 90 typed
// into its BPM row with Return changes the tempo change, which the curve and the time ruler
// follow, and Ctrl+S saves it.
TEST (TempoPanelEndToEnd, AClickedTempoPointTakesTheBpmTypedInItsPanel)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("tempopanel");
    auto editFile = writeTempoProject (folder);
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

    // Places in the 1200 x 800 window: the tempo change on beat 8 on the tempo lane's line at
    // 120 bpm, a place on that line further right, and the pane below the tracks.
    const juce::Point<int> tempoPoint (565, 144), lineAt120 (620, 144);
    auto isLine = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()srgb"), ",", {});
        return rgb.size() == 3 && rgb[1].getIntValue() > 120 && rgb[0].getIntValue() < 100;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return isLine (run.readPixel (at (lineAt120))); }, 30000))
        << "no tempo line at 120 bpm: " << run.readPixel (at (lineAt120));
    run.takeScreenshot ("tempo-panel-1-opened");

    // The pane shows the change's rows once the point takes the click: the Time row reads
    // bar 3, and the Delete button (red) sits at the bottom right of the rows. A loaded server
    // may drop a click: it is given again until the rows show.
    const juce::Point<int> bpmRow (531, 665), deleteButton (940, 779);
    auto isRed = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()srgb"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    ASSERT_FALSE (isRed (run.readPixel (at (deleteButton))));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (tempoPoint);
        return fervaline_test::pumpUntil ([&] { return isRed (run.readPixel (at (deleteButton))); }, 3000);
    }, 30000);
    run.takeScreenshot ("tempo-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the tempo change's rows: " << run.readPixel (at (deleteButton));

    // 90 typed into the BPM row's text, then Return.
    click (bpmRow);
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "type", "--delay", "50", "90" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));

    // The line after the change leaves the 120 bpm height.
    run.moveMouseTo (at ({ 900, 500 }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! isLine (run.readPixel (at (lineAt120))); }, 10000))
        << "the tempo line stays at 120 bpm";
    run.takeScreenshot ("tempo-panel-3-typed");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readTempos (editFile) == "0@120.0 8@90.0"; }, 10000))
        << readTempos (editFile);
    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
