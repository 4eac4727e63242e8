#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "../support/ToolkitJackClients.h"
#include "support/fervaline_JackTestServer.h"

#include <fervaline_engine/project/fervaline_Project.h>

// A folder of three sox WAVs imported through the project panel's "Import Material" menu in the
// real program: the items show in the media list's "Imported Audio/MIDI" folder and the project
// file lists them.
TEST (ImportEndToEnd, AFolderImportedFromTheProjectPanelShowsItsFilesAsItems)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto appData = run.getAppDataFolder();
    auto editFile = fervaline_test::writeExampleProject (appData);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));

    auto folder = appData.getChildFile ("takes");
    folder.createDirectory();

    for (auto name : { "one", "two", "three" })
        ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", folder.getChildFile (juce::String (name) + ".wav").getFullPathName(),
                                               "synth", "1", "sine", "440" }));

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

    // Places in a window of 1560 x 900: the project row under "Active Projects", the project
    // panel's "Import Material" button; in the copy question, its "Apply to All" tick and "Make
    // Copy" button.
    const auto importButton = fervaline_test::getProjectPanelImportButton();
    const juce::Rectangle<int> applyToAllTick (40, 89, 14, 14), makeCopyButton (57, 163, 60, 14);
    auto folderDialogShown = [&] { return run.findWindowTitled ("Directory in which to look for material").isNotEmpty(); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        return fervaline_test::pumpUntil ([&] { return hasText (importButton); }, 2000);
    }, 30000)) << "no project panel";
    run.takeScreenshot ("import-project-selected");

    // "Import Material", then its second item, "Import all files in a directory...".
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (importButton.getCentre());
        fervaline_test::pumpFor (300);      // the menu opens on the message loop; a key before it is lost
        run.xdotool ({ "key", "Down", "Down", "Return" });
        return fervaline_test::pumpUntil (folderDialogShown, 3000);
    }, 20000)) << "no folder dialog";
    run.takeScreenshot ("import-folder-chooser");

    // The program's folder dialog: the folder's path typed into its path box at the top and
    // Return (the list goes there), then "Choose" at the bottom right, left of "Cancel".
    const auto dialogId = run.findWindowTitled ("Directory in which to look for material");
    ASSERT_TRUE (dialogId.isNotEmpty()) << run.describeProgramWindows();
    const auto dialog = run.waitForWindowGeometry (dialogId);
    ASSERT_FALSE (dialog.isEmpty());
    run.clickAt (dialog.getPosition() + juce::Point<int> (300, 19));
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "20", folder.getFullPathName() });
    run.xdotool ({ "key", "Return" });
    fervaline_test::pumpFor (500);      // the list reads the folder before "Choose" takes it
    run.takeScreenshot ("import-folder-typed");
    run.clickAt (dialog.getPosition() + juce::Point<int> (dialog.getWidth() - 147, dialog.getHeight() - 19));

    // The copy question of the first file ("Import", centred on the screen): "Apply to All"
    // ticked, then "Make Copy", both placed from the question's corner.
    juce::Rectangle<int> question;
    const bool asked = fervaline_test::pumpUntil ([&]
    {
        auto id = run.findWindowTitled ("Import");
        question = id.isEmpty() ? juce::Rectangle<int>() : run.getWindowGeometry (id);
        return ! question.isEmpty() && fervaline_test::hasBrightPixel (run.readPixels (makeCopyButton + question.getPosition()));
    }, 20000);
    run.takeScreenshot ("import-copy-question");
    ASSERT_TRUE (asked) << "no copy question";
    const auto tick = applyToAllTick + question.getPosition();
    const auto unticked = run.readPixels (tick);
    run.clickAt (tick.getCentre());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (tick) != unticked; }, 5000)) << "not ticked";
    run.clickAt ((makeCopyButton + question.getPosition()).getCentre());

    auto imported = editFile.getParentDirectory().getChildFile ("Imported");
    auto numCopies = [&] { return imported.getNumberOfChildFiles (juce::File::findFiles, "*.wav"); };
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return numCopies() == 3; }, 20000)) << numCopies() << " copies";

    // The project file, as the program saved it, lists the three copies (by their paths inside
    // the project's folder).
    auto projectFile = editFile.getParentDirectory().getChildFile ("Demo.fervaline");
    juce::StringArray names;

    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        fervaline_engine::Project::Ptr saved = new fervaline_engine::Project (projectFile);
        names.clear();

        if (saved->loadAllProjectItems())
            for (int i = 0; i < saved->getNumItems(); ++i)
                if (auto item = saved->getProjectItemAt (i); item != nullptr && item->getType() == "wave")
                    names.add (item->getName() + ": " + item->getStoredFileName());

        names.sort (false);
        return names.size() == 3;
    }, 10000));

    EXPECT_EQ (names.joinIntoString (","), "one: Imported/one.wav,three: Imported/three.wav,two: Imported/two.wav");
    run.takeScreenshot ("import-folder-done");
}

