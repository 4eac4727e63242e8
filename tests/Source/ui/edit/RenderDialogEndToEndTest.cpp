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

    /** One value soxi reads: its last line (a 32-bit float file's header makes sox warn first). */
    juce::String soxiValue (const char* flag, const juce::File& f)
    {
        auto lines = juce::StringArray::fromLines (askSox ({ "soxi", flag, f.getFullPathName() }).trim());
        return lines.isEmpty() ? juce::String() : lines[lines.size() - 1].trim();
    }
}

//==============================================================================
// The render dialog on the main road: in the example Edit (whose clips play a sox-made tone),
// "Export<p>" then "Render to a file..." opens "Render", which previews the whole Edit at once;
// "Render" writes the WAV and closes, and soxi reads it as the Edit: 17 s of stereo at the
// Edit's 48 kHz in 32 bits, and sox finds the tone in it (a silent file of that shape is the
// measure's control).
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

    // The live preview renders the whole Edit (17 s at the Edit's rate, the server's 48 kHz)
    // into a temporary file: nothing lands under the export's name, "<Edit> Export 1", before
    // "Render".
    const auto root = run.getAppDataFolder();
    const juce::String samples (17 * 48000);
    juce::File preview;
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto found = findFiles (root, "Render preview of Song Export 1*.wav");
        preview = found.isEmpty() ? juce::File() : found.getFirst();
        return found.size() == 1 && soxiValue ("-s", preview) == samples;
    }, 30000)) << askSox ({ "soxi", preview.getFullPathName() });
    EXPECT_TRUE (findFiles (root, "Song Export 1.wav").isEmpty()) << "nothing under the export's name before Render";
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

    ASSERT_EQ (findFiles (root, "Song Export 1.wav").size(), 1) << "Render writes the destination";
    const auto file = findFiles (root, "Song Export 1.wav")[0];
    EXPECT_EQ (soxiValue ("-r", file), "48000");
    EXPECT_EQ (soxiValue ("-b", file), "32");
    EXPECT_EQ (soxiValue ("-c", file), "2");
    EXPECT_EQ (soxiValue ("-s", file), samples) << "17 s at 48 kHz";
    EXPECT_FALSE (preview.existsAsFile()) << "the preview went";

    auto rmsOf = [&] (const juce::File& f)
    {
        auto stats = askSox ({ "sox", f.getFullPathName(), "-n", "stat" });
        return stats.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    auto silent = root.getChildFile ("silent.wav");
    askSox ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", silent.getFullPathName(), "trim", "0", "17" });
    EXPECT_LT (rmsOf (silent), 0.001);
    EXPECT_GT (rmsOf (file), 0.1) << "the tone of the clips";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

} // namespace fervaline_test
