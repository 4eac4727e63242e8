#include "AudioStripTestFixture.h"
#include "ui/edit/CompEditor.h"
#include "ui/edit/trackitems/TakesButton.h"
#include "ui/ColourVariables.h"
#include "../../PixelProbe.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveCompManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using namespace fervaline_test;

//==============================================================================
// A wave clip of 4 s with three takes (two sines of 4 s, then 4 s of silence), on a row 200 pixels high, its takes shown.
class AudioCompEditorTest  : public AudioStripTest
{
protected:
    void TearDown() override
    {
        // Comps build on the background pool: let them finish before the Edit and its files go.
        EXPECT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
        deliverPendingMessages();
        AudioStripTest::TearDown();
        BackgroundJobManager::resetForTests();
    }

    CompEditor* openTakes (bool showTakes = true)
    {
        // The third take is silent, so that its lane shows whose waveform it draws.
        auto t1 = makeSine ("t1"), t2 = makeSine ("t2"), t3 = makeWave ("t3", { "trim", "0", "4" });
        auto takes = "<TAKES><TAKE mediaId=\"" + t1->getID().toString() + "\"/><TAKE mediaId=\"" + t2->getID().toString()
                     + "\"/><TAKE mediaId=\"" + t3->getID().toString() + "\"/></TAKES>";
        openRows (track ("t", "<CLIP type=\"wave\" name=\"w\" start=\"0\" length=\"4\" source=\"" + t1->getID().toString()
                                + "\" mediaId=\"1234/w\">" + takes + "</CLIP>", "height=\"200\""));
        view().setVisibleTimeRange (0.0, 5.0, false);
        relayOut();

        if (showTakes)
        {
            TakesButton::performMenuItem (TakesButton::showTakesId, clip(), view(), stripNamed ("w"));
            relayOut();
        }

        return stripNamed ("w")->getCompEditor();
    }

    WaveAudioClip& clip() const         { return *dynamic_cast<WaveAudioClip*> (clipNamed ("w")); }
    WaveCompManager& comps() const      { return *clip().getCompManager(); }

    /** A time on a row (-1 the comp's), in the editor's coordinates. */
    static juce::Point<float> at (CompEditor& editor, double t, int row)
    {
        const auto rows = editor.getRowSpan (row);
        return { (float) editor.timeToX (t), (float) (rows.getStart() + rows.getLength() / 2) };
    }

    /** "take <n>" for a plain take, else the comp's sections as "end:take", ends to 0.1 s. */
    juce::String describe() const
    {
        const int current = clip().getCurrentTake();

        if (! comps().isTakeComp (current))
            return "take " + juce::String (current);

        juce::StringArray sections;

        for (auto section : comps().getActiveTakeTree())
            sections.add (juce::String ((double) section[IDs::endTime], 1) + ":" + section[IDs::takeIndex].toString());

        return sections.joinIntoString (" ");
    }
};

TEST_F (AudioCompEditorTest, AppearsWithTheTakesViewAndGoesWithIt)
{
    auto* editor = openTakes (false);
    EXPECT_TRUE (editor == nullptr || ! editor->isVisible()) << "takes not shown yet";

    TakesButton::performMenuItem (TakesButton::showTakesId, clip(), view(), stripNamed ("w"));
    relayOut();
    editor = stripNamed ("w")->getCompEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getNumPlainTakes(), 3);
    EXPECT_EQ (editor->getBounds().getBottom(), stripNamed ("w")->getHeight());

    // The clip's seconds, laid over the strip as the lane shows them.
    const auto shown = editor->getVisibleRange();
    EXPECT_NEAR (shown.getStart(), 0.0, 1.0e-9);
    auto& strip = *stripNamed ("w");
    const double stripSecondsPerPixel = (strip.getVisibleEndTime() - strip.getVisibleStartTime()) / strip.getWidth();
    EXPECT_NEAR (shown.getLength() / editor->getWidth(), stripSecondsPerPixel, 1.0e-6);
    EXPECT_EQ (editor->timeToX (2.0), juce::roundToInt (2.0 / stripSecondsPerPixel));
    EXPECT_NEAR (editor->xToTime (editor->timeToX (2.0)), 2.0, stripSecondsPerPixel);

    TakesButton::performMenuItem (TakesButton::showTakesId, clip(), view(), stripNamed ("w"));
    relayOut();
    editor = stripNamed ("w")->getCompEditor();
    EXPECT_TRUE (editor == nullptr || ! editor->isVisible());
}

