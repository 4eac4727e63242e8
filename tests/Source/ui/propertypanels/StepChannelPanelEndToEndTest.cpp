#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose one Edit has a tall track "Beats" with the step clip "Drums" (0-8 s at
        120 bpm) of two channels, Kick (36) and Snare (38). The Edit's file. */
    juce::File writeStepChannelProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Channels.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Beats\" mediaId=\"1234/1\" height=\"170\">"
                                        "<CLIP type=\"sequencer\" name=\"Drums\" start=\"0\" length=\"8\" mediaId=\"1234/11\" sequence=\"0,0\">"
                                        "<CHANNELS><CHANNEL note=\"36\" name=\"Kick\"/><CHANNEL note=\"38\" velocity=\"96\" name=\"Snare\"/></CHANNELS>"
                                        "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"101\"/>"
                                        "<CHANNEL pattern=\"10000\"/></PATTERN></PATTERNS></CLIP>"
                                        "</TRACK><VIEWSTATE viewleft=\"-0.5\" viewright=\"10\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Channels.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Channels");

        if (project->createNewItem (editFile, "edit", "Channels", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** "note/velocity" of each saved channel of "Drums", as an independent reader sees them. */
    juce::String readChannels (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "c = [c for c in E.parse(sys.argv[1]).getroot().iter('CLIP') if c.get('name') == 'Drums'][0]\n"
                                                 "print(' '.join('%s/%s' % (h.get('note', '60'), h.get('velocity', '96')) for h in c.find('CHANNELS')))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The step channel panel's road: the step strip's channel selector selects the second channel,
// "d4" typed into Note and 100 into Velocity change it, Ctrl+S saves them and Ctrl+Z takes
// each back.
TEST (StepChannelPanelEndToEnd, AChannelIsEditedFromThePane)
{
    auto folder = juce::File::createTempFile ("channelpanel");
    auto editFile = writeStepChannelProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readChannels (editFile), "36/96 38/96") << "control: as written";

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

    auto move = [&] (juce::Point<int> p)
    {
        auto q = window.getPosition() + p;
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) });
    };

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

    auto saveShows = [&] (const juce::String& expected)
    {
        return fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "key", "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { return readChannels (editFile) == expected; }, 4000);
        }, 30000);
    };

    // Places in the 1200 x 800 window: a cell of the strip (hovering it shows the channel
    // selector), the selector's second channel, and in the pane the channel rows' Note and
    // Velocity boxes and their red "Delete Channel" button.
    const juce::Point<int> stripCell (600, 180), snareButton (512, 212), noteRow (490, 646), velocityRow (543, 665),
                           deleteChannel (927, 646);
    const auto channelRowsShown = [&] { return isRedAt (deleteChannel); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (window.getPosition() + deleteChannel).isNotEmpty(); }, 30000));
    EXPECT_FALSE (channelRowsShown()) << "control: nothing selected yet";

    // The selector shows while the mouse is over the strip: a loaded server may drop a move.
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        move (stripCell);
        fervaline_test::pumpFor (500);
        move (snareButton);
        fervaline_test::pumpFor (300);
        click (snareButton);
        return fervaline_test::pumpUntil (channelRowsShown, 3000);
    }, 30000);
    run.takeScreenshot ("channel-panel-1-selected");
    ASSERT_TRUE (selected) << "the pane does not show the channel's rows";

    typeInto (noteRow, "d4");
    typeInto (velocityRow, "100");
    run.takeScreenshot ("channel-panel-2-edited");
    EXPECT_TRUE (saveShows ("36/96 62/100")) << readChannels (editFile);

    // Ctrl+Z per change, with the mouse over the lane so that the pane's boxes keep no focus.
    move (stripCell);
    click ({ 700, 450 });
    fervaline_test::pumpFor (400);
    run.xdotool ({ "key", "ctrl+z" });
    fervaline_test::pumpFor (600);
    EXPECT_TRUE (saveShows ("36/96 62/96")) << readChannels (editFile);
    run.xdotool ({ "key", "ctrl+z" });
    fervaline_test::pumpFor (600);
    EXPECT_TRUE (saveShows ("36/96 38/96")) << readChannels (editFile);
    run.takeScreenshot ("channel-panel-3-undone");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