// The file dialog of "Import Material": a sox WAV clicked in the dialog's list plays in its
// preview at once (auto-play is on by default), heard at the program's JACK ports; cancelling
// imports nothing.
TEST (ImportEndToEnd, AFileInTheImportDialogIsHeardOnJackBeforeItIsChosen)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own, which the program and the capture find by JACK_DEFAULT_SERVER:
    // on the shared one other tests' programs come and go as "Fervaline" clients too, and the
    // capture once took one that had just started and then quit ("found only [] for Fervaline-01").
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto appData = run.getAppDataFolder();
    auto editFile = fervaline_test::writeExampleProject (appData);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));

    auto take = appData.getChildFile ("takes/tone.wav");
    take.getParentDirectory().createDirectory();
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", take.getFullPathName(), "synth", "10", "sine", "440", "gain", "-6" }));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "lastpath_importFile", take.getParentDirectory().getFullPathName()));

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    const auto client = fervaline_test::waitForToolkitJackClient();
    ASSERT_TRUE (client.isNotEmpty()) << "the program has no JACK client";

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

    juce::String captureOutput;
    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        captureOutput = fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "import-capture", "--source", client, "--seconds", "0.5", "--settle", "0", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // Places in a window of 1560 x 900: the project panel's "Import Material" button; in the
    // file dialog, its list's first row and its "Cancel" button (from the dialog's corners).
    const auto importButton = fervaline_test::getProjectPanelImportButton();
    const juce::String dialogTitle ("Select a file to import");
    juce::Rectangle<int> dialog;
    auto dialogShown = [&]
    {
        auto id = run.findWindowTitled (dialogTitle);
        dialog = id.isEmpty() ? juce::Rectangle<int>() : run.getWindowGeometry (id);
        return ! dialog.isEmpty();
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        return fervaline_test::pumpUntil ([&] { return hasText (importButton); }, 2000);
    }, 30000)) << "no project panel";

    // "Import Material", then its first item, "Import an audio or MIDI file...".
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (importButton.getCentre());
        fervaline_test::pumpFor (300);      // the menu opens on the message loop; a key before it is lost
        run.xdotool ({ "key", "Down", "Return" });
        return fervaline_test::pumpUntil (dialogShown, 3000);
    }, 20000)) << "no file dialog";
    run.takeScreenshot ("import-file-chooser");

    // The control: the dialog alone plays nothing.
    auto silent = captureRms ("before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record: " << captureOutput;
    EXPECT_LT (silent, 0.001);

    run.clickAt (dialog.getPosition() + juce::Point<int> (150, 94));
    double heard = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { heard = captureRms ("previewed"); return heard > 0.01; }, 20000))
        << "RMS " << heard << " with the file in the dialog";
    run.takeScreenshot ("import-file-previewing");

    run.clickAt (dialog.getPosition() + juce::Point<int> (dialog.getWidth() - 51, dialog.getHeight() - 19));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.findWindowTitled (dialogTitle).isEmpty(); }, 10000)) << "the dialog stays";
    EXPECT_FALSE (editFile.getParentDirectory().getChildFile ("Imported/tone.wav").existsAsFile());
}