TEST_F (AudioCompEditorTest, RowsSplitTheHeightAndAnEditorWithoutRoomAnswersTheCompRow)
{
    auto* editor = openTakes();
    ASSERT_NE (editor, nullptr);
    const int width = editor->getWidth();

    struct Case { int height, y, row; };
    const Case cases[] =
    {
        { 100, 10, -1 }, { 100, 24, -1 }, { 100, 25, 0 }, { 100, 30, 0 }, { 100, 60, 1 }, { 100, 99, 2 },
        // No height: no take rows to name, whatever y is.
        { 0, 0, -1 }, { 0, 5, -1 }, { 0, 99, -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("height " + juce::String (c.height) + ", y " + juce::String (c.y));
        editor->setSize (width, c.height);
        EXPECT_EQ (editor->rowForY (c.y), c.row);
    }

    // Nothing to see, nothing to edit: a zero-width editor ignores a click on a take's row.
    editor->setSize (width, 100);
    const auto onTake2 = at (*editor, 1.0, 1);
    editor->setSize (0, 100);
    MouseDriver mouse (*editor, &services);
    mouse.click (onTake2);
    EXPECT_EQ (describe(), "take 0");

    // The same click with room switches the clip to take 2 (control).
    editor->setSize (width, 100);
    mouse.click (onTake2);
    EXPECT_EQ (describe(), "take 1");
}

TEST_F (AudioCompEditorTest, GesturesOnTheTakeRowsEditTheCompOneUndoStepEach)
{
    auto* found = openTakes();
    ASSERT_NE (found, nullptr);
    auto& editor = *found;
    ASSERT_GE (editor.timeToX (1.0) - editor.timeToX (0.0), 40) << "a pixel must stay below a twentieth of a second";
    ASSERT_EQ (describe(), "take 0");
    MouseDriver mouse (editor, &services);

    struct Step
    {
        const char* gesture;
        std::function<void()> play;
        const char* expected;
        bool undoable;
    };

    const Step steps[] =
    {
        { "a click that wobbles by a pixel on a plain take's row",
          [&] { auto p = at (editor, 1, 1); mouse.down (p); EXPECT_EQ (editor.getHoverMode(), CompEditor::startNewComp);
                mouse.drag (p.translated (1, 0)); mouse.up (p.translated (1, 0)); },
          "take 0", false },
        { "draw take 2 from 1 s to 2 s: the plain take becomes a comp first",
          [&] { mouse.down (at (editor, 1, 1)); mouse.drag (at (editor, 1, 1)); mouse.drag (at (editor, 2, 1)); mouse.up (at (editor, 2, 1)); },
          "1.0:-1 2.0:1 4.0:-1", true },
        { "draw take 3 from 3.5 s back to 3 s, then on to 2.5 s: the start follows the mouse",
          [&] { mouse.down (at (editor, 3.5, 2)); mouse.drag (at (editor, 3.5, 2)); mouse.drag (at (editor, 3, 2));
                EXPECT_EQ (editor.getHoverMode(), CompEditor::boundaryOfFollowingTake);
                mouse.drag (at (editor, 2.5, 2)); mouse.up (at (editor, 2.5, 2)); },
          "1.0:-1 2.0:1 2.5:-1 3.5:2 4.0:-1", true },
        { "a click that wobbles by a pixel on take 1's row inside the silence",
          [&] { auto p = at (editor, 0.5, 0); mouse.down (p); EXPECT_EQ (editor.getHoverMode(), CompEditor::drawSection);
                mouse.drag (p.translated (1, 0)); mouse.up (p.translated (1, 0)); },
          "1.0:-1 2.0:1 2.5:-1 3.5:2 4.0:-1", false },
        { "drag the boundary at 2 s on take 2's row to 2.2 s",
          [&] { mouse.down (at (editor, 2, 1)); EXPECT_EQ (editor.getHoverMode(), CompEditor::boundaryOnOtherRow);
                mouse.drag (at (editor, 2.2, 1)); mouse.up (at (editor, 2.2, 1)); },
          "1.0:-1 2.2:1 2.5:-1 3.5:2 4.0:-1", true },
        { "click take 1's row in take 3's section",
          [&] { mouse.click (at (editor, 3, 0)); },
          "1.0:-1 2.2:1 2.5:-1 3.5:0 4.0:-1", true },
    };

    auto& um = edit->getUndoManager();

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.gesture);
        const auto before = describe();
        um.beginNewTransaction();
        step.play();

        EXPECT_EQ (describe(), step.expected);

        if (step.undoable)
        {
            EXPECT_TRUE (um.undo());
            EXPECT_EQ (describe(), before);
            EXPECT_TRUE (um.redo());
            EXPECT_EQ (describe(), step.expected);
        }
    }
}

