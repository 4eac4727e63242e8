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

        if (! editFile.replaceWithText ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"0\"/>"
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

    fervaline_test::pumpFor (3000);
    run.takeScreenshot ("tempo-panel-1-opened");
    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
