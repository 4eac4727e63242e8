#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has the track "Bass" with a volume plug-in and no LFO; the
        Edit's file. */
    juce::File writeLFOProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("LFOs.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\">"
                                        "<FILTER type=\"volume\" id=\"1234/5\" volume=\"0.5\"/></TRACK></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("LFOs.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "LFOs");

        if (project->createNewItem (editFile, "edit", "LFOs", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved LFOs of the Edit as an independent reader sees them: "n:f1,f2..." with each
        LFO's frequency as saved (empty when the attribute is missing). */
    juce::String readLFOs (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "ls = [l for l in r.iter('LFO')]\n"
                                                 "print('%d:%s' % (len(ls), ','.join(l.get('frequency', '') for l in ls)))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// Making an LFO in the running program: the item panel's LFO button dragged onto the Bass
// row's LFO strip makes an LFO there; a click on its block shows the LFO panel, where 2 typed
// into Frequency sets its rate. Ctrl+S saves both; Ctrl+Z takes the rate back.
TEST (LFOPanelEndToEnd, AnLFODraggedOntoATrackIsMadeAndItsFrequencyTypedInThePane)
{
    auto folder = juce::File::createTempFile ("lfopanel");
    auto editFile = writeLFOProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readLFOs (editFile), "0:") << "control: no LFO at first";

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
    auto move = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) });
    };

    // Places in the 1200 x 800 window: the item panel's LFO button, the Bass row's LFO strip
    // (above its plug-in blocks, where the one LFO's block then sits) and the pane's Frequency box.
    const juce::Point<int> lfoButton (1101, 48), lfoStrip (1112, 113),
                           syncBox (495, 666), syncTimeItem (535, 633), frequencyBox (497, 685);

    // The button's light body shows once the Edit is on screen.
    auto redAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 ? rgb[0].getIntValue() : -1;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return redAt (lfoButton + juce::Point<int> (-9, -6)) > 60; }, 30000))
        << run.readPixel (at (lfoButton + juce::Point<int> (-9, -6)));
    run.takeScreenshot ("lfo-1-opened");

    // The drag, in steps so that the drag-and-drop container follows it. The save is asked
    // again while the file does not show the LFO: a loaded server may drop the key.
    move (lfoButton);
    run.xdotool ({ "mousedown", "1" });

    for (int step = 1; step <= 10; ++step)
    {
        move (lfoButton + (lfoStrip - lfoButton) * step / 10);
        fervaline_test::pumpFor (50);
    }

    fervaline_test::pumpFor (200);
    run.xdotool ({ "mouseup", "1" });
    fervaline_test::pumpFor (500);

    juce::String saved;
    const auto made = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readLFOs (editFile); return saved != "0:"; }, 3000);
    }, 15000);
    run.takeScreenshot ("lfo-2-made");
    ASSERT_TRUE (made && saved.startsWith ("1:")) << saved;
    const auto rateAtFirst = saved.fromFirstOccurrenceOf (":", false, false);

    // The block's click shows the LFO panel. A new LFO follows the beat: Sync "Time" brings
    // the Frequency box, which takes the typed 2.
    move (lfoStrip);
    run.xdotool ({ "click", "1" });
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("lfo-3-panel");
    move (syncBox);
    run.xdotool ({ "click", "1" });
    fervaline_test::pumpFor (800);
    move (syncTimeItem);
    run.xdotool ({ "click", "1" });
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("lfo-4-time");
    move (frequencyBox);
    run.xdotool ({ "click", "--repeat", "2", "1" });
    fervaline_test::pumpFor (500);
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "2" });
    run.xdotool ({ "key", "Return" });
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("lfo-5-typed");
    move (lfoButton);

    const auto isSaved = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readLFOs (editFile); return saved == "1:2.0"; }, 3000);
    }, 15000);
    EXPECT_TRUE (isSaved) << saved;

    // Ctrl+Z takes the rate back, the LFO stays.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readLFOs (editFile) == "1:" + rateAtFirst; }, 10000)) << readLFOs (editFile);

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
