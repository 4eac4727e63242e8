#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "support/fervaline_HttpFixtureServer.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    /** Starts the program on a display of its own; the window's place once its Projects tab shows,
        or an empty rectangle (with the test failed) when it did not. The tabs start right of the
        first-run panel (225 pixels) under the 30-pixel strip; the tab area's first row is the
        Projects tab's project tree. */
    juce::Rectangle<int> startAndShowTheProjectsTab (fervaline_test::EndToEndRunner& run)
    {
        if (auto started = run.start(); started.failed())
        {
            ADD_FAILURE() << started.getErrorMessage();
            return {};
        }

        // The places below are measured in a window of 1200 x 800. The program can still give
        // its window its own first size after the test's, and then lays out for a size the X
        // window no longer has: the size is set again (by way of another) until the Projects tab
        // shows and the first-run panel has slid the tabs into place ("New Project..." stands
        // where it stays).
        juce::String pixel;
        auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1200, 800, [&] (juce::Rectangle<int> w)
        {
            pixel = run.readPixel (w.getPosition() + juce::Point<int> (400, 30 + 4 + 10));
            auto button = run.readPixel (w.getPosition() + juce::Point<int> (277, 646));
            return pixel == projectsRow && button.isNotEmpty() && button != projectsRow;
        });

        if (window.isEmpty())
        {
            run.takeScreenshot ("projects-tab-did-not-show");
            ADD_FAILURE() << "the Projects tab did not show in a window of 1200 x 800: " << pixel << " " << run.getProgramOutput();
            return {};
        }

        return window;
    }

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }

    // The first row of the demo-song dialog's list, in the dialog.
    const juce::Point<int> firstSongRow { 40, 22 };

    fervaline_test::EndToEndRunner::Options ownDisplay()
    {
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        return options;
    }
}

//==============================================================================
TEST (MainWindowEndToEnd, TheWindowOpensOnTheProjectsTabAndTheSettingsTabIsAClickAway)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    // The first row of the tab area: the Projects tab's project tree (not selected) at first,
    // the Settings tab's page list with its selected first page after the click.
    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    juce::String pixel;
    run.takeScreenshot ("projects-tab");

    // The Settings button follows the Projects button in the strip.
    auto settingsButton = window.getPosition() + juce::Point<int> (150, 15);
    auto clickSettings = [&] { return run.xdotool ({ "mousemove", juce::String (settingsButton.x), juce::String (settingsButton.y), "click", "1" }); };
    ASSERT_TRUE (clickSettings());

    // A loaded server can drop a click on a window that was moved a moment ago: a click that
    // changed nothing after two seconds is given again (a second click on the tab changes nothing).
    auto lastClick = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        pixel = run.readPixel (rowPoint);

        if (pixel != projectsRow && pixel.isNotEmpty())
            return true;

        if (juce::Time::getMillisecondCounter() - lastClick > 2000)
        {
            clickSettings();
            lastClick = juce::Time::getMillisecondCounter();
        }

        return false;
    }, 20000)) << "the Settings tab did not come forward: " << pixel;
    run.takeScreenshot ("settings-tab");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    EXPECT_TRUE (run.readLog().contains ("Finished shutdown"));
}

