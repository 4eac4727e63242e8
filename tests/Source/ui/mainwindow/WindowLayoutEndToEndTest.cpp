#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    const juce::String containerBackground ("(38,44,61)");

    /** An example project of one Edit (one track of clips), which the program lists at its
        first start (the "findExamples" setting); the Edit's item id, or an invalid one. */
    fervaline_engine::ProjectItemID writeExampleProject (const juce::File& appData)
    {
        auto folder = appData.getChildFile ("Fervaline 4").getChildFile ("examples").getChildFile ("Demo");
        folder.createDirectory();
        juce::String text ("<EDIT><TRACK name=\"Drums\" mediaId=\"1234/a\">");

        for (int c = 0; c < 4; ++c)
            text << "<CLIP type=\"wave\" name=\"Clip " << (c + 1) << "\" start=\"" << (c * 4.0) << "\" length=\"3\""
                 << " mediaId=\"1234/" << juce::String::toHexString (100 + c) << "\"/>";

        auto editFile = folder.getChildFile ("Song.fervalineedit");
        editFile.replaceWithText (text + "</TRACK></EDIT>");

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Demo");
        // Stored by its path in the project folder: this process has no project manager, which
        // a new item needs to find the folder of its project.
        auto item = project->createItemWithID (editFile.getFileName(), "edit", "Song", {}, 1,
                                               fervaline_engine::ProjectItemID (0x1234, project->getProjectId()));
        return item != nullptr && project->save() ? item->getID() : fervaline_engine::ProjectItemID();
    }

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }

    /** One start of the program under openbox on a display of its own, over a shared app-data folder. */
    struct Start
    {
        explicit Start (const juce::File& appData)
        {
            fervaline_test::EndToEndRunner::Options options;
            options.ownDisplay = true;
            options.withWindowManager = true;
            options.appDataFolder = appData;
            run = std::make_unique<fervaline_test::EndToEndRunner> (options);
        }

        /** Started, its window found (and given the size, when one is named) with an Edit tab
            (the third, restored without being shown), brought forward and its Edit loaded. */
        bool startAndWaitForTheEdit (juce::Point<int> sizeToGive = {})
        {
            if (auto started = run->start(); started.failed())
            {
                ADD_FAILURE() << started.getErrorMessage();
                return false;
            }

            id = run->waitForWindow ("Fervaline");

            if ((window = run->waitForWindowGeometry (id)).isEmpty())
            {
                ADD_FAILURE() << "no window: " << run->getProgramOutput();
                return false;
            }

            if (! sizeToGive.isOrigin() && (window = run->setWindowSize (id, sizeToGive.x, sizeToGive.y)).isEmpty())
            {
                ADD_FAILURE() << "the window did not take the size";
                return false;
            }


            // The Edit tab's button follows the Projects and Settings buttons; once its Edit has
            // loaded, the transport panel holds the play button at the bottom right. The tab is
            // clicked again until that shows (a click on a tab already current changes nothing).
            auto loaded = [&] { auto p = run->readPixel (at (playButton)); return p.isNotEmpty() && p != containerBackground; };

            if (! fervaline_test::pumpUntil ([&] { click (editTabButton); return fervaline_test::pumpUntil (loaded, 3000); }, 40000))
            {
                run->takeScreenshot ("no-edit");
                ADD_FAILURE() << "no Edit tab, or its Edit did not load: " << run->readLog();
                return false;
            }

            return true;
        }

        juce::Point<int> at (juce::Point<int> p) const     { return window.getPosition() + p; }

        bool click (juce::Point<int> p)
        {
            auto q = at (p);
            return run->xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
        }

        /** True when the transport's time display changes within the time given. */
        bool timeMoves (int withinMs)
        {
            auto area = timeDisplay + window.getPosition();
            auto shown = run->readPixels (area);
            return fervaline_test::pumpUntil ([&] { return countDifferences (run->readPixels (area), shown) > 0; }, withinMs);
        }

        std::unique_ptr<fervaline_test::EndToEndRunner> run;
        juce::String id;
        juce::Rectangle<int> window;

        const juce::Point<int> editTabButton { 220, 15 }, playButton { 1101, 645 };
        const juce::Rectangle<int> timeDisplay { 1120, 620, 70, 12 };
    };
}

