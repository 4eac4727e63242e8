#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // The note colour of new notes (orange) at full velocity over the dark lane.
    bool isNoteOrange (Rgb c)   { return c.r > 140 && c.g > 100 && c.b < 110 && c.r - c.b > 80; }

    // The bounds, and the number, of the pixels of an area that pass a test (row by row).
    juce::Rectangle<int> findPixels (const juce::StringArray& pixels, juce::Rectangle<int> area, int& count,
                                     bool (*matches) (Rgb) = isNoteOrange)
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

    // The notes of the clip "Keys" in the saved Edit.
    int countNotes (const juce::File& editFile)
    {
        int n = 0;

        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Keys")
                        if (auto* sequence = clip->getChildByName ("MIDISEQUENCE"))
                            for (auto* note : sequence->getChildWithTagNameIterator ("NOTE"))
                                n += note != nullptr ? 1 : 0;

        return n;
    }

    // The pitch of the saved note of the clip "Keys" that starts after beat 2.5 (the one the
    // test adds), or -1.
    int pitchOfAddedNote (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Keys")
                        if (auto* sequence = clip->getChildByName ("MIDISEQUENCE"))
                            for (auto* note : sequence->getChildWithTagNameIterator ("NOTE"))
                                if (note->getDoubleAttribute ("b") > 2.5)
                                    return note->getIntAttribute ("p", -1);

        return -1;
    }

    // The velocity of the saved note of the clip "Keys" at beat 2, or -1.
    int velocityOfFirstNote (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Keys")
                        if (auto* sequence = clip->getChildByName ("MIDISEQUENCE"))
                            for (auto* note : sequence->getChildWithTagNameIterator ("NOTE"))
                                if (std::abs (note->getDoubleAttribute ("b") - 2.0) < 0.01)
                                    return note->getIntAttribute ("v", -1);

        return -1;
    }

    // A MIDI track first, tall enough for the editor, with one note of two beats at pitch 60; a
    // short one below it shows its clip as a thumbnail.
    bool addMidiTracks (const juce::File& editFile)
    {
        const juce::String midiTrack ("<TRACK name=\"Keys\" mediaId=\"1234/30\" height=\"320\">"
                                      "<CLIP type=\"midi\" name=\"Keys\" start=\"0\" length=\"12\" mediaId=\"1234/300\">"
                                      "<MIDISEQUENCE><NOTE p=\"60\" b=\"2\" l=\"2\" v=\"127\" c=\"0\"/></MIDISEQUENCE>"
                                      "</CLIP></TRACK>"
                                      "<TRACK name=\"Bass\" mediaId=\"1234/31\" height=\"70\">"
                                      "<CLIP type=\"midi\" name=\"Bass\" start=\"0\" length=\"8\" mediaId=\"1234/310\">"
                                      "<MIDISEQUENCE><NOTE p=\"36\" b=\"0\" l=\"1\" v=\"100\" c=\"0\"/>"
                                      "<NOTE p=\"43\" b=\"2\" l=\"1\" v=\"100\" c=\"0\"/>"
                                      "<NOTE p=\"48\" b=\"4\" l=\"2\" v=\"100\" c=\"0\"/>"
                                      "<CONTROL type=\"7\" b=\"0\" val=\"12000\"/></MIDISEQUENCE>"
                                      "</CLIP></TRACK>");
        auto text = editFile.loadFileAsString();
        return text.startsWith ("<EDIT>") && editFile.replaceWithText ("<EDIT>" + midiTrack + text.substring (6));
    }

    // A velocity stem: the note colour, perhaps half covering its pixel column.
    bool isStemOrange (Rgb c)   { return c.r > 120 && c.g > 80 && c.r - c.b > 60; }
}