// The main road of the help: the mouse rests on a menu button; the strip names it, the pop-up
// help's bubble follows after its delay, and a click elsewhere removes the bubble.
TEST (MainWindowEndToEnd, TheControlUnderTheMouseIsNamedInTheStripAndExplainedInABubble)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    auto moveTo = [&] (juce::Point<int> p) { return run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }); };

    // The strip right of the tabs, and the area above the menu panel where the bubble appears.
    // "New Project..." is the first button of the menu panel, bottom left of the tab area.
    auto strip = window.withHeight (30).withTrimmedLeft (window.getWidth() / 2);
    auto newProjectButton = window.getPosition() + juce::Point<int> (277, 646);
    auto bubbleArea = juce::Rectangle<int> (newProjectButton.x - 60, window.getY() + 40, 500, newProjectButton.y - 20 - window.getY() - 40);
    auto emptyPlace = window.getPosition() + juce::Point<int> (800, 300);

    // The first-run panel slides the tabs into place after the window shows: the captures wait
    // for the button to stand where it stays (its face, not the panel's background, there).
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (newProjectButton); return p.isNotEmpty() && p != projectsRow; }, 20000));

    // Over a place without a tooltip the strip shows nothing (the pointer starts over the window's
    // middle, which has none either).
    ASSERT_TRUE (moveTo (emptyPlace));
    auto plainStrip = run.readPixels (strip);
    auto plainArea = run.readPixels (bubbleArea);
    ASSERT_GT (plainStrip.size(), 1000);

    // The program learns what is under a resting pointer only when it moves (a layout that
    // changes under it goes unnoticed), so each look moves it by a pixel.
    int nudge = 0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     moveTo (newProjectButton + juce::Point<int> (nudge++ % 2, 0));
                     return countDifferences (run.readPixels (strip), plainStrip) > 50;
                 }, 20000))
        << "the strip does not name the button";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (bubbleArea), plainArea) > 500; }, 20000))
        << "no bubble";
    run.takeScreenshot ("popup-help");

    auto click = emptyPlace;
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (click.x), juce::String (click.y), "click", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (bubbleArea), plainArea) == 0; }, 20000))
        << "the bubble stays after a click";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

// The main road of a new project: "New Project...", a name and a folder typed into the dialog,
// "Create Project"; the project is made there and the dialog goes.
TEST (MainWindowEndToEnd, NewProjectAsksForANameAndMakesTheProject)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    auto folder = run.getAppDataFolder().getChildFile ("new-projects");
    ASSERT_TRUE (folder.createDirectory());

    auto newProjectButton = window.getPosition() + juce::Point<int> (277, 646);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (newProjectButton); return p.isNotEmpty() && p != projectsRow; }, 20000));
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (newProjectButton.x), juce::String (newProjectButton.y), "click", "1" }));

    // Found by its title alone (the runner's search by the program's id as well would take
    // any of the program's windows); the display is the test's own.
    juce::String dialogId;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     juce::String found;
                     run.xdotool ({ "search", "--onlyvisible", "--name", "^New Project$" }, &found);
                     dialogId = found.trim();
                     return dialogId.isNotEmpty();
                 }, 20000)) << run.getProgramOutput();
    EXPECT_EQ (juce::StringArray::fromLines (dialogId).size(), 1) << dialogId;
    dialogId = juce::StringArray::fromLines (dialogId)[0];
    juce::Rectangle<int> dialog;
    // The window shows before the program centres it on the main window: wait for its place.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     dialog = run.getWindowGeometry (dialogId);
                     return ! dialog.isEmpty() && dialog.getCentre().getDistanceFrom (window.getCentre()) < 4;
                 }, 20000)) << dialog.toString();

    // The rows sit 6 px in and 4 down, 24 px each, on 8 columns of 50 px; their text boxes
    // start after a label of 2 columns. The buttons are the bottom 30 px, "Create Project" the right half.
    auto rowPoint = [&] (int row) { return dialog.getPosition() + juce::Point<int> (6 + 150, 4 + 24 * row + 12); };
    auto clickAt = [&] (juce::Point<int> p) { return run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" }); };

    // A field takes the keys once the program has seen the click that focuses it: each try
    // clicks, replaces the field's text and looks whether the row changed.
    auto typeIntoRow = [&] (int row, const juce::String& text)
    {
        auto area = juce::Rectangle<int> (rowPoint (row).x - 40, rowPoint (row).y - 8, 200, 16);
        auto before = run.readPixels (area);

        return fervaline_test::pumpUntil ([&]
        {
            clickAt (rowPoint (row));
            run.xdotool ({ "key", "ctrl+a" });
            run.xdotool ({ "type", "--delay", "10", text });
            run.xdotool ({ "key", "Return" });
            return countDifferences (run.readPixels (area), before) > 20;
        }, 20000);
    };

    EXPECT_TRUE (typeIntoRow (0, "Night Song"));
    EXPECT_TRUE (typeIntoRow (1, folder.getFullPathName()));
    run.takeScreenshot ("new-project-dialog");

    ASSERT_TRUE (clickAt (dialog.getBottomRight() - juce::Point<int> (dialog.getWidth() / 4, 15)));

    juce::Array<juce::File> made;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { made = folder.findChildFiles (juce::File::findFiles, true, "*.fervaline"); return made.size() == 1; }, 20000))
        << run.getProgramOutput();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.getWindowGeometry (dialogId).isEmpty(); }, 20000)) << "the dialog stays";
    run.takeScreenshot ("new-project-listed");

    if (! made.isEmpty())
    {
        EXPECT_TRUE (made[0].getParentDirectory().getFileName().startsWith ("Night Song")) << made[0].getFullPathName();
    }

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

