#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Faders" whose one Edit has the track "Bass" with a volume plug-in at 0 dB and
        the track "Keys"; the Edit's file. */
    juce::File writeFaderProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Faders.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\">"
                                        "<FILTER type=\"volume\" volume=\"0.7408182\"/></TRACK>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"60\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Faders.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Faders");

        if (project->createNewItem (editFile, "edit", "Faders", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The volume position of each track's volume plug-in in a saved Edit, as an independent
        reader sees them: "name=position" with four decimals. */
    juce::String readFaders (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(';'.join(t.get('name', '') + '=' + '%.4f' % float(f.get('volume', 'nan'))\n"
                                                 "    for t in r.iter('TRACK') for f in t.findall('FILTER') if f.get('type') == 'volume'))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The main road of the plug-in panels: a click on a track's volume block shows the volume
// panel in the Edit tab's pane; -6 typed into "Volume" sets the fader, and Ctrl+S saves it at
// the fader law's position e^(-0.6).
TEST (PluginPanelEndToEnd, AVolumeBlockSelectedInATrackIsSetFromThePaneAndSaved)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("faders");
    auto editFile = writeFaderProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readFaders (editFile), "Bass=0.7408") << "control: the reader sees 0 dB first";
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

    // Places in the 1200 x 800 window: Bass's volume block in the track's plug-in area, and in
    // the pane below the Volume row's box and the "Reset Volume to 0 dB" button, which only the
    // volume panel shows (the pane is empty until something is selected). A click on the Volume
    // bar opens its text box.
    const juce::Point<int> volumeBlock (1090, 122), volumeBox (554, 643), resetButton (790, 643);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (resetButton)).isNotEmpty(); }, 30000));
    run.takeScreenshot ("plugin-panel-1-opened");

    // A loaded server may drop a click: it is given again until the pane shows the panel.
    const auto empty = run.readPixel (at (resetButton));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        click (volumeBlock);
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (resetButton)) != empty; }, 3000);
    }, 30000);
    run.takeScreenshot ("plugin-panel-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the volume panel";

    click (volumeBox);
    fervaline_test::pumpFor (300);
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (run.xdotool ({ "key", "--delay", "50", "minus", "6" }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    fervaline_test::pumpFor (300);
    run.takeScreenshot ("plugin-panel-3-typed");

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    const auto expected = "Bass=" + juce::String (std::exp (-0.6), 4);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readFaders (editFile) == expected; }, 10000))
        << readFaders (editFile) << " (expected " << expected << ")";

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