//==============================================================================
// The main road of the MIDI editor: a tall MIDI track of the example Edit shows its clip's one
// note in the lane; a click of the pencil (the tool at start) right of it adds a second note on
// the same row, which the save writes into the Edit's file; dragged up two rows it is saved two
// semitones higher and Ctrl+Z puts it back; Ctrl+Z again takes it away, and the next save holds
// the one note again.
TEST (MidiStripEndToEnd, APencilClickAddsANoteThatTheSaveKeepsAndUndoTakesBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addMidiTracks);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (countNotes (editFile), 1);

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The note in the lanes: right of the track headers, below the ruler's play-head mark and the
    // tracks' warning signs (no output for their MIDI), which are as orange as a note.
    const juce::Rectangle<int> lanes (420, 140, 700, 260);
    int count = 0;
    juce::Rectangle<int> shown;
    const bool noteShows = fervaline_test::pumpUntil ([&]
    {
        shown = findPixels (run.readPixels (lanes + window.getPosition()), lanes, count);
        return count > 20;
    }, 20000);
    run.takeScreenshot ("midi-strip-1-note");
    ASSERT_TRUE (noteShows) << "no note shows in the lane";
    // A click well right of the note on its row: a new note of four beats starts there.
    const juce::Point<int> target (shown.getRight() + 60, shown.getCentreY());
    auto saveEdit = [&] { run.xdotool ({ "key", "ctrl+s" }); };

    // Where the new note goes (its row, right of the first note) and where the first note is; a
    // pop-up help bubble may cover part of either, so each is read by whether it shows at all.
    const juce::Rectangle<int> newNoteArea (target.x - 10, target.y - 8, 120, 16);
    const juce::Rectangle<int> firstNoteArea = shown.expanded (4);
    auto notePixelsIn = [&] (juce::Rectangle<int> area)
    {
        int n = 0;
        findPixels (run.readPixels (area + window.getPosition()), area, n);
        return n;
    };
    ASSERT_EQ (notePixelsIn (newNoteArea), 0) << "the control: no note there yet";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (target);
        return fervaline_test::pumpUntil ([&] { return notePixelsIn (newNoteArea) > 10; }, 3000);
    }, 20000)) << "the pencil added no note";
    run.takeScreenshot ("midi-strip-2-added");

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return countNotes (editFile) == 2; }, 4000); }, 30000))
        << "the saved Edit holds " << countNotes (editFile) << " notes";
    const int addedPitch = pitchOfAddedNote (editFile);
    ASSERT_EQ (addedPitch, 60) << "on the row of the first note";

    // The new note dragged up by two of its rows (a row is the bar's height with its rim), saved:
    // it sits two semitones higher; Ctrl+Z puts it back on its row.
    int n = 0;
    const auto added = findPixels (run.readPixels (newNoteArea + window.getPosition()), newNoteArea, n);
    const int rowHeight = juce::jmax (2, added.getHeight() + 3);
    const auto from = at (added.getCentre()), to = from.translated (0, -2 * rowHeight);
    run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" });

    for (int i = 1; i <= 8; ++i)
    {
        auto p = from + (to - from) * i / 8;
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    run.xdotool ({ "mouseup", "1" });
    run.takeScreenshot ("midi-strip-2b-dragged");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return pitchOfAddedNote (editFile) > 60; }, 4000); }, 20000))
        << "the drag left the note at " << pitchOfAddedNote (editFile);
    EXPECT_EQ (pitchOfAddedNote (editFile), 62) << "two rows up (rows of " << rowHeight << " pixels)";

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return pitchOfAddedNote (editFile) == 60; }, 4000); }, 20000))
        << "undo left the note at " << pitchOfAddedNote (editFile);
    EXPECT_EQ (countNotes (editFile), 2);

    // One undo, then save again: the note that was there first stays.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return notePixelsIn (newNoteArea) == 0; }, 10000)) << "undo left the note";
    EXPECT_GT (notePixelsIn (firstNoteArea), 0) << "the first note went too";
    run.takeScreenshot ("midi-strip-3-undone");

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return countNotes (editFile) == 1; }, 4000); }, 30000))
        << "the saved Edit holds " << countNotes (editFile) << " notes";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

//==============================================================================
// The velocity panel: "V" shows it below the note editor of the tall track, with the note's
// stem at full height; a pencil stroke across the stem at half the panel's height sets the
// velocity to about half, which the save keeps, and Ctrl+Z gives it back its 127.
TEST (MidiStripEndToEnd, TheVelocityPanelShowsOnVAndAPencilStrokeSetsTheVelocity)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addMidiTracks);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    const juce::Rectangle<int> lanes (420, 140, 700, 260);
    int count = 0;
    juce::Rectangle<int> note;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        note = findPixels (run.readPixels (lanes + window.getPosition()), lanes, count);
        return count > 20;
    }, 20000)) << "no note shows in the lane";

    // The stem stands in a narrow band at the note's start, below the top of the lanes.
    const juce::Rectangle<int> band (note.getX() - 6, 140, 12, 360);
    auto findStem = [&] (juce::Rectangle<int>& stem)
    {
        const auto pixels = run.readPixels (band + window.getPosition());
        int best = 0;

        for (int column = 0; column < band.getWidth(); ++column)
        {
            int n = 0, top = -1, bottom = -1;

            for (int row = 0; row < band.getHeight(); ++row)
            {
                if (isStemOrange (parseRgb (pixels[row * band.getWidth() + column])))
                {
                    top = top < 0 ? row : top;
                    bottom = row;
                    ++n;
                }
            }

            // A stem is a long run of one column, not the note's bar (a few rows high).
            if (n > best && bottom - top > 30 && n > (bottom - top) * 3 / 4)
            {
                best = n;
                stem = { band.getX() + column, band.getY() + top, 1, bottom - top + 1 };
            }
        }

        return best > 0;
    };

    juce::Rectangle<int> stem;
    ASSERT_FALSE (findStem (stem)) << "the control: no stem before the panel shows";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "v" });
        return fervaline_test::pumpUntil ([&] { return findStem (stem); }, 8000);
    }, 20000)) << "V showed no velocity stem";
    run.takeScreenshot ("midi-velocities-1-shown");

    // The stroke: leftwards across the stem at the panel's middle (the stem of 127 spans the
    // panel), pressed right of it: the edit cursor stands a few pixels left of the note, and a
    // press next to the cursor drags the cursor instead.
    const int middle = stem.getCentreY();
    const auto from = window.getPosition() + juce::Point<int> (stem.getX() + 12, middle);
    run.xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" });

    for (int i = 1; i <= 4; ++i)
        run.xdotool ({ "mousemove", juce::String (from.x - 4 * i), juce::String (from.y) });

    run.xdotool ({ "mouseup", "1" });
    run.takeScreenshot ("midi-velocities-2-stroke");

    auto saveEdit = [&] { run.xdotool ({ "key", "ctrl+s" }); };
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return velocityOfFirstNote (editFile) < 127; }, 4000); }, 20000))
        << "the stroke left the velocity at " << velocityOfFirstNote (editFile);
    EXPECT_NEAR (velocityOfFirstNote (editFile), 64, 16);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return velocityOfFirstNote (editFile) == 127; }, 4000); }, 20000))
        << "undo left the velocity at " << velocityOfFirstNote (editFile);

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