// "Get Demo Songs..." on the Projects tab opens its dialog; with no server set the list says
// there are none, and "Cancel" closes it.
TEST (MainWindowEndToEnd, GetDemoSongsOpensItsDialogWhichCancelCloses)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    // The menu grid's fourth row, under "New Project...".
    const auto demoSongsButton = window.getPosition() + juce::Point<int> (277, 701);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (demoSongsButton); return p.isNotEmpty() && p != projectsRow; }, 20000));

    juce::String dialogId;
    auto findDialog = [&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Get Demo Songs$" }, &found);
        dialogId = juce::StringArray::fromLines (found.trim())[0];
        return dialogId.isNotEmpty();
    };

    // A click a loaded server drops is given again.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     run.xdotool ({ "mousemove", juce::String (demoSongsButton.x), juce::String (demoSongsButton.y), "click", "1" });
                     return fervaline_test::pumpUntil (findDialog, 3000);
                 }, 20000)) << run.getProgramOutput();

    juce::Rectangle<int> dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     dialog = run.getWindowGeometry (dialogId);
                     return ! dialog.isEmpty() && dialog.getCentre().getDistanceFrom (window.getCentre()) < 4;
                 }, 20000)) << dialog.toString();
    run.takeScreenshot ("demo-songs-dialog");

    // "Cancel" is the left half of the bottom 30 px; a dropped click is given again.
    auto cancel = dialog.getBottomLeft() + juce::Point<int> (dialog.getWidth() / 4, -15);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     run.xdotool ({ "mousemove", juce::String (cancel.x), juce::String (cancel.y), "click", "1" });
                     return fervaline_test::pumpUntil ([&] { return ! findDialog(); }, 3000);
                 }, 20000)) << "the dialog stays";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

