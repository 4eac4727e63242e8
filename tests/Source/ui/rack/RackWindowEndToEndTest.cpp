#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose Edit has "Keys" playing the rack "Strings Rack"; the Edit's file. */
    juce::File writeStringsRackProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Racks.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"120\">"
                                        "<FILTER type=\"rack\" rackType=\"1a2b\" id=\"1234/6\" leftTo=\"1\" rightTo=\"2\"/></TRACK>"
                                        "<RACKFILTERS><RACKFILTER id=\"1a2b\" name=\"Strings Rack\"/></RACKFILTERS></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Racks.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Racks");

        if (project->createNewItem (editFile, "edit", "Racks", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }
}

//==============================================================================
// The rack window in the real program: a double click on the rack block of "Keys" opens
// "Plugin Rack: Strings Rack" with the track's box in its side panels; typing a new name into
// the rack's "Name" row in the window's own property panel renames the window.
TEST (RackWindowEndToEnd, ADoubleClickOpensTheRackWindowAndARenameRetitlesIt)
{
    auto folder = juce::File::createTempFile ("rackwindow");
    auto editFile = writeStringsRackProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk()) << run.getProgramOutput();

    const auto mainWindow = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << run.getProgramOutput();
    juce::Rectangle<int> window;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (mainWindow); return ! window.isEmpty(); }, 20000));
    window = run.setWindowSize (mainWindow, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    // The LFO button's light body shows once the Edit is on screen.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (window.getPosition() + juce::Point<int> (1092, 42)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > 60;
    }, 30000)) << run.getProgramOutput();

    auto shot = [&] (const juce::String& name) { return " (screenshot " + run.takeScreenshot ("rackwindow-" + name).getFullPathName() + ")"; };
    const auto rackBlock = window.getPosition() + juce::Point<int> (1086, 150);

    EXPECT_TRUE (run.waitForWindow ("Plugin Rack", 500).isEmpty()) << "control: no rack window before the double click";
    juce::String rackWindow;
    fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "mousemove", juce::String (rackBlock.x), juce::String (rackBlock.y), "click", "--repeat", "2", "1" });
        rackWindow = run.waitForWindow ("Plugin Rack: Strings Rack", 15000);
        return rackWindow.isNotEmpty();
    }, 45000);
    ASSERT_TRUE (rackWindow.isNotEmpty()) << "no rack window" << shot ("no-window") << run.describeProgramWindows();

    const auto area = run.waitForWindowGeometry (rackWindow);
    ASSERT_FALSE (area.isEmpty());
    run.takeScreenshot ("rackwindow-1-open");

    // The "Name" row: the first row of the property panel at the bottom (200 pixels high in a
    // window of 500), its text box right of a short label.
    const auto nameBox = area.getPosition() + juce::Point<int> (area.getWidth() / 4, area.getHeight() - 200 + 22 + 12);
    run.xdotool ({ "mousemove", juce::String (nameBox.x), juce::String (nameBox.y), "click", "--repeat", "2", "1" });
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "30", "Pads" });
    run.xdotool ({ "key", "Return" });

    const auto renamed = run.waitForWindow ("Plugin Rack: Pads", 20000);
    EXPECT_TRUE (renamed.isNotEmpty()) << "the title did not follow the rename" << shot ("not-renamed") << run.describeProgramWindows();
    run.takeScreenshot ("rackwindow-2-renamed");
    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
