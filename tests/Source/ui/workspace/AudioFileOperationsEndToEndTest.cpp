#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"


namespace
{
    double peakOf (const juce::File& f)
    {
        int exitCode = -1;
        auto text = fervaline_test::runProgram ({ "sox", f.getFullPathName(), "-n", "stat" }, exitCode);
        return text.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
    }

    juce::Rectangle<int> findWindow (fervaline_test::EndToEndRunner& run, const juce::String& title)
    {
        juce::String found, geometry;

        if (! run.xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" }, &found) || found.trim().isEmpty())
            return {};

        run.xdotool ({ "getwindowgeometry", "--shell", found.trim().upToFirstOccurrenceOf ("\n", false, false) }, &geometry);
        const auto value = [&] (const char* key)
        {
            return geometry.fromFirstOccurrenceOf (juce::String (key) + "=", false, false).upToFirstOccurrenceOf ("\n", false, false).getIntValue();
        };

        return { value ("X"), value ("Y"), value ("WIDTH"), value ("HEIGHT") };
    }
}

//==============================================================================
// On the project screen: the tone's row, its "Edit Audio File" menu, "Basic editing
// operations...", "Normalise" chosen in the dialogue, "Render" and the question answered: the
// tone's file on disk peaks at full scale (measured with sox).
//
// Places are measured in a window of 1200 x 800 (startOnTheExampleProject).
TEST (AudioFileOperationsEndToEnd, NormalisingAnItemFromItsPanelChangesTheFileOnDisk)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        return fervaline_test::addToneToExampleProject (f);
    });
    ASSERT_FALSE (window.isEmpty());

    const auto tone = editFile.getSiblingFile ("tone.wav");     // addToneToExampleProject's
    ASSERT_TRUE (tone.existsAsFile());
    const auto peakBefore = peakOf (tone);
    ASSERT_LT (peakBefore, 0.9);

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> q)
    {
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };
    auto click = [&] (juce::Point<int> p) { clickAt (at (p)); };
    auto hasText = [&] (juce::Rectangle<int> area) { return fervaline_test::hasBrightPixel (run.readPixels (area + window.getPosition())); };

    // The project's row, then the tone's row, until the panel shows its "Delete Source File".
    const juce::Point<int> toneRow (757, 131), editAudioFileButton (497, 741);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        fervaline_test::pumpFor (300);
        click (toneRow);
        run.moveMouseTo (at ({ 100, 500 }));
        return fervaline_test::pumpUntil ([&] { return hasText ({ 450, 755, 90, 10 }); }, 3000);
    }, 30000)) << "no panel for the tone";
    run.takeScreenshot ("audio-op-panel");

    // "Edit Audio File" opens its menu; the second item is "Basic editing operations...".
    const auto dialogueTitle = juce::String ("Basic Audio File Operations");
    juce::Rectangle<int> dialogue;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (editAudioFileButton);
        fervaline_test::pumpFor (500);
        run.takeScreenshot ("audio-op-menu");
        run.xdotool ({ "key", "Down", "Down", "Return" });
        return fervaline_test::pumpUntil ([&] { dialogue = findWindow (run, dialogueTitle); return ! dialogue.isEmpty(); }, 3000);
    }, 20000)) << "no dialogue";
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("audio-op-dialogue");

    // The "Operation type" row (the first row) offers the operations; "Normalise" is the second.
    const auto dialogueAt = [&] (float x, int yFromTop) { return juce::Point<int> (dialogue.getX() + (int) (dialogue.getWidth() * x), dialogue.getY() + yFromTop); };
    clickAt (dialogueAt (0.6f, 16));
    fervaline_test::pumpFor (500);
    run.xdotool ({ "key", "Down", "Down", "Return" });
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("audio-op-normalise");

    // "Render" (the right-hand button at the bottom), then OK in the question.
    clickAt ({ dialogue.getX() + dialogue.getWidth() * 3 / 4, dialogue.getBottom() - 16 });
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("audio-op-question");
    run.xdotool ({ "key", "Return" });

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return peakOf (tone) > 0.99; }, 20000))
        << "the file was not normalised: peak " << peakOf (tone);
    run.takeScreenshot ("audio-op-done");
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