// A demo song from the server: ticked in the "Get Demo Songs" dialog and downloaded, its project
// is unpacked into the dialog's folder and listed among the active projects.
TEST (MainWindowEndToEnd, ATickedDemoSongIsDownloadedAndItsProjectListed)
{
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start()) << "no test web server";

    // The song: an archive of a small project, served from the temporary folder.
    auto work = juce::File::createTempFile ("e2e-demosong");
    auto made = work.getChildFile ("made");
    ASSERT_TRUE (made.createDirectory());
    auto projectFile = made.getChildFile ("E2E Song.fervaline");

    {
        fervaline_engine::Project::Ptr p = new fervaline_engine::Project (projectFile);
        p->createNewProjectId();
        p->setProjectProperty ("name", "E2E Song");
        ASSERT_TRUE (p->save());
    }

    auto archive = work.getChildFile ("song" + juce::String (fervaline_engine::ArchiveFile::fileExtension));

    {
        fervaline_engine::ArchiveFile a (archive);
        ASSERT_TRUE (a.addFile (projectFile, made, fervaline_engine::ArchiveFile::stored));
    }

    juce::XmlElement song ("DEMOSONG");
    song.setAttribute ("id", "e2e-song");
    song.setAttribute ("title", "E2E Song");
    song.setAttribute ("size", (int) archive.getSize());
    song.setAttribute ("url", server.getBaseAddress() + "/file?path=" + juce::URL::addEscapeChars (archive.getFullPathName(), true));
    auto post = server.url ("/set-demo-songs").withPOSTData ("<DEMOSONGS>" + song.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()) + "</DEMOSONGS>");
    ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);

    fervaline_test::EndToEndRunner run (ownDisplay());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "appRequestsHost", server.getBaseAddress()));
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    const auto demoSongsButton = window.getPosition() + juce::Point<int> (277, 701);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (demoSongsButton); return p.isNotEmpty() && p != projectsRow; }, 20000));

    juce::String dialogId;
    auto findDialog = [&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Get Demo Songs$" }, &found);
        dialogId = juce::StringArray::fromLines (found.trim())[0];
        return dialogId.isNotEmpty();
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     run.xdotool ({ "mousemove", juce::String (demoSongsButton.x), juce::String (demoSongsButton.y), "click", "1" });
                     return fervaline_test::pumpUntil (findDialog, 3000);
                 }, 20000)) << run.getProgramOutput();

    juce::Rectangle<int> dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     dialog = run.getWindowGeometry (dialogId);
                     return ! dialog.isEmpty() && dialog.getCentre().getDistanceFrom (window.getCentre()) < 4;
                 }, 20000)) << dialog.toString();
    juce::Thread::sleep (2000);
    run.takeScreenshot ("demo-song-listed");

    // The song's row, then "Download", the right half of the bottom 30 px.
    ASSERT_TRUE (run.clickAt (dialog.getPosition() + firstSongRow));
    run.takeScreenshot ("demo-song-ticked");
    const auto download = dialog.getBottomRight() + juce::Point<int> (-dialog.getWidth() / 4, -15);
    ASSERT_TRUE (run.clickAt (download));

    // The project arrives in the dialog's folder (in the program's home, under its app data); the
    // headless download test checks that it is listed among the active projects.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     return ! run.getAppDataFolder().findChildFiles (juce::File::findFiles, true, "E2E Song.fervaline").isEmpty();
                 }, 30000)) << "the song's project was not unpacked";
    run.takeScreenshot ("demo-song-downloaded");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    work.deleteRecursively();
}

// The strip's job gauge: a click lists the background jobs in a call-out under it ("No current
// tasks!" while none runs), and a click elsewhere closes it.
TEST (MainWindowEndToEnd, AClickOnTheJobGaugeListsTheJobsInACallOut)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    // The strip's right end holds, from the right, 30-pixel squares for the full-screen button,
    // the retrospective button, the processor gauge and the job gauge.
    const auto gauge = window.getPosition() + juce::Point<int> (window.getWidth() - 105, 15);
    const auto listArea = juce::Rectangle<int> (gauge.x - 150, gauge.y + 30, 300, 280);
    const auto before = run.readPixels (listArea);
    ASSERT_GT (before.size(), 1000);

    auto countWhite = [] (const juce::StringArray& pixels)
    {
        int n = 0;

        for (auto& p : pixels)
            n += p == "(255,255,255)" ? 1 : 0;

        return n;
    };

    EXPECT_EQ (countWhite (before), 0) << "control: no white text there before the click";

    // A click a loaded server drops is given again until the call-out shows its white text.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     run.clickAt (gauge);
                     return fervaline_test::pumpUntil ([&] { return countWhite (run.readPixels (listArea)) > 20; }, 3000);
                 }, 20000))
        << "no list of jobs";
    run.takeScreenshot ("job-list");

    run.clickAt (window.getPosition() + juce::Point<int> (400, 500));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countWhite (run.readPixels (listArea)) == 0; }, 20000))
        << "the list stays after a click elsewhere";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
