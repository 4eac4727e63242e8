#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // A lit cell: the text colour at 0.7 over the clip's green, lighter than anything else in
    // the lane.
    bool isLitCell (Rgb c)      { return c.r > 170 && c.g > 170 && c.b > 160; }

    /** The lit blobs of an area, left to right, found column by column: each a run of columns
        holding lit pixels. */
    juce::Array<juce::Rectangle<int>> findLitCells (const juce::StringArray& pixels, juce::Rectangle<int> area)
    {
        juce::Array<juce::Rectangle<int>> cells;
        juce::Rectangle<int> current;

        for (int x = 0; x < area.getWidth(); ++x)
        {
            int top = -1, bottom = -1;

            for (int y = 0; y < area.getHeight(); ++y)
                if (isLitCell (parseRgb (pixels[y * area.getWidth() + x])))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }

            if (top >= 0 && bottom - top > 3)
            {
                juce::Rectangle<int> column (area.getX() + x, area.getY() + top, 1, bottom - top + 1);
                current = current.isEmpty() ? column : current.getUnion (column);
            }
            else if (! current.isEmpty())
            {
                cells.add (current);
                current = {};
            }
        }

        if (! current.isEmpty())
            cells.add (current);

        // The edit cursor and the mark lines are lines, not cells.
        cells.removeIf ([] (const juce::Rectangle<int>& r) { return r.getWidth() < 6; });
        return cells;
    }

    // The steps of channel 0 in pattern 0 of the clip "Beats" in the saved Edit, or "?".
    juce::String savedSteps (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
                    if (clip->getStringAttribute ("name") == "Beats")
                        if (auto* patterns = clip->getChildByName ("PATTERNS"))
                            if (auto* pattern = patterns->getChildByName ("PATTERN"))
                                if (auto* row = pattern->getChildByName ("CHANNEL"))
                                    return row->getStringAttribute ("pattern");

        return "?";
    }

    // A tall track first with a step clip of one pattern of four steps of a bar each (two
    // sections on the clip, wide cells at the Edit's zoom): steps 0 and 1 of its first channel lit.
    bool addStepTrack (const juce::File& editFile)
    {
        const juce::String stepTrack ("<TRACK name=\"Beats\" mediaId=\"1234/40\" height=\"170\">"
                                      "<CLIP type=\"sequencer\" name=\"Beats\" start=\"0\" length=\"16\" mediaId=\"1234/400\" sequence=\"0\">"
                                      "<CHANNELS><CHANNEL note=\"36\" name=\"Kick\"/><CHANNEL note=\"38\" name=\"Snare\"/></CHANNELS>"
                                      "<PATTERNS><PATTERN numNotes=\"4\" noteLength=\"4\"><CHANNEL pattern=\"11\"/></PATTERN></PATTERNS>"
                                      "</CLIP></TRACK>");
        auto text = editFile.loadFileAsString();
        return text.startsWith ("<EDIT>") && editFile.replaceWithText ("<EDIT>" + stepTrack + text.substring (6));
    }
}

//==============================================================================
// A step clip in the running program: its track shows the grid with the two lit cells; a click
// three cells right of the first lights that step, which the save keeps; Ctrl+Z takes it back.
TEST (StepStripEndToEnd, AClickLightsACellThatTheSaveKeepsAndUndoTakesBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, addStepTrack);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (savedSteps (editFile), "11");

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The step track's lane, below the ruler and right of the headers.
    const juce::Rectangle<int> lanes (425, 110, 690, 140);
    juce::Array<juce::Rectangle<int>> cells;
    const bool gridShows = fervaline_test::pumpUntil ([&]
    {
        cells = findLitCells (run.readPixels (lanes + window.getPosition()), lanes);
        return cells.size() == 2;
    }, 20000);
    run.takeScreenshot ("step-strip-1-grid");
    ASSERT_TRUE (gridShows) << "the lane shows " << cells.size() << " lit cells, not 2";

    // Steps 0 and 1 of the first section (the repeat's cells are dim); the click goes to step 3,
    // two cell pitches right of step 1.
    const int pitch = cells[1].getCentreX() - cells[0].getCentreX();
    ASSERT_GT (pitch, 3);
    const auto target = window.getPosition() + juce::Point<int> (cells[1].getCentreX() + 2 * pitch, cells[1].getCentreY());
    auto saveEdit = [&] { run.xdotool ({ "key", "ctrl+s" }); };

    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (target.x), juce::String (target.y), "click", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        return findLitCells (run.readPixels (lanes + window.getPosition()), lanes).size() == 3;
    }, 10000)) << "the click lit no cell";
    run.takeScreenshot ("step-strip-2-clicked");

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return savedSteps (editFile) == "1011"; }, 4000); }, 30000))
        << "the saved steps are " << savedSteps (editFile);

    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saveEdit(); return fervaline_test::pumpUntil ([&] { return savedSteps (editFile) == "11"; }, 4000); }, 30000))
        << "undo left the steps at " << savedSteps (editFile);
    run.takeScreenshot ("step-strip-3-undone");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
