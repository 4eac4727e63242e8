#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has a tall track "Beats" with the step clip "Drums" (0-8 s at
        120 bpm): two sections of one pattern of 16 quarter-beat steps, the kick on steps 0 and 2.
        The Edit's file. */
    juce::File writeStepClipProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Steps.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Beats\" mediaId=\"1234/1\" height=\"170\">"
                                        "<CLIP type=\"sequencer\" name=\"Drums\" start=\"0\" length=\"8\" mediaId=\"1234/11\" sequence=\"0,0\">"
                                        "<CHANNELS><CHANNEL note=\"36\" name=\"Kick\"/><CHANNEL note=\"38\" name=\"Snare\"/></CHANNELS>"
                                        "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"101\"/>"
                                        "<CHANNEL pattern=\"10000\"/></PATTERN></PATTERNS></CLIP>"
                                        "</TRACK><VIEWSTATE viewleft=\"-0.5\" viewright=\"10\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Steps.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Steps");

        if (project->createNewItem (editFile, "edit", "Steps", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** "volDb repeat numNotes steps..." of the saved step clip, as an independent reader sees
        them: its level, its repeat switch, then per pattern its step count and each row's steps. */
    juce::String readStepClip (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "c = [c for c in E.parse(sys.argv[1]).getroot().iter('CLIP') if c.get('name') == 'Drums'][0]\n"
                                                 "p = ['%s:%s' % (q.get('numNotes'), '/'.join(r.get('pattern', '') for r in q.iter('CHANNEL'))) for q in c.iter('PATTERN')]\n"
                                                 "print('%.2f %s %s' % (float(c.get('volDb', '0')), c.get('repeatSequence', '0'), ' '.join(p)))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The step clip panel's road: a click on the step clip's header shows its rows; 50 typed into
// Velocity sets its level to 20 ln 0.5 dB and the Repeat Whole Sequence toggle turns repeating
// on. A click on the clip's first section footer shows the section rows, where 32 typed into
// Number of Steps lengthens the pattern. Ctrl+S saves it all.
TEST (StepClipPanelEndToEnd, AStepClipAndItsSectionAreEditedFromThePane)
{
    auto folder = juce::File::createTempFile ("steppanel");
    auto editFile = writeStepClipProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readStepClip (editFile), "0.00 0 16:101/10000") << "control: as written";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput();
    juce::Rectangle<int> window;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000));
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());
    auto click = [&] (juce::Point<int> p)
    {
        auto q = window.getPosition() + p;
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    auto isRedAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (window.getPosition() + p).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    auto typeInto = [&] (juce::Point<int> row, const juce::String& text)
    {
        click (row);
        fervaline_test::pumpFor (400);
        run.xdotool ({ "key", "ctrl+a" });
        run.xdotool ({ "type", "--delay", "50", text });
        run.xdotool ({ "key", "Return" });
        fervaline_test::pumpFor (400);
    };

    // Clicks until the pane shows what the test waits for: a loaded server may drop a click.
    auto clickUntil = [&] (juce::Point<int> where, std::function<bool()> shown)
    {
        return fervaline_test::pumpUntil ([&]
        {
            click (where);
            return fervaline_test::pumpUntil (shown, 3000);
        }, 30000);
    };

    // Places in the 1200 x 800 window: the clip's handle bar and its first section's footer in
    // the lane; in the pane, the clip rows' Velocity and Repeat Whole Sequence and their red
    // "Delete" button, the section rows' Number of Steps and their red "Remove Section".
    const juce::Point<int> handleBar (682, 104), firstFooter (581, 253), velocityRow (631, 645), repeatButton (640, 703),
                           clipDelete (928, 779), stepsRow (568, 683), removeSection (866, 683);
    const auto clipRowsShown = [&] { return isRedAt (clipDelete); };
    const auto sectionRowsShown = [&] { return isRedAt (removeSection) && ! isRedAt (clipDelete); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (window.getPosition() + clipDelete).isNotEmpty(); }, 30000));
    EXPECT_FALSE (clipRowsShown()) << "control: nothing selected yet";

    const auto clipSelected = clickUntil (handleBar, clipRowsShown);
    run.takeScreenshot ("step-panel-1-clip");
    ASSERT_TRUE (clipSelected) << "the pane does not show the step clip's rows";

    typeInto (velocityRow, "50");
    click (repeatButton);
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("step-panel-2-velocity-repeat");

    const auto sectionSelected = clickUntil (firstFooter, sectionRowsShown);
    run.takeScreenshot ("step-panel-3-section");
    ASSERT_TRUE (sectionSelected) << "the pane does not show the section's rows";

    typeInto (stepsRow, "32");
    run.takeScreenshot ("step-panel-4-steps");

    // The step strings stay as they were: the file keeps no leading zeros.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { return readStepClip (editFile) == "-13.86 1 32:101/10000"; }, 4000);
    }, 30000)) << readStepClip (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
