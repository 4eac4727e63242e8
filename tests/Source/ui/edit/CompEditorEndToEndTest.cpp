#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

#include <vector>

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // The MIDI clip's green body.
    bool isClipGreen (Rgb c)    { return c.g > c.r + 30 && c.g > c.b + 20; }

    // What the comp plays: the editor's cyan (rather than the yellow of the takes it leaves out).
    bool isCompCyan (Rgb c)     { return c.b > c.g && c.b > c.r + 80; }

    // The bounds, and the number, of the pixels of an area that pass a test (row by row).
    juce::Rectangle<int> findPixels (const juce::StringArray& pixels, juce::Rectangle<int> area, int& count,
                                     bool (*matches) (Rgb))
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

    // The bounds, and the number, of the green pixels of the columns that hold at least
    // minPerColumn of them: the clip's tall body, not the input block's level meter in the header.
    juce::Rectangle<int> findClipBody (const juce::StringArray& pixels, juce::Rectangle<int> area, int& count, int minPerColumn)
    {
        std::vector<int> perColumn ((size_t) area.getWidth(), 0);
        std::vector<bool> green ((size_t) pixels.size());

        for (int i = 0; i < pixels.size(); ++i)
            if ((green[(size_t) i] = isClipGreen (parseRgb (pixels[i]))))
                ++perColumn[(size_t) (i % area.getWidth())];

        juce::Rectangle<int> found;
        count = 0;

        for (int i = 0; i < pixels.size(); ++i)
        {
            if (green[(size_t) i] && perColumn[(size_t) (i % area.getWidth())] >= minPerColumn)
            {
                juce::Rectangle<int> p (area.getX() + i % area.getWidth(), area.getY() + i / area.getWidth(), 1, 1);
                found = found.isEmpty() ? p : found.getUnion (p);
                ++count;
            }
        }

        return found;
    }

    // The saved clip "Keys": "take <n>" while it plays a plain take, else its comp's sections as
    // "<take>" words in order (the ends move with the pixels).
    juce::String describeSavedComp (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Keys")
                    {
                        const int current = clip->getIntAttribute ("currentTake", 0);
                        auto* comps = clip->getChildByName ("COMPS");
                        auto* take = comps != nullptr ? comps->getChildElement (current) : nullptr;

                        if (take == nullptr || ! take->getBoolAttribute ("isComp"))
                            return "take " + juce::String (current);

                        juce::StringArray sections;

                        for (auto* section : take->getChildWithTagNameIterator ("COMPSECTION"))
                            sections.add (section->getStringAttribute ("takeIndex", "-1"));

                        return sections.joinIntoString (" ");
                    }

        return "no clip";
    }

    // A tall MIDI track first whose clip (8 beats) holds three takes: a note a beat at pitch 60,
    // 64 and 67 in turn. Take 1 plays.
    bool addTakesTrack (const juce::File& editFile)
    {
        juce::String takes;

        for (int pitch : { 60, 64, 67 })
        {
            takes << "<MIDISEQUENCE>";

            for (int beat = 0; beat < 8; ++beat)
                takes << "<NOTE p=\"" << pitch << "\" b=\"" << beat << "\" l=\"0.5\" v=\"127\" c=\"0\"/>";

            takes << "</MIDISEQUENCE>";
        }

        const juce::String midiTrack ("<TRACK name=\"Keys\" mediaId=\"1234/30\" height=\"320\">"
                                      "<CLIP type=\"midi\" name=\"Keys\" start=\"0\" length=\"4\" mediaId=\"1234/300\">"
                                      "<TAKES>" + takes + "</TAKES></CLIP></TRACK>");
        auto text = editFile.loadFileAsString();
        return text.startsWith ("<EDIT>") && editFile.replaceWithText ("<EDIT>" + midiTrack + text.substring (6));
    }
}