TEST_F (AudioCompEditorTest, UsedPartsOfTheTakesAreCyanTheRestYellowAndTheTakesHaveLanes)
{
    auto* found = openTakes();
    ASSERT_NE (found, nullptr);
    auto& editor = *found;
    comps().addNewComp();
    comps().addSection (1.0, -1);
    comps().addSection (2.0, 1);
    ASSERT_EQ (describe(), "1.0:-1 2.0:1 4.0:-1");
    stripNamed ("w")->resized();

    auto probe = PixelProbe::ofComponent (editor, juce::Colours::black);
    auto colourAt = [&] (double t, int row)
    {
        const auto rows = editor.getRowSpan (row);
        return probe.getPixel (editor.timeToX (t), rows.getStart() + 3);
    };

    const auto cyanOnBlack = juce::Colours::black.overlaidWith (cyan.withAlpha (0.6f));
    const auto yellowOnBlack = juce::Colours::black.overlaidWith (yellow.withAlpha (0.6f));

    struct Case { double t; int row; juce::Colour expected; };
    const Case cases[] =
    {
        { 1.5, 1, cyanOnBlack },    // take 2 plays here
        { 1.5, 0, yellowOnBlack },
        { 1.5, 2, yellowOnBlack },
        { 0.5, 0, yellowOnBlack },  // silence: no take row is used
        { 0.5, -1, cyanOnBlack },   // the comp's row always stands out
        { 3.0, 1, yellowOnBlack },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.t) + " s on row " + juce::String (c.row));
        const auto pixel = colourAt (c.t, c.row);
        EXPECT_LE (std::abs (pixel.getRed() - c.expected.getRed()) + std::abs (pixel.getGreen() - c.expected.getGreen())
                     + std::abs (pixel.getBlue() - c.expected.getBlue()), 12) << pixel.toDisplayString (true);
    }

    // A section naming a take that is not there is drawn nowhere: the take rows keep their colours.
    comps().getActiveTakeTree().getChild (1).setProperty (IDs::takeIndex, 9, nullptr);
    auto bad = PixelProbe::ofComponent (editor, juce::Colours::black);
    EXPECT_TRUE (bad.hasColourAt (editor.timeToX (1.5), editor.getRowSpan (1).getStart() + 3, yellowOnBlack, 6));
    comps().getActiveTakeTree().getChild (1).setProperty (IDs::takeIndex, 1, nullptr);

    // Under the editor each take has a lane with its own waveform: take 2's sine fills its lane,
    // the silent take 3 leaves its lane nearly empty (one waveform over the whole strip would not).
    auto& strip = *stripNamed ("w");
    const int laneHeight = editor.getRowSpan (1).getLength();
    const int x = editor.getX() + editor.timeToX (3.0);   // where the comp itself is silent

    // A lane is drawn on when a pixel an eighth below its centre (inside a full-scale sine, off
    // the channels' centre lines) differs from the strip's backdrop, taken near the top of the silent lane.
    auto drawnOn = [&] (PixelProbe& image, int row)
    {
        const auto pixelIn = [&] (int r, int dy) { return image.getPixel (x, editor.getY() + editor.getRowSpan (r).getStart() + dy); };
        const auto inside = pixelIn (row, laneHeight * 5 / 8);
        const auto backdrop = pixelIn (2, 4);
        return std::abs (inside.getRed() - backdrop.getRed()) + std::abs (inside.getGreen() - backdrop.getGreen())
                 + std::abs (inside.getBlue() - backdrop.getBlue()) > 30;
    };

    bool sineDrawn = false, silenceDrawn = true;
    EXPECT_TRUE (pumpUntil ([&]
    {
        PixelProbe image (strip.getWidth(), strip.getHeight(), juce::Colours::black);
        image.paint ([&] (juce::Graphics& g) { strip.paint (g); });
        sineDrawn = drawnOn (image, 1);
        silenceDrawn = drawnOn (image, 2);
        return sineDrawn;
    }, 20000)) << "take 2's lane shows its sine";
    EXPECT_FALSE (silenceDrawn) << "the silent take 3's lane stays empty";
}
