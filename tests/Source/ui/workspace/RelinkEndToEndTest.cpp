#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

// A file of the example project moved into a sub-folder: "Find Lost Files..." of the project
// panel finds it in the project's folder, a click on the candidate plays it (heard at the JACK
// ports), and "Relink All Files" points the item at it, as the saved project file shows.
TEST (RelinkEndToEnd, AMovedFileIsFoundHeardOnJackWhenPickedAndRelinked)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own, which the program and the capture client find by
    // JACK_DEFAULT_SERVER: on the shared one another test's program is a "Fervaline" client too,
    // and the capture took its ports (heard its sound, or its silence).
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto appData = run.getAppDataFolder();
    auto editFile = fervaline_test::writeExampleProject (appData);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));

    // The item's file was at gone/loop.wav; it is in the project's "moved" folder now.
    auto projectFile = editFile.getParentDirectory().getChildFile ("Demo.fervaline");
    auto wasAt = appData.getChildFile ("gone/loop.wav");
    auto movedTo = editFile.getParentDirectory().getChildFile ("moved/loop.wav");
    wasAt.getParentDirectory().createDirectory();
    movedTo.getParentDirectory().createDirectory();
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", wasAt.getFullPathName(), "synth", "10", "sine", "440", "gain", "-6" }));

    {
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (projectFile);
        ASSERT_TRUE (project->loadAllProjectItems());
        ASSERT_NE (project->createNewItem (wasAt, "wave", "loop", {}, 5, false), nullptr);
        ASSERT_TRUE (project->save());
    }

    ASSERT_TRUE (wasAt.moveFileTo (movedTo));

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1560, 900, [&] (juce::Rectangle<int> w)
    {
        return fervaline_test::hasBrightPixel (run.readPixels (juce::Rectangle<int> (1462, 42, 86, 16) + w.getPosition()));
    });
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    auto area = [&] (juce::Rectangle<int> r) { return run.readPixels (r + window.getPosition()); };
    auto hasText = [&] (juce::Rectangle<int> r) { return fervaline_test::hasBrightPixel (area (r)); };
    const auto importButton = fervaline_test::getProjectPanelImportButton();

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        return fervaline_test::pumpUntil ([&] { return hasText (importButton); }, 2000);
    }, 30000)) << "no project panel";

    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "relink-capture", "--source", "Fervaline", "--seconds", "0.5", "--settle", "0", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // In the dialog over the 1560 x 900 window: the found file under the lost item's row, the
    // results' header line, and "Relink All Files".
    const juce::Rectangle<int> candidate (500, 572, 200, 10), resultsTitle (447, 564, 40, 10);
    const juce::Point<int> relinkAll (1053, 803);

    click (fervaline_test::getProjectPanelFindLostFilesButton());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return hasText (candidate); }, 30000)) << "the moved file was not found";
    run.takeScreenshot ("relink-2-found");

    // The control: nothing plays until the candidate is clicked (the preview plays it at once).
    auto silent = captureRms ("before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001);

    click (candidate.getCentre());
    double heard = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { heard = captureRms ("previewed"); return heard > 0.01; }, 20000))
        << "RMS " << heard << " after the click on the candidate";

    click (relinkAll);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! hasText (candidate); }, 10000)) << "the row stays lost";
    run.takeScreenshot ("relink-3-relinked");

    // Closed, and the program quit: the project file as it saved it points the item there.
    click ({ 1122, 91 });
    fervaline_test::pumpFor (500);
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    juce::String storedPath;
    fervaline_engine::Project::Ptr saved = new fervaline_engine::Project (projectFile);

    if (saved->loadAllProjectItems())
        for (int i = 0; i < saved->getNumItems(); ++i)
            if (auto item = saved->getProjectItemAt (i); item != nullptr && item->getName() == "loop")
                storedPath = item->getStoredFileName();

    EXPECT_EQ (storedPath, "moved/loop.wav");
}
