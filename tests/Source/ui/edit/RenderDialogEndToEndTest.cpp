#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace fervaline_test
{

namespace
{
    /** Files of the program's app-data tree whose names start so. */
    juce::Array<juce::File> findFiles (const juce::File& root, const juce::String& pattern)
    {
        return root.findChildFiles (juce::File::findFiles, true, pattern);
    }

    juce::String askSox (const juce::StringArray& arguments)
    {
        int code = -1;
        auto text = runProgram (arguments, code, 20000);
        return code == 0 ? text : juce::String ("(failed) " + text);
    }
}

//==============================================================================
// The render dialog on the main road: in the example Edit (whose clips play a sox-made tone),
// "Export<p>" then "Render to a file..." opens "Render", which renders the whole Edit at once;
// "Render" closes it and keeps the WAV, which soxi reads as the Edit: 17 s of stereo at
// 44.1 kHz, and sox finds the tone in it (a silent file of that shape is the measure's control).
TEST (RenderDialogEndToEnd, TheExportMenuRendersTheEditToAWavFileThatSoxiReads)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    EndToEndRunner::Options options;
    options.ownDisplay = true;
    EndToEndRunner run (options);

    juce::File editFile;
    const auto window = startOnTheExampleProject (run, editFile, addToneToExampleProject);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const juce::Point<int> exportButton (368, 685);
    run.takeScreenshot ("render-1-edit");

    // The menu is waited for by its window: pixels that change also show one that is closing,
    // and a second press while the menu comes takes it away again.
    ASSERT_TRUE (run.clickUntilMenuOpens ([&] { run.clickAt (at (exportButton)); })) << "the export menu did not open";
    run.takeScreenshot ("render-2-export-menu");
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });

    juce::String dialogId;
    ASSERT_TRUE (pumpUntil ([&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Render$" }, &found);
        dialogId = juce::StringArray::fromLines (found.trim())[0];
        return dialogId.isNotEmpty();
    }, 20000)) << "no Render dialog: " << run.readLog();

    const auto dialog = run.waitForWindowGeometry (dialogId);
    ASSERT_FALSE (dialog.isEmpty());

    // The live render writes the default destination, "<Edit> Export 1" in the project.
    const auto root = run.getAppDataFolder();
    ASSERT_TRUE (pumpUntil ([&] { return findFiles (root, "Song Export 1.wav").size() == 1; }, 30000));
    const auto file = findFiles (root, "Song Export 1.wav")[0];
    ASSERT_TRUE (pumpUntil ([&] { return askSox ({ "soxi", "-s", file.getFullPathName() }).trim() == "749700"; }, 30000))
        << askSox ({ "soxi", file.getFullPathName() });
    run.takeScreenshot ("render-3-dialog");

    // "Render" is the right half of the button row at the bottom. A click a loaded server drops
    // is given again, but only while the dialog still shows both buttons: once "Render" has
    // been taken the dialog shrinks to its progress row and "Cancel".
    auto dialogShown = [&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Render$" }, &found);
        return found.trim().isNotEmpty();
    };

    ASSERT_TRUE (pumpUntil ([&]
    {
        const auto place = run.getWindowGeometry (dialogId);

        if (place.isEmpty() || place.getHeight() < dialog.getHeight())
            return true;

        run.clickAt ({ place.getX() + place.getWidth() * 3 / 4, place.getBottom() - 15 });
        return pumpUntil ([&] { return ! dialogShown() || run.getWindowGeometry (dialogId).getHeight() < dialog.getHeight(); }, 3000);
    }, 20000)) << "Render was not taken";

    ASSERT_TRUE (pumpUntil ([&] { return ! dialogShown(); }, 20000)) << "the dialog stayed open";
    run.takeScreenshot ("render-4-closed");

    ASSERT_TRUE (file.existsAsFile()) << "confirmed, the file stays";
    EXPECT_EQ (askSox ({ "soxi", "-r", file.getFullPathName() }).trim(), "44100");
    EXPECT_EQ (askSox ({ "soxi", "-c", file.getFullPathName() }).trim(), "2");
    EXPECT_EQ (askSox ({ "soxi", "-s", file.getFullPathName() }).trim(), "749700") << "17 s at 44.1 kHz";

    auto rmsOf = [&] (const juce::File& f)
    {
        auto stats = askSox ({ "sox", f.getFullPathName(), "-n", "stat" });
        return stats.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    auto silent = root.getChildFile ("silent.wav");
    askSox ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", silent.getFullPathName(), "trim", "0", "17" });
    EXPECT_LT (rmsOf (silent), 0.001);
    EXPECT_GT (rmsOf (file), 0.1) << "the tone of the clips";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

} // namespace fervaline_test
