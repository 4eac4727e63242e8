#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace fervaline_test
{

namespace
{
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

    juce::Array<juce::File> findWaveFiles (const juce::File& root)
    {
        return root.findChildFiles (juce::File::findFiles, true, "*.wav");
    }
}

//==============================================================================
// The clip panel's render button on the main road: in the example Edit (clips of a sox-made
// tone), a click on the first clip of "Drums 1" shows its panel; "Render Clip" offers
// "Flatten the selected clip" first, which opens "Render"; "Render" writes the flattened clip:
// a WAV that soxi reads at the device's 48 kHz in 32 bits, as long as the clip (3 s), with the
// tone in it.
TEST (RenderClipsEndToEnd, TheClipPanelsRenderButtonFlattensTheClipIntoA32BitWav)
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
    const juce::Point<int> firstClip (522, 99), renderClipButton (925, 761);
    const auto wavesBefore = findWaveFiles (run.getAppDataFolder());

    run.clickAt (at (firstClip));
    pumpFor (1500);     // fixed: the panel follows the selection on a timer of its own
    run.takeScreenshot ("render-clips-1-clip-panel");

    ASSERT_TRUE (run.clickUntilMenuOpens ([&] { run.clickAt (at (renderClipButton)); })) << "the render menu did not open";
    run.takeScreenshot ("render-clips-2-menu");
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });

    juce::String dialogId;
    ASSERT_TRUE (pumpUntil ([&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Render$" }, &found);
        dialogId = juce::StringArray::fromLines (found.trim())[0];
        return dialogId.isNotEmpty();
    }, 20000)) << "no Render dialog: " << run.describeProgramWindows();

    const auto dialog = run.waitForWindowGeometry (dialogId);
    ASSERT_FALSE (dialog.isEmpty());
    run.takeScreenshot ("render-clips-3-dialog");

    auto dialogShown = [&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^Render$" }, &found);
        return found.trim().isNotEmpty();
    };

    // "Render" is the right half of the button row; once taken the dialog shrinks.
    ASSERT_TRUE (pumpUntil ([&]
    {
        const auto place = run.getWindowGeometry (dialogId);

        if (place.isEmpty() || place.getHeight() < dialog.getHeight())
            return true;

        run.clickAt ({ place.getX() + place.getWidth() * 3 / 4, place.getBottom() - 15 });
        return pumpUntil ([&] { return ! dialogShown() || run.getWindowGeometry (dialogId).getHeight() < dialog.getHeight(); }, 3000);
    }, 20000)) << "Render was not taken";

    ASSERT_TRUE (pumpUntil ([&] { return ! dialogShown(); }, 20000)) << "the dialog stayed open";
    pumpFor (1000);     // fixed: the new clip is drawn
    run.takeScreenshot ("render-clips-4-flattened");

    juce::Array<juce::File> rendered;

    for (auto& f : findWaveFiles (run.getAppDataFolder()))
        if (! wavesBefore.contains (f) && ! f.getFileName().startsWith ("Render preview"))
            rendered.add (f);

    ASSERT_EQ (rendered.size(), 1) << "one flattened clip";
    const auto& file = rendered.getReference (0);
    EXPECT_EQ (soxiValue ("-r", file), "48000");
    EXPECT_EQ (soxiValue ("-b", file), "32");
    EXPECT_NEAR (soxiValue ("-D", file).getDoubleValue(), 3.0, 0.01) << "the clip's 3 s";

    auto stats = askSox ({ "sox", file.getFullPathName(), "-n", "stat" });
    EXPECT_GT (stats.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue(), 0.1) << "the tone";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

} // namespace fervaline_test