//==============================================================================
// The main road of the windows: an Edit plays, minimising its window stops it, the window comes
// back, the user closes it, and the next start shows the same window with the same tabs.
TEST (WindowLayoutEndToEnd, AMinimisedWindowStopsPlayingAndTheNextStartShowsTheSameTabsOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    auto appData = juce::File::createTempFile ({});
    ASSERT_TRUE (appData.createDirectory());
    auto editID = writeExampleProject (appData);
    ASSERT_TRUE (editID.isValid()) << "the project could not be written";

    // The layout a user left: one window with the Projects, Settings and Edit tabs. The user
    // makes it 1200 x 800 (the size the places below are measured in); the next start must
    // come back at that size.
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/><SETTINGS/>"
                                                       "<EDIT id=\"" + editID.toString() + "\"/></WINDOW></WINDOWS>"));

    {
        Start first (appData);
        ASSERT_TRUE (first.startAndWaitForTheEdit ({ 1200, 800 })) << first.run->getProgramOutput();

        ASSERT_TRUE (first.click (first.playButton));
        ASSERT_TRUE (first.timeMoves (20000)) << "the Edit does not play" << first.run->takeScreenshot ("layout-1-not-playing").getFullPathName()
                                              << "\n" << first.run->readLog();
        first.run->takeScreenshot ("layout-1-playing");

        ASSERT_TRUE (first.run->xdotool ({ "windowminimize", "--sync", first.id }));

        // Fixed: the window notices its minimisation on its own 250 ms check (X11 may send it no
        // event), and a minimised window shows nothing to wait for; restored sooner, a user's
        // window would not have stopped either.
        fervaline_test::pumpFor (1500);
        ASSERT_TRUE (first.run->xdotool ({ "windowactivate", "--sync", first.id }));
        first.window = first.run->waitForWindowGeometry (first.id);
        ASSERT_FALSE (first.window.isEmpty());
        fervaline_test::pumpFor (300);      // the window draws itself again after the restore
        first.run->takeScreenshot ("layout-2-restored");

        // Control above: it moved while playing. Now two looks a second apart are the same.
        EXPECT_FALSE (first.timeMoves (1000)) << "still playing after the window was minimised";

        // The close button's way: openbox closes the active window on Alt+F4.
        ASSERT_TRUE (first.run->xdotool ({ "windowactivate", "--sync", first.id }));
        ASSERT_TRUE (first.run->xdotool ({ "key", "alt+F4" }));

        // The Edit is offered for saving when it has changed: Return takes the box's first
        // button ("Save").
        if (! fervaline_test::pumpUntil ([&] { return ! first.run->isRunning(); }, 5000))
        {
            first.run->takeScreenshot ("layout-2b-asked");
            first.run->xdotool ({ "key", "Return" });
        }

        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! first.run->isRunning(); }, 30000))
            << "the program did not end" << first.run->takeScreenshot ("layout-2c-not-ended").getFullPathName() << "\n" << first.run->readLog();

        auto log = first.run->readLog();
        EXPECT_TRUE (log.contains ("Saving..") && log.indexOf ("Closing controllers..") > log.indexOf ("Saving..")
                       && log.indexOf ("Closing devices..") > log.indexOf ("Closing controllers..")) << log;
    }

    {
        Start second (appData);
        ASSERT_TRUE (second.startAndWaitForTheEdit()) << "the Edit tab did not come back: " << second.run->getProgramOutput();
        second.run->takeScreenshot ("layout-3-next-start");

        EXPECT_EQ (second.window.getWidth(), 1200) << "not the size it was closed at";
        EXPECT_EQ (second.window.getHeight(), 800);
        EXPECT_EQ (second.run->quit(), 0);
    }

    appData.deleteRecursively();
}
