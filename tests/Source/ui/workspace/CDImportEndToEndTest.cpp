#include "support/fervaline_CdImage.h"
#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "../support/ToolkitJackClients.h"
#include "support/fervaline_JackTestServer.h"

#include <fervaline_engine/audio_files/fervaline_CdReader.h>
#include <fervaline_engine/project/fervaline_Project.h>

// A disc image listed as the CD drive, opened from the project panel's "Import Material" menu in
// the real program: a click in a track's bar is heard at the program's JACK ports, a Shift-drag
// marks a range of it, and "Start Recording" rips that range into the project as an item.
TEST (CDImportEndToEnd, ATrackOfADiscImageIsPreviewedOnJackAndRippedIntoTheProject)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // The dialog opens the first drive, which must be the image.
    if (! fervaline_engine::CdReader::getAvailableCDNames().isEmpty())
        GTEST_SKIP() << "the machine has CD drives of its own, which come first";

    // A server of the test's own (as the file-preview test explains): other programs come and go
    // as clients on the shared one.
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto appData = run.getAppDataFolder();
    auto editFile = fervaline_test::writeExampleProject (appData);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));

    // Ten seconds of tone on track 1, so that the preview still plays while it is captured.
    fervaline_test::CdImage image;
    ASSERT_TRUE (image.create (appData.getChildFile ("discs"), "disc", { 441000, 88200 }));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "cdImageFiles", image.cue.getFullPathName()));

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto client = fervaline_test::waitForToolkitJackClient();
    ASSERT_TRUE (client.isNotEmpty()) << "the program has no JACK client";

    auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1560, 900, [&] (juce::Rectangle<int> w)
    {
        return fervaline_test::hasBrightPixel (run.readPixels (juce::Rectangle<int> (1462, 42, 86, 16) + w.getPosition()));
    });
    ASSERT_FALSE (window.isEmpty());

    auto click = [&] (juce::Point<int> p)
    {
        auto q = window.getPosition() + p;
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    auto hasText = [&] (juce::Rectangle<int> r) { return fervaline_test::hasBrightPixel (run.readPixels (r + window.getPosition())); };

    juce::String captureOutput;
    auto captureRms = [&] (const juce::String& name)
    {
        auto out = appData.getChildFile (name + ".wav");
        int exitCode = -1;
        captureOutput = fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                                      "--name", "cd-capture", "--source", client, "--seconds", "0.5", "--settle", "0", "--out", out.getFullPathName() },
                                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    const auto importButton = fervaline_test::getProjectPanelImportButton();

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        return fervaline_test::pumpUntil ([&] { return hasText (importButton); }, 2000);
    }, 30000)) << "no project panel";

    // "Import Material", then its third item, "Import tracks from an audio CD...".
    const juce::String dialogTitle ("Import Tracks from an Audio CD");
    juce::Rectangle<int> dialog;
    auto dialogShown = [&]
    {
        auto id = run.findWindowTitled (dialogTitle);
        dialog = id.isEmpty() ? juce::Rectangle<int>() : run.getWindowGeometry (id);
        return ! dialog.isEmpty();
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (importButton.getCentre());
        fervaline_test::pumpFor (300);      // the menu opens on the message loop; a key before it is lost
        run.xdotool ({ "key", "Down", "Down", "Down", "Return" });
        return fervaline_test::pumpUntil (dialogShown, 3000);
    }, 20000)) << "no CD dialog";

    // Places in the dialog, from its corner: its grid of 26-pixel columns and 24-pixel rows
    // starts at (6, 4); the track list fills rows 1 to 14, its first track row 4 pixels down and
    // 20 high. The row's label box, the middle of its bar, and "Start Recording" (columns 24-31
    // of row 15).
    fervaline_test::pumpFor (1500);
    run.takeScreenshot ("cd-dialog");
    const int firstTrackY = 4 + 24 + 4 + 10;
    const juce::Point<int> trackBar (6 + 16 * 26, firstTrackY),
                           startRecording (6 + 28 * 26, 4 + 15 * 24 + 12);

    auto silent = captureRms ("before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record: " << captureOutput;
    EXPECT_LT (silent, 0.001);

    run.clickAt (dialog.getPosition() + trackBar);
    double heard = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { heard = captureRms ("previewed"); return heard > 0.01; }, 20000))
        << "RMS " << heard << " with the track previewing";
    run.takeScreenshot ("cd-previewing");

    // Shift and a drag in the bar marks the track whole, then moves its nearer edge (the end,
    // from 80% of the bar) to a quarter: 2.5 of its 10 seconds. The list is the grid's width,
    // its label 22% of it and its bar 30 pixels short of the rest.
    const int listWidth = 32 * 26, labelWidth = juce::roundToInt (listWidth * 0.22), barWidth = listWidth - labelWidth - 30;
    auto barX = [&] (double proportion) { return dialog.getX() + 6 + labelWidth + juce::roundToInt (barWidth * proportion); };
    const auto y = juce::String (dialog.getY() + firstTrackY);
    run.xdotool ({ "keydown", "shift", "mousemove", "--sync", juce::String (barX (0.8)), y, "mousedown", "1" });

    for (auto p : { 0.6, 0.4, 0.25 })
        run.xdotool ({ "mousemove", "--sync", juce::String (barX (p)), y });

    run.xdotool ({ "mouseup", "1", "keyup", "shift" });
    fervaline_test::pumpFor (1500);
    run.takeScreenshot ("cd-marked");
    run.clickAt (dialog.getPosition() + startRecording);

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.findWindowTitled (dialogTitle).isEmpty(); }, 10000)) << "the dialog stays";

    // The project file, as the program saved it, lists the ripped track under its item name.
    auto projectFile = editFile.getParentDirectory().getChildFile ("Demo.fervaline");
    juce::StringArray names;

    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        fervaline_engine::Project::Ptr saved = new fervaline_engine::Project (projectFile);
        names.clear();

        if (saved->loadAllProjectItems())
            for (int i = 0; i < saved->getNumItems(); ++i)
                if (auto item = saved->getProjectItemAt (i); item != nullptr && item->getName().startsWith ("CD Track"))
                    names.add (item->getName() + ": " + item->getStoredFileName());

        return names.size() == 1;
    }, 20000)) << names.joinIntoString (",");

    EXPECT_TRUE (names[0].startsWith ("CD Track 1: Imported/CD ")) << names[0];
    EXPECT_TRUE (names[0].endsWith (" Track01.wav")) << names[0];

    auto ripped = editFile.getParentDirectory().getChildFile (names[0].fromFirstOccurrenceOf (": ", false, false));
    int exitCode = -1;
    const auto seconds = fervaline_test::runProgram ({ "soxi", "-D", ripped.getFullPathName() }, exitCode).trim().getDoubleValue();
    EXPECT_NEAR (seconds, 2.5, 0.05) << ripped.getFullPathName();
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("cd-ripped");
}
