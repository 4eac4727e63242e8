#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "support/fervaline_HttpFixtureServer.h"

#include <fervaline_engine/project/fervaline_Project.h>

using fervaline_engine::ProjectItem;

namespace
{
    juce::StringArray readServiceLog (const fervaline_test::HttpFixtureServer& server)
    {
        return juce::StringArray::fromLines (server.url ("/log").readEntireTextStream());
    }

    bool logHasLineStarting (const juce::StringArray& log, const juce::String& start)
    {
        for (auto& line : log)
            if (line.startsWith (start))
                return true;

        return false;
    }

    /** The example project with an exported mix beside its Edit (category 3: the Exported list). */
    bool addExportedMix (const juce::File& editFile)
    {
        auto folder = editFile.getParentDirectory();
        auto mix = folder.getChildFile ("mix.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", mix.getFullPathName(),
                                        "synth", "2", "sine", "440", "vol", "0.3" }))
            return false;

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));
        return project->loadAllProjectItems()
                && project->createNewItem (mix, "wave", "mix", {}, 3, false) != nullptr
                && project->save();
    }

    int runSoxi (const juce::File& file)
    {
        juce::ChildProcess soxi;

        if (! soxi.start (juce::StringArray { "soxi", "-s", file.getFullPathName() }))
            return -1;

        const auto out = soxi.readAllProcessOutput();
        return soxi.getExitCode() == 0 ? out.trim().getIntValue() : -1;
    }
}

//==============================================================================
// Master on an exported row, against a local stand-in for the service: the window asks for a
// ticket, the upload address and the mastering, PUTs the file and shows the service's page; its
// link to the mastered file is downloaded beside the source and becomes an exported item that
// sox reads.
TEST (MasteringEndToEnd, MasterOnAnExportedRowEndsWithTheMasteredFileExported)
{
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start ("mastering_fake_server.py")) << "no fake mastering service";

    // A home of its own: a source folder it cannot write to would send the file to its desktop.
    const auto home = juce::File::createTempFile ("masteringhome");
    const struct RemovedAtEnd { juce::File f; ~RemovedAtEnd() { f.deleteRecursively(); } } removeHome { home };
    ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory().wasOk());

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.withWindowManager = true;
    options.environment.set ("HOME", home.getFullPathName());
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "masteringApiHost", server.getBaseAddress()));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "masteringWidgetHost", server.getBaseAddress()));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addExportedMix);
    ASSERT_FALSE (window.isEmpty());
    const auto folder = editFile.getParentDirectory();
    const auto mastered = folder.getChildFile ("mix (mastered).wav");
    auto at = [&] (int x, int y) { return window.getPosition() + juce::Point<int> (x, y); };
    auto serviceLogged = [&] (const juce::String& start, int timeoutMs)
    {
        return fervaline_test::pumpUntil ([&] { return logHasLineStarting (readServiceLog (server), start); }, timeoutMs);
    };

    // The project's items: the exported mix is the first row of the Exported list, its Master
    // button at the row's right. A row takes the click on its button once it is selected.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.clickAt (at (280, 52));
        run.xdotool ({ "key", "Right" });
        run.clickAt (at (300, 72));
        return fervaline_test::hasBrightPixel (run.readPixels ({ at (1005, 108).x, at (1005, 108).y, 30, 12 }));
    }, 30000)) << "the exported row did not show";

    run.clickAt (at (1012, 114));
    fervaline_test::pumpFor (500);
    ASSERT_TRUE (run.clickUntilMenuOpens ([&] { run.clickAt (at (1160, 113)); })) << "the Master menu did not open";
    run.takeScreenshot ("mastering-menu");
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });

    const auto masteringWindow = run.waitForWindow ("Master Online");
    ASSERT_TRUE (masteringWindow.isNotEmpty()) << run.describeProgramWindows() << run.readLog();

    // The steps, in their order, then the service's page for the ticket.
    ASSERT_TRUE (serviceLogged ("GET /widgets/daw/T123", 60000)) << readServiceLog (server).joinIntoString ("\n") << run.readLog();
    juce::StringArray steps;    // the root page, loaded first, may come before or after the ticket

    for (auto& line : readServiceLog (server))
        if (line != "GET /widgets/daw/")
            steps.add (line.upToFirstOccurrenceOf ("?", false, false));

    EXPECT_EQ (juce::StringArray ({ "GET /api/ticket", "GET /api/upload", "PUT /put/T123", "GET /api/master", "GET /widgets/daw/T123" }), steps)
        << steps.joinIntoString ("\n");
    EXPECT_TRUE (readServiceLog (server).contains ("GET /widgets/daw/"));
    fervaline_test::pumpFor (1500);
    run.takeScreenshot ("mastering-widget-page");

    // The page's link, 40-pixel text at its top left: given again until the save dialog comes
    // (a click may land while the page is still loading).
    const auto place = run.waitForWindowGeometry (masteringWindow);
    ASSERT_FALSE (place.isEmpty());
    juce::String saveDialog;

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        for (auto y : { 30, 50 })
        {
            run.clickAt (place.getPosition() + juce::Point<int> (120, y));
            saveDialog = run.waitForWindow ("Please select the file you want to save", 3000);

            if (saveDialog.isNotEmpty())
                return true;
        }

        return false;
    }, 40000)) << run.describeProgramWindows();

    run.takeScreenshot ("mastering-save-dialog");
    EXPECT_FALSE (logHasLineStarting (readServiceLog (server), "GET /T123/mastered/")) << "the link is not loaded by the page";

    // The suggested name, saved as it stands; then the message that says where the file went.
    ASSERT_TRUE (run.xdotool ({ "windowactivate", "--sync", saveDialog }));
    ASSERT_TRUE (run.xdotool ({ "key", "Return" }));
    const auto complete = run.waitForWindow ("Download Complete", 30000);
    ASSERT_TRUE (complete.isNotEmpty()) << run.describeProgramWindows() << run.readLog();
    run.takeScreenshot ("mastering-download-complete");
    EXPECT_TRUE (logHasLineStarting (readServiceLog (server), "GET /T123/mastered/out.wav"));
    EXPECT_TRUE (run.waitForWindow ("Master Online", 200).isEmpty()) << "the mastering window closed";

    ASSERT_TRUE (run.xdotool ({ "windowactivate", "--sync", complete }));
    ASSERT_TRUE (run.xdotool ({ "key", "Escape" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Download Complete", 200).isEmpty(); }, 10000));
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("mastering-done");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    EXPECT_FALSE (run.readLog().contains ("Web page not shown")) << run.readLog();

    // The mastered file is a sound file, and an exported item of the project.
    ASSERT_TRUE (mastered.existsAsFile()) << folder.findChildFiles (juce::File::findFiles, false).size();
    EXPECT_EQ (4410, runSoxi (mastered));

    fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));
    ASSERT_TRUE (project->loadAllProjectItems());
    ProjectItem::Ptr item;

    for (int i = 0; i < project->getNumItems(); ++i)
        if (auto candidate = project->getProjectItemAt (i); candidate != nullptr && candidate->getName() == "mix (mastered)")
            item = candidate;

    ASSERT_NE (item, nullptr);
    EXPECT_EQ (3, item->getCategory());
    EXPECT_EQ ("wave", item->getType());

}
