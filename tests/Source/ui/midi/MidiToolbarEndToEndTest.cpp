#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // New notes' orange at full velocity, and the toolbar's blue colour swatch.
    bool isNoteOrange (Rgb c)   { return c.r > 140 && c.g > 100 && c.b < 110 && c.r - c.b > 80; }
    bool isSwatchBlue (Rgb c)   { return c.b > 170 && c.g > 120 && c.r < 110 && c.b - c.r > 90; }

    juce::Rectangle<int> findPixels (const juce::StringArray& pixels, juce::Rectangle<int> area, int& count, bool (*matches) (Rgb))
    {
        juce::Rectangle<int> found;
        count = 0;

        for (int i = 0; i < pixels.size(); ++i)
        {
            if (matches (parseRgb (pixels[i])))
            {
                juce::Rectangle<int> p (area.getX() + i % area.getWidth(), area.getY() + i / area.getWidth(), 1, 1);
                found = found.isEmpty() ? p : found.getUnion (p);
                ++count;
            }
        }

        return found;
    }

    // The velocity of the saved note of the clip "Keys" that starts after beat 2.5, or -1.
    int velocityOfAddedNote (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Keys")
                        if (auto* sequence = clip->getChildByName ("MIDISEQUENCE"))
                            for (auto* note : sequence->getChildWithTagNameIterator ("NOTE"))
                                if (note->getDoubleAttribute ("b") > 2.5)
                                    return note->getIntAttribute ("v", -1);

        return -1;
    }

    bool addMidiTrack (const juce::File& editFile)
    {
        const juce::String midiTrack ("<TRACK name=\"Keys\" mediaId=\"1234/30\" height=\"320\">"
                                      "<CLIP type=\"midi\" name=\"Keys\" start=\"0\" length=\"12\" mediaId=\"1234/300\">"
                                      "<MIDISEQUENCE><NOTE p=\"60\" b=\"2\" l=\"2\" v=\"127\" c=\"0\"/></MIDISEQUENCE>"
                                      "</CLIP></TRACK>");
        auto text = editFile.loadFileAsString();
        return text.startsWith ("<EDIT>") && editFile.replaceWithText ("<EDIT>" + midiTrack + text.substring (6));
    }
}

//==============================================================================
// The MIDI toolbar's main road: the mouse over a tall MIDI clip brings the pop-out keyboard and
// the toolbar beside it; the toolbar's velocity menu sets 48, and the pencil's next note is saved
// with that velocity.
TEST (MidiToolbarEndToEnd, TheToolbarsVelocityMenuSetsTheVelocityOfTheNextNote)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addMidiTrack);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    const juce::Rectangle<int> lanes (420, 140, 700, 260);
    int count = 0;
    juce::Rectangle<int> note;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        note = findPixels (run.readPixels (lanes + window.getPosition()), lanes, count, isNoteOrange);
        return count > 20;
    }, 20000)) << "no note shows in the lane";

    // The toolbar stands 18 pixels below the row's top, above the note. The band starts at the
    // note, in the lane: the header left of it shows the track's input block, whose rim is as blue.
    const auto band = juce::Rectangle<int>::leftTopRightBottom (note.getX(), 60, 1300, note.getY());
    juce::Rectangle<int> blue;
    const auto over = window.getPosition() + note.getCentre() + juce::Point<int> (0, 30);
    int step = 0;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        // Into the strip afresh each time, so that it hears the mouse enter.
        run.xdotool ({ "mousemove", juce::String (over.x - 300), juce::String (over.y) });
        run.xdotool ({ "mousemove", juce::String (over.x + (step++ % 5)), juce::String (over.y) });
        return fervaline_test::pumpUntil ([&]
        {
            blue = findPixels (run.readPixels (band + window.getPosition()), band, count, isSwatchBlue);
            return count > 40;
        }, 3000);
    }, 30000)) << "no toolbar showed";
    run.takeScreenshot ("midi-toolbar-1-shown");

    // The swatches start 281 pixels into the toolbar, the velocity button 387; the blue swatch
    // is the third of 18 pixels.
    const int toolbarX = blue.getX() - 1 - 281 - 36;
    const auto velocityButton = window.getPosition() + juce::Point<int> (toolbarX + 387 + 40, blue.getCentreY());
    // The menu opens below the button; keys go to it once it shows.
    const juce::Rectangle<int> belowButton (velocityButton.x - 20, velocityButton.y + 14, 40, 40);
    const auto before = run.readPixels (belowButton);
    run.xdotool ({ "mousemove", juce::String (velocityButton.x), juce::String (velocityButton.y), "click", "1" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (belowButton) != before; }, 10000)) << "no velocity menu";
    run.takeScreenshot ("midi-toolbar-2-menu");
    run.xdotool ({ "key", "Down", "Down", "Down", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (belowButton) == before; }, 10000)) << "the menu stayed open";

    // The pencil (the tool at start) right of the note, on its row.
    const auto add = window.getPosition() + juce::Point<int> (note.getRight() + 60, note.getCentreY());
    run.xdotool ({ "mousemove", juce::String (add.x), juce::String (add.y), "click", "1" });

    auto saveEdit = [&] { run.xdotool ({ "key", "ctrl+s" }); };
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return velocityOfAddedNote (editFile) >= 0; }, 4000); }, 20000))
        << "no note was added";
    EXPECT_EQ (velocityOfAddedNote (editFile), 48);
    run.takeScreenshot ("midi-toolbar-3-note");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
