#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>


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
// tone's file on disk peaks at full scale (measured with sox). Then the Edit's "Archive Edit" and
// "Create Archive": the archive the dialogue proposes is written and reads back.
//
// Places are measured in a window of 1200 x 800 (startOnTheExampleProject).
TEST (AudioFileOperationsEndToEnd, NormalisingAnItemAndArchivingTheEditFromTheirPanels)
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

    // The Edit's row, its "Archive Edit" button, then "Create Archive" in the export dialogue
    // with what it proposes: the archive in the project's "Archived" folder, read back whole.
    const juce::Point<int> editRow (479, 112), archiveEditButton (721, 741);
    const auto archive = editFile.getParentDirectory().getChildFile ("Archived").getChildFile ("Song Archive 1.fvlnarch");
    juce::Rectangle<int> exportDialogue;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (editRow);
        run.moveMouseTo (at ({ 100, 500 }));
        fervaline_test::pumpFor (500);
        click (archiveEditButton);
        return fervaline_test::pumpUntil ([&] { exportDialogue = findWindow (run, "Create Archive"); return ! exportDialogue.isEmpty(); }, 3000);
    }, 20000)) << "no export dialogue";
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("export-dialogue");

    clickAt ({ exportDialogue.getX() + exportDialogue.getWidth() * 3 / 4, exportDialogue.getBottom() - 16 });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return archive.existsAsFile() && findWindow (run, "Create Archive").isEmpty(); }, 30000))
        << "no archive";
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("export-done");
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    fervaline_engine::ArchiveFile written (archive);
    ASSERT_TRUE (written.isValid());
    juce::StringArray names;

    for (int i = 0; i < written.getNumFiles(); ++i)
        names.add (written.getEntryFileName (i));

    EXPECT_TRUE (names.contains ("Song.fervalineedit") || names.contains (editFile.getFileName())) << names.joinIntoString (", ");
    EXPECT_FALSE (archive.getParentDirectory().getChildFile ("fervaline_archive_temp").exists());
}