//==============================================================================
// The comp editor's main road: the takes button of a MIDI clip with three takes shows its takes
// ("Show takes" in its menu); the comp's row lies on top, in cyan. A drag along take 2's row
// makes a comp playing take 2 there, which the save keeps; Ctrl+Z gives back take 1.
TEST (CompEditorEndToEnd, TheTakesButtonShowsTheTakesAndADragOnATakeRowMakesAComp)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addTakesTrack);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (describeSavedComp (editFile), "take 0");

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto moveTo = [&] (juce::Point<int> p) { auto q = at (p); run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) }); };
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The clip's green body gives its extent, once two reads agree (the edit lays itself out
    // after it shows); its takes button is the 14-pixel square in the strip's bottom-right corner.
    // Only tall green columns count: the header left of the lane shows the input block's meter.
    const juce::Rectangle<int> lanes (420, 60, 700, 360);
    int count = 0;
    juce::Rectangle<int> strip;
    const bool clipShows = fervaline_test::pumpUntil ([&]
    {
        const auto previous = strip;
        strip = findClipBody (run.readPixels (lanes + window.getPosition()), lanes, count, 100);
        return count > 2000 && strip == previous;
    }, 20000);
    run.takeScreenshot ("comp-editor-1-clip");
    ASSERT_TRUE (clipShows) << "no clip shows in the lane";
    const juce::Point<int> takesButton (strip.getRight() - 11, strip.getBottom() - 10);

    // The control: no comp row before the takes show. Read in the clip's right half, clear of
    // the track's input block, whose rim is as cyan.
    const auto rightHalf = strip.withTrimmedLeft (strip.getWidth() / 2);
    juce::Rectangle<int> compRow = findPixels (run.readPixels (rightHalf + window.getPosition()), rightHalf, count, isCompCyan);
    ASSERT_EQ (count, 0) << compRow.toString();

    // "Show takes" is the fifth item of its menu (after "Delete unused takes" and the takes),
    // which opens below the button.
    const juce::Rectangle<int> menuArea (takesButton.x - 5, takesButton.y + 10, 60, 30);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        moveTo (takesButton);
        const auto beforeMenu = run.readPixels (menuArea + window.getPosition());
        run.xdotool ({ "click", "1" });
        fervaline_test::pumpUntil ([&] { return run.readPixels (menuArea + window.getPosition()) != beforeMenu; }, 3000);
        run.xdotool ({ "key", "Down", "Down", "Down", "Down", "Down", "Return" });
        return fervaline_test::pumpUntil ([&]
        {
            compRow = findPixels (run.readPixels (rightHalf + window.getPosition()), rightHalf, count, isCompCyan);
            return count > 200;
        }, 3000);
    }, 20000)) << "the takes did not show";
    run.takeScreenshot ("comp-editor-2-takes");

    // Four rows (the comp's, then three takes), the comp's on top. The track lays itself out
    // again for its takes after they show, and the rows follow it: with the pointer off the clip
    // (no hover labels, no help bubble over it), they have settled once the comp row reads the
    // same several times over.
    moveTo ({ strip.getRight() + 300, strip.getY() });
    int rowHeight = 0, sameReads = 0;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto previous = compRow;
        compRow = findPixels (run.readPixels (rightHalf + window.getPosition()), rightHalf, count, isCompCyan);
        sameReads = count > 200 && compRow == previous ? sameReads + 1 : 0;
        rowHeight = compRow.getHeight();
        return sameReads >= 5 && rowHeight > 10;
    }, 15000)) << "the rows did not settle: comp row " << compRow.toString();

    // A drag along take 2's row from a quarter to three quarters of the clip.
    const int y = compRow.getY() + rowHeight * 2 + rowHeight / 2;
    const juce::Point<int> from (strip.getX() + strip.getWidth() / 4, y), to (strip.getX() + strip.getWidth() * 3 / 4, y);
    moveTo (from);
    run.xdotool ({ "mousedown", "1" });

    for (int i = 1; i <= 8; ++i)
        moveTo (from + (to - from) * i / 8);

    run.xdotool ({ "mouseup", "1" });
    run.takeScreenshot ("comp-editor-3-drawn");

    auto saveEdit = [&] { run.xdotool ({ "key", "ctrl+s" }); };
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return describeSavedComp (editFile) == "-1 1 -1"; }, 4000); }, 30000))
        << "saved: " << describeSavedComp (editFile);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return describeSavedComp (editFile) != "-1 1 -1"; }, 4000); }, 30000))
        << "undo left " << describeSavedComp (editFile);

    // Showing the takes was a step of its own: the takes still show, take 2's row without cyan.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        compRow = findPixels (run.readPixels (rightHalf + window.getPosition()), rightHalf, count, isCompCyan);
        return count > 200 && compRow.getBottom() < y - rowHeight / 2;
    }, 10000)) << "after the undo: " << count << " comp pixels in " << compRow.toString();
    run.takeScreenshot ("comp-editor-4-undone");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
