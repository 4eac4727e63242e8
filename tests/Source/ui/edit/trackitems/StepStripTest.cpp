/*
 * Opens small arrangements holding a step clip and checks the strip shown for it: layout, mouse
 * edits, menus, the velocity and gate editor, the channel selector, stored view state and
 * painting. The clips are written as XML by stepClip, laid out by openStrip, and then addressed by
 * step and row through cellCentre and rowOf. The view state in the user settings and the function
 * that finds the component under the mouse are shared by the whole process, so the fixture resets
 * both around each test. Menus and button clicks take effect through messages, which is why many
 * checks follow deliverPendingMessages.
 */
#include "TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "../../PixelProbe.h"
#include "../../support/ComponentTestHelpers.h"
#include "ui/edit/trackitems/StepStrip.h"
#include "ui/edit/trackitems/StepStripVariation.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;
using fervaline_test::PixelProbe;
using fervaline_test::deliverPendingMessages;

namespace
{
    using Variation = StepStrip::VariationComponent;
    using Editor = StepStrip::VariationComponent::VelocityGateEditor;

    const juce::String viewStateName ("STEPCLIPVIEWSTATE");

    // Text that does not parse gives a null element and leaves the stored setting as it was.
    void storeViewState (const juce::String& xml)
    {
        if (auto e = juce::parseXML (xml))
            UserSettings::getInstance()->setSettingXmlByName (viewStateName, *e);
    }

    /** Two channels, two 16-step patterns of quarter beats (4 beats, 2 s at 120 bpm): pattern 0
        lights channel 0 on steps 0 and 2, pattern 1 channel 1 on step 1. */
    juce::String twoPatterns()
    {
        // A pattern string is a binary number with step 0 as its rightmost digit: "101" lights
        // steps 0 and 2, and "10" lights step 1. The second channel has no name, which the channel
        // selector test uses.
        return "<CHANNELS><CHANNEL note=\"36\" name=\"Kick\"/><CHANNEL note=\"38\"/></CHANNELS>"
               "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"101\"/></PATTERN>"
               "<PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL/><CHANNEL pattern=\"10\"/></PATTERN></PATTERNS>";
    }

    // The length is in seconds. At 120 bpm a length of 10 covers 20 beats, which makes five
    // sections of 4 beats; with the default sequence of two entries the last three are repeats.
    juce::String stepClip (double length, const juce::String& attributes = "sequence=\"0,1\"",
                           const juce::String& children = twoPatterns())
    {
        // The counter is never reset, so clips made in one run get different ids: 1234/a00, then
        // 1234/a01 and so on.
        static int nextId = 0xa00;
        return "<CLIP type=\"sequencer\" name=\"S\" start=\"0\" length=\"" + juce::String (length) + "\" mediaId=\"1234/"
                 + juce::String::toHexString (nextId++) + "\" " + attributes + ">" + children + "</CLIP>";
    }

    juce::Component* noComponent()      { return nullptr; }
    // What pointedComponent answers. Tests set it to steer the channel selector, and TearDown
    // clears it because the component it points to does not outlive the test.
    juce::Component* pointedAt = nullptr;
    juce::Component* pointedComponent() { return pointedAt; }
}

//==============================================================================
class StepStripTest  : public fervaline_test::TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        services.setUserSetting ("clipNamesVisible", false);
        // An element without attributes stands for the defaults: editor hidden, height 0.5.
        storeViewState ("<STEPCLIPVIEWSTATE/>");
        StepStrip::findComponentUnderMouse = noComponent;
    }

    void TearDown() override
    {
        // The base goes first. The last strip to close stores the shared view state, so an empty
        // state written before that could be overwritten and leak into the next test.
        TrackItemTest::TearDown();
        storeViewState ("<STEPCLIPVIEWSTATE/>");
        StepStrip::findComponentUnderMouse = noComponent;
        pointedAt = nullptr;
    }

    /** One track holding the clip, its row made so that the strip is the given height. */
    StepStrip& openStrip (const juce::String& clips, int stripHeight)
    {
        // The track is opened twice: once at a known height to measure how much of the row the
        // strip does not get, then at the height that gives the wanted strip. If a 300 pixel track
        // held a 290 pixel strip, the margin would be 10, and a strip of 100 would need a track of
        // 110.
        openRows (track ("t1", clips, "height=\"300\""));
        const int margin = 300 - stripNamed ("S")->getHeight();
        openRows (track ("t1", clips, "height=\"" + juce::String (stripHeight + margin) + "\""));
        // Looked up again, as the strip measured above belonged to the rows that the second
        // openRows replaced.
        auto* strip = stripNamed ("S");
        EXPECT_NE (strip, nullptr);
        EXPECT_EQ (strip->getHeight(), stripHeight);
        return *strip;
    }

    // Gives null when the clip's component is of another type, so a test can tell a wrong
    // component from a strip.
    StepStrip* stripNamed (const juce::String& name) const
    {
        return dynamic_cast<StepStrip*> (componentOf (clipNamed (name)));
    }

    /** The centre of a cell, in the grid's coordinates. */
    static juce::Point<float> cellCentre (Variation& grid, int step, int row)
    {
        // Row ranges count from the top of the grid area, where the grid's own y of 0 lies too, so
        // the header height is not added here. Code that works in the strip's coordinates has to
        // add it.
        auto steps = grid.getStepEdgesOf (step);
        auto rows = grid.getStrip().getRowRange (row);
        return { (steps.getStart() + steps.getEnd()) / 2.0f, (float) (rows.getStart() + rows.getEnd()) / 2.0f };
    }

    /** The cells of a row that are lit, as "0110...". */
    static juce::String rowOf (Variation& grid, int row)
    {
        // Step 0 comes first here, the reverse of the pattern strings in the XML: a stored "101"
        // reads as "1010000000000000".
        juce::String s;
        auto p = grid.getPattern();

        for (int i = 0; i < p.getNumNotes(); ++i)
            s << (p.getNote (row, i) ? "1" : "0");

        return s;
    }

    // Each bubble overwrites the one before, so the latest wins; the text stays empty when there
    // was none. Menus and other kinds of shown items are passed over.
    juce::String lastBubble() const
    {
        juce::String text;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                text = item.text;

        return text;
    }

    /** A strip tall enough for the editors, with them on and channel 0 selected. */
    Editor& openEditor (const juce::String& clips)
    {
        // The state has to be stored before the strip is made, as it is read when the first strip
        // opens. 260 pixels is above the height below which the editors stay hidden.
        storeViewState ("<STEPCLIPVIEWSTATE stepVelocityVisible=\"1\" stepVelocityHeight=\"0.5\"/>");
        auto& strip = openStrip (clips, 260);
        selection->selectOnly (strip.getStepClip().getChannels()[0]);
        // Brings the strip up to date with the selection at once, without waiting for a change
        // message.
        strip.updateSelectionState();
        auto* editor = strip.getVariations()[0]->getVelocityEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }
};

//==============================================================================
TEST_F (StepStripTest, AStepClipOnALaneGetsTheStepStripWithAGridPerSection)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    EXPECT_EQ (strip.getVariations().size(), 5);

    // Each 4-beat section starts 2 s after the one before.
    auto& starts = strip.getPatternStartBeats();
    ASSERT_EQ (starts.size(), 5);

    for (int i = 0; i < starts.size(); ++i)
        EXPECT_DOUBLE_EQ (starts[i], 4.0 * i) << i;

    auto* first = strip.getVariations()[0];
    // The edges are the right-hand sides of the steps, so 16 steps give 16 values and the last one
    // equals the section's width. The tolerance of one pixel allows for rounding of the section
    // starts.
    EXPECT_EQ (first->getStepEdges().size(), 16);
    EXPECT_NEAR (first->getStepEdges().getLast(), strip.getPatternStartXs()[1] - strip.getPatternStartXs()[0], 1.0);
}

TEST_F (StepStripTest, TheTrackMenusNewStepClipShowsAsAStepStrip)
{
    openRows (track ("t1", {}, "height=\"150\""));
    auto* t = trackNamed ("t1");
    ASSERT_NE (t, nullptr);
    // The menu's result is handed over directly, so no menu has to be opened. The new clip has no
    // component until relayOut has run.
    ASSERT_TRUE (TrackComponent::insertNewClipForMenuItem (view(), selection.get(), *t, TrackComponent::insertStepClipID));
    relayOut();

    auto* clips = dynamic_cast<ClipTrack*> (t);
    ASSERT_NE (clips, nullptr);
    ASSERT_EQ (clips->getClips().size(), 1);
    auto* strip = dynamic_cast<StepStrip*> (componentOf (clips->getClips()[0]));
    ASSERT_NE (strip, nullptr);
    // The strip must be a direct child of the lane, not wrapped in another component.
    EXPECT_EQ (strip->getParentComponent(), &laneOf (t));
    EXPECT_FALSE (strip->getVariations().isEmpty());
    EXPECT_EQ (strip->getVariations()[0]->getStepEdges().size(), 16);
}

TEST_F (StepStripTest, FiftyNinePixelsShowNoFooterOrHeaderBandSixtyShowBoth)
{
    struct Case { int height; const char* attributes; bool ready; };
    // Header and footer take 18 pixels each and come and go together: at 60 the grid runs from 18
    // to 42, at 59 it takes the whole 0 to 59. The third case shows that height is not enough, as
    // a clip in a group gets neither band.
    const Case cases[] = {
        { 59,  "sequence=\"0,1\"",                          false },
        { 60,  "sequence=\"0,1\"",                          true },
        { 120, "sequence=\"0,1\" groupId=\"1234/777\"",     false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " " + c.attributes);
        auto& strip = openStrip (stepClip (10.0, c.attributes), c.height);
        EXPECT_EQ (strip.shouldShowFooter(), c.ready);
        EXPECT_EQ (strip.getGridArea().getStart(), c.ready ? 18 : 0);
        EXPECT_EQ (strip.getGridArea().getEnd(), c.ready ? c.height - 18 : c.height);

        auto* grid = strip.getVariations()[0];
        EXPECT_EQ (grid->getFooter() != nullptr, c.ready);
        // The same condition decides whether the grid takes the mouse. Without the bands it
        // refuses the hit, and the click falls through to the strip.
        EXPECT_EQ (grid->hitTest (5, 5), c.ready);
    }
}

TEST_F (StepStripTest, SectionsRepeatTheSequenceOrHoldItsLast)
{
    struct Case { const char* attributes; int patterns[5]; };
    // The sequence has two entries for five sections. With repeatSequence it starts over, and
    // without it the last entry is held, so sections 2 to 4 show pattern 1.
    const Case cases[] = {
        { "sequence=\"0,1\" repeatSequence=\"1\"",  { 0, 1, 0, 1, 0 } },
        { "sequence=\"0,1\"",                       { 0, 1, 1, 1, 1 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto& strip = openStrip (stepClip (10.0, c.attributes), 100);
        ASSERT_EQ (strip.getVariations().size(), 5);

        for (int i = 0; i < 5; ++i)
        {
            auto* grid = strip.getVariations()[i];
            ASSERT_NE (grid->getInstance(), nullptr);
            EXPECT_EQ (grid->getInstance()->patternIndex, c.patterns[i]) << i;
            // Whatever lies beyond the sequence's own two entries counts as a repeat, whether the
            // sequence starts over or holds its last.
            EXPECT_EQ (grid->isRepeatGrid(), i >= 2) << i;
        }

        // A repeat is a view: no footer, no clicks (they reach the strip), cells drawn dim.
        auto* repeat = strip.getVariations()[2];
        EXPECT_EQ (repeat->getFooter(), nullptr);
        EXPECT_FALSE (repeat->hitTest (5, 5));
        // The bounds are in the strip's coordinates, as getComponentAt expects. The same lookup
        // over the first grid gives the grid itself, so the result really comes from the repeat's
        // refusal.
        auto inStrip = repeat->getBounds().getCentre();
        EXPECT_EQ (strip.getComponentAt (inStrip), &strip);
        EXPECT_EQ (strip.getComponentAt (strip.getVariations()[0]->getBounds().getCentre()), strip.getVariations()[0]);
    }
}

TEST_F (StepStripTest, RowsSplitTheGridInWholePixelsTallerOnesLast)
{
    juce::String channels ("<CHANNELS>");

    for (int i = 0; i < 5; ++i)
        channels << "<CHANNEL note=\"" << (36 + i) << "\"/>";

    channels << "</CHANNELS><PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"/></PATTERNS>";

    // 18 pixels of header and 18 of footer leave 102 for the rows.
    auto& strip = openStrip (stepClip (4.0, "sequence=\"0\"", channels), 138);
    ASSERT_EQ (strip.getGridArea().getLength(), 102);
    // 102 pixels over 5 rows is 20 each with 2 left over. The spare pixels go to the last two
    // rows, so the heights are 20, 20, 20, 21 and 21.
    EXPECT_EQ (strip.getRowBottoms(), juce::Array<int> ({ 20, 40, 60, 81, 102 }));

    struct Case { int y, row; };
    // A row's bottom is exclusive: y 60 is where row 2 ends, so it belongs to row 3. Positions
    // above the first row or from 102 on give -1.
    for (auto c : { Case { -1, -1 }, Case { 0, 0 }, Case { 60, 3 }, Case { 101, 4 }, Case { 102, -1 } })
        EXPECT_EQ (strip.getRowAtY (c.y), c.row) << c.y;

    EXPECT_EQ (strip.getRowRange (4), juce::Range<int> (81, 102));
}

TEST_F (StepStripTest, ClicksAndDragsWriteOneValueIntoEveryCellTheyEnter)
{
    struct Case
    {
        const char* name;
        int fromStep, toStep;
        juce::ModifierKeys mods;
        const char* row0;
    };

    // Row 0 starts as steps 0 and 2 lit.
    const Case cases[] = {
        { "a plain click flips a lit cell",     0, 0, {},                                "0010000000000000" },
        { "a plain click flips an unlit cell",  1, 1, {},                                "1110000000000000" },
        { "Ctrl clears an unlit cell",          1, 1, juce::ModifierKeys::ctrlModifier,  "1010000000000000" },
        { "Ctrl clears a lit cell",             2, 2, juce::ModifierKeys::ctrlModifier,  "1000000000000000" },
        { "a Ctrl drag clears every cell",      0, 4, juce::ModifierKeys::ctrlModifier,  "0000000000000000" },
        { "a drag from an unlit cell lights all", 1, 5, {},                              "1111110000000000" },
        { "a drag from a lit cell clears all",  0, 3, {},                                "0000000000000000" },
        { "Shift lights from a lit cell",       2, 4, juce::ModifierKeys::shiftModifier, "1011100000000000" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& strip = openStrip (stepClip (10.0), 100);
        auto& grid = *strip.getVariations()[0];
        ASSERT_EQ (rowOf (grid, 0), "1010000000000000");

        // Starts a fresh transaction, so the undo below takes back the gesture and not the setup
        // before it.
        edit->getUndoManager().beginNewTransaction();
        MouseDriver mouse (grid, &services);
        // Three moves per cell keep the drag from jumping over one: steps 1 to 5 take 12 moves of
        // a third of a cell. For a click the three moves stay in the cell pressed, which must not
        // flip it again.
        mouse.dragFromTo (cellCentre (grid, c.fromStep, 0), cellCentre (grid, c.toStep, 0),
                          juce::jmax (1, c.toStep - c.fromStep) * 3, c.mods);
        EXPECT_EQ (rowOf (grid, 0), c.row0);
        EXPECT_EQ (rowOf (grid, 1), "0000000000000000");
        EXPECT_TRUE (selection->isSelected (grid.getInstance()));

        // The whole gesture is one undo step.
        edit->getUndoManager().beginNewTransaction();
        // A single undo has to restore the row even after a drag over several cells, so the cells
        // must not be written as separate transactions.
        edit->getUndoManager().undo();
        EXPECT_EQ (rowOf (grid, 0), "1010000000000000");

        // The tooltip names the keys as they work.
        EXPECT_TRUE (grid.getTooltip().contains ("shift to fill cells; Hold ctrl to clear cells"));
    }
}

TEST_F (StepStripTest, AGridDrawsCellsOnlyWithinItsStepsAndRows)
{
    // Steps beyond numNotes, a row for a channel the clip lacks, no step at all.
    const juce::String children ("<CHANNELS><CHANNEL/><CHANNEL/></CHANNELS><PATTERNS>"
                                 "<PATTERN numNotes=\"4\" noteLength=\"1\"><CHANNEL pattern=\"11110001\"/><CHANNEL/><CHANNEL pattern=\"1\"/></PATTERN>"
                                 "<PATTERN numNotes=\"0\" noteLength=\"0.25\"><CHANNEL pattern=\"1\"/></PATTERN></PATTERNS>");
    // With 4 steps, just the last four digits of "11110001" count, and those light step 0 alone;
    // the leading ones belong to steps 4 to 7, which do not exist. The pattern also has a third
    // row, while the clip has two channels.
    auto& odd = openStrip (stepClip (10.0, "sequence=\"0,1\" repeatSequence=\"1\"", children), 100);
    auto* grid = odd.getVariations()[0];
    ASSERT_EQ (grid->getStepEdges().size(), 4);

    // Only step 0 of row 0 (of 4 steps): one rounded cell inside the first step.
    auto cells = grid->getCellsPath().getBounds();
    EXPECT_GT (cells.getWidth(), 0.0f);
    EXPECT_LT (cells.getRight(), grid->getStepEdges()[0]);
    EXPECT_LT (cells.getBottom(), (float) odd.getRowRange (0).getEnd());

    // Writes outside the steps and channels change nothing.
    MouseDriver mouse (*grid, &services);
    // Two pixels right of the last edge there is no step. The stored string is compared whole, so
    // the digits beyond the fourth step must survive the click too.
    mouse.click ({ grid->getStepEdges().getLast() + 2.0f, 5.0f });
    EXPECT_EQ (grid->getPattern().getChannelPattern (0).toString (2), "11110001");

    // The section of no steps plays four beats of nothing and has an empty grid.
    auto* empty = odd.getVariations()[1];
    EXPECT_EQ (empty->getStepEdges().size(), 0);
    EXPECT_TRUE (empty->getCellsPath().isEmpty());
    // A pattern without steps has no length of its own, so a fixed length keeps the following
    // sections apart; a length of 0 would never get past this section.
    EXPECT_DOUBLE_EQ (odd.getPatternStartBeats()[2] - odd.getPatternStartBeats()[1], 4.0);

    // A section of a pattern the clip lacks, and a clip whose channels all went: empty grids.
    auto& missing = openStrip (stepClip (10.0, "sequence=\"0,7\""), 100);
    // The sequence asks for pattern 7 of a clip with two patterns. The section keeps its place,
    // but its grid has no steps.
    ASSERT_GE (missing.getVariations().size(), 2);
    EXPECT_EQ (missing.getVariations()[1]->getStepEdges().size(), 0);

    auto& clip = missing.getStepClip();

    // The first channel is removed until none is left, as the others move down after each removal.
    while (! clip.getChannels().isEmpty())
        clip.removeChannel (0);

    missing.updateVariations();
    EXPECT_TRUE (missing.getRowBottoms().isEmpty());
    EXPECT_EQ (missing.getRowAtY (5), -1);
    EXPECT_TRUE (missing.getVariations()[0]->getCellsPath().isEmpty());
    // There is no row to hit, so the press must cope with a row of -1. The strip itself still has
    // to paint something.
    MouseDriver (*missing.getVariations()[0], &services).click ({ 5.0f, 5.0f });
    EXPECT_GT (PixelProbe::ofComponent (missing).countChangedPixels(), 0);
}

TEST_F (StepStripTest, ASpeedOfZeroGivesEachSectionFourBeats)
{
    // A step length divided by a speed of 0 would be infinite or not a number, and the edges would
    // follow. The sections fall back to 4 beats, so 20 beats still give five of them, each with 16
    // usable edges.
    auto& strip = openStrip (stepClip (10.0, "sequence=\"0\" speed=\"0\""), 100);
    ASSERT_EQ (strip.getPatternStartBeats().size(), 5);
    auto* grid = strip.getVariations()[0];
    ASSERT_EQ (grid->getStepEdges().size(), 16);

    for (auto x : grid->getStepEdges())
        ASSERT_TRUE (std::isfinite (x));

    EXPECT_NEAR (grid->getStepEdges().getLast(), strip.getPatternStartXs()[1] - strip.getPatternStartXs()[0], 1.0);
}

//==============================================================================
TEST_F (StepStripTest, ThePatternMenuEditsTheSequenceAsOneUndoStep)
{
    struct Case { int item; const char* sequence; int numPatterns; };
    // Each command is applied to section 0 of the sequence "0,1". A new pattern gets index 2 and
    // section 0 moves to it, giving "2,1". The two duplicate commands differ in where the copy
    // goes: right beside the section or at the end. An index the clip lacks changes nothing.
    const Case cases[] = {
        { Variation::newPatternID,              "2,1",   3 },
        { Variation::copyToNewPatternID,        "2,1",   3 },
        { Variation::insertDuplicateSectionID,  "0,0,1", 2 },
        { Variation::appendDuplicateSectionID,  "0,1,0", 2 },
        { Variation::removeSectionID,           "1",     2 },
        { Variation::firstPatternID + 1,        "1,1",   2 },
        { Variation::firstPatternID + 5,        "0,1",   2 },   // no such pattern
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        auto& strip = openStrip (stepClip (10.0), 100);
        auto& clip = strip.getStepClip();
        edit->getUndoManager().beginNewTransaction();
        strip.getVariations()[0]->applyPatternMenuResult (c.item);
        EXPECT_EQ (clip.state[IDs::sequence].toString(), c.sequence);
        EXPECT_EQ (clip.getPatterns().size(), c.numPatterns);

        // The two commands that add a pattern leave the same sequence, so the copied notes are
        // what tells them apart.
        if (c.item == Variation::copyToNewPatternID)
            EXPECT_EQ (clip.getPattern (2).getChannelPattern (0).toString (2), "101");

        edit->getUndoManager().beginNewTransaction();
        // One undo must bring back the sequence even where the command both added a pattern and
        // pointed the section to it.
        edit->getUndoManager().undo();
        EXPECT_EQ (clip.state[IDs::sequence].toString(), "0,1");
    }

    // Clearing takes every note, velocity and gate of the pattern.
    auto& strip = openStrip (stepClip (10.0), 100);
    strip.getVariations()[0]->applyPatternMenuResult (Variation::clearAllNotesID);
    EXPECT_EQ (strip.getStepClip().getPattern (0).state.getNumChildren(), 0);
    // Clearing works on the pattern of the section clicked; the other pattern keeps its note on
    // step 1.
    EXPECT_EQ (strip.getStepClip().getPattern (1).getChannelPattern (1).toString (2), "10");
}

TEST_F (StepStripTest, TheRightButtonAndASecondFooterClickOpenThePatternMenuWhileTheGridLives)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    auto& clip = strip.getStepClip();
    auto* grid = strip.getVariations()[0];

    // The answer is queued before the click, because the menu opens and takes its answer while the
    // messages are delivered. The selection, by contrast, is already changed when the click
    // returns.
    services.addAnswer (Variation::insertDuplicateSectionID);
    MouseDriver (*grid, &services).click (cellCentre (*grid, 3, 0), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (selection->isSelected (grid->getInstance()));
    deliverPendingMessages();
    EXPECT_TRUE (services.getLastMenu().describe().contains ("Insert duplicate section"));
    EXPECT_EQ (clip.state[IDs::sequence].toString(), "0,0,1");
    EXPECT_EQ (rowOf (*grid, 0), "1010000000000000") << "the right button writes no cell";

    // The footer: a first click selects, the next (on the selected section) opens the menu.
    deliverPendingMessages();
    // The sequence is now "0,0,1", so the grids are rebuilt and the third one has a footer of its
    // own.
    strip.updateVariations();
    auto* footer = strip.getVariations()[2]->getFooter();
    ASSERT_NE (footer, nullptr);
    services.clearShownItems();
    MouseDriver (*footer, &services).click ({ 30.0f, 5.0f });
    // The strip learns here that the section is selected. Without this step the next click would
    // still count as a first click and open no menu.
    strip.updateSelectionState();
    deliverPendingMessages();
    EXPECT_EQ (services.getShownItems().size(), 0u);

    services.addAnswer (Variation::firstPatternID);
    MouseDriver (*footer, &services).click ({ 30.0f, 5.0f });
    deliverPendingMessages();
    // Choosing the first pattern for section 2 turns "0,0,1" into "0,0,0".
    EXPECT_EQ (clip.state[IDs::sequence].toString(), "0,0,0");

    // A grid replaced before the menu comes shows none, and its answer is never applied.
    services.clearShownItems();
    // Fetched again, since the updates above may have replaced the grid that the pointer referred
    // to.
    grid = strip.getVariations()[0];
    MouseDriver (*grid, &services).click (cellCentre (*grid, 3, 0), juce::ModifierKeys::rightButtonModifier);
    // The sequence is emptied and rewritten between the click and the delivery of its message, and
    // updateVariations then replaces the grids. The pending menu must notice that its grid is
    // gone; the old pointer is not used after this.
    clip.storePatternOrder ({});
    clip.setPatternInstance (0, 1);
    strip.updateVariations();
    deliverPendingMessages();
    EXPECT_EQ (services.getShownItems().size(), 0u);
    EXPECT_EQ (clip.state[IDs::sequence].toString(), "1");
}

TEST_F (StepStripTest, RemoveSectionIsOfferedOnlyWithMoreThanOneSection)
{
    struct Case { const char* sequence; bool enabled; };

    for (auto c : { Case { "0", false }, Case { "0,1", true } })
    {
        SCOPED_TRACE (c.sequence);
        auto& strip = openStrip (stepClip (10.0, "sequence=\"" + juce::String (c.sequence) + "\""), 100);
        auto menu = strip.getVariations()[0]->createPatternMenu();
        juce::StringArray texts;
        // Starts as the opposite of what is expected, so a menu that lacks the item fails the test
        // too.
        bool removeEnabled = ! c.enabled;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.itemID == Variation::removeSectionID)
                removeEnabled = item.isEnabled;

            // Ids from firstPatternID upwards stand for patterns, so id 10 is index 0 and is shown
            // to the user as "Pattern 1".
            if (item.itemID >= Variation::firstPatternID)
                texts.add (juce::String (item.itemID) + "=" + item.text);
        }

        EXPECT_EQ (removeEnabled, c.enabled);
        EXPECT_EQ (texts.joinIntoString (" "), "10=Pattern 1 11=Pattern 2");

        // Even asked for, the last section stays.
        strip.getVariations()[0]->applyPatternMenuResult (Variation::removeSectionID);
        // Both cases end with one section: two less one for "0,1", and for "0" because the last
        // one cannot be removed.
        EXPECT_EQ (strip.getStepClip().getPatternInstances().size(), 1);
    }
}

TEST_F (StepStripTest, TheFooterSelectsTheSectionAndShowsItSelected)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    auto& first = *strip.getVariations()[0];
    auto& second = *strip.getVariations()[1];
    auto* footer = second.getFooter();
    ASSERT_NE (footer, nullptr);
    EXPECT_EQ (footer->getHeight(), StepStrip::footerHeight);
    EXPECT_EQ (footer->getLabelArea(), juce::Rectangle<int> (10, 0, 54, StepStrip::footerHeight));

    // Paints the footer over black and reads a pixel near its right edge, away from the label area
    // that ends at x 64, so that text does not disturb the colour.
    auto paintFooter = [footer]
    {
        PixelProbe p (footer->getWidth(), footer->getHeight(), juce::Colours::black);
        p.paint ([footer] (juce::Graphics& g) { footer->paint (g); });
        return p.getPixel (footer->getWidth() - 2, 2);
    };

    const auto unselected = paintFooter();
    EXPECT_EQ (unselected, juce::Colours::black.overlaidWith (dark.withAlpha (0.5f)));

    selection->selectOnly (first.getInstance());
    // The click at x 70 lies right of the label area, so the rest of the footer has to select as
    // well.
    MouseDriver (*footer, &services).click ({ 70.0f, 5.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (selection->isSelected (second.getInstance()));
    EXPECT_TRUE (selection->isSelected (first.getInstance())) << "Shift adds";
    strip.updateSelectionState();
    EXPECT_TRUE (second.isInstanceSelected());

    const auto selected = paintFooter();
    // Compares the red channel alone, with 2 levels to spare for rounding when colours are
    // blended.
    EXPECT_NEAR (selected.getRed(), juce::Colours::black.overlaidWith (red.withAlpha (0.5f)).getRed(), 2);
}

//==============================================================================
TEST_F (StepStripTest, APressOnABarsRightEdgeDragsTheGateElsewhereTheVelocity)
{
    auto& editor = openEditor (stepClip (10.0));
    auto& grid = *dynamic_cast<Variation*> (editor.getParentComponent());
    // A middle velocity leaves room above the bar, which the third case needs. Step 2 holds a
    // note, so there is a bar to hit.
    grid.getPattern().setVelocity (0, 2, 64);
    auto step = grid.getStepEdgesOf (2);
    auto bar = Editor::getRectangleToDraw (1.0, 64, step.getStart(), step.getEnd(), editor.getHeight());

    struct Case { float x, y; bool gate; };
    // The first and third points share the same x. What separates them is the height: the right
    // edge counts as a gate handle within the bar, and above it the press is for the velocity.
    const Case cases[] = {
        { bar.getRight(),           bar.getCentreY(),   true },
        { bar.getCentreX(),         bar.getCentreY(),   false },
        { bar.getRight(),           bar.getY() - 3.0f,  false },   // above the bar
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // Moving the mouse without a button is enough to choose the mode, so the cursor can show
        // what a press would do.
        MouseDriver (editor, &services).move ({ c.x, c.y });
        EXPECT_EQ (editor.isEditingGate(), c.gate);
        EXPECT_EQ (editor.isEditingVelocity(), ! c.gate);
        EXPECT_EQ (editor.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor), c.gate);
    }
}

//==============================================================================
TEST_F (StepStripTest, TheGateSnapsToTheTimeSignaturesBeatUnlessCtrlIsHeld)
{
    struct Case
    {
        const char* name;
        const char* timeSig;
        float share;            // where the drag ends within step 2 (beyond 1: right of it)
        juce::ModifierKeys mods;
        double gate;
        // Null leaves the bubble unchecked, for gates that have no short decimal form.
        const char* caption;
        // Snapped gates land on a fraction and can be checked closely. The Ctrl case follows the
        // mouse position itself and overrides this with a wider margin.
        double tolerance = 0.001;
    };

    const auto alt = juce::ModifierKeys::altModifier;
    const auto altCtrl = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
    // The gate is a share of the step. In 4/4 it snaps to quarters, so 0.6 goes to 0.5, being 0.1
    // away, and not to 0.75, which is 0.15 away. In 6/8 it snaps to eighths: 0.6 is 4.8 eighths,
    // which rounds to 5, or 0.625. Shares outside the step are held between 0 and 1.
    const Case cases[] = {
        { "4/4, 0.6 snaps to a half",           "denominator=\"4\"",                    0.6f,  alt,     0.5,  "Gate: 0.5" },
        { "4/4, 0.9 snaps to whole",            "denominator=\"4\"",                    0.9f,  alt,     1.0,  "Gate: 1" },
        { "4/4, 0.3 snaps to a quarter",        "denominator=\"4\"",                    0.3f,  alt,     0.25, "Gate: 0.25" },
        { "triplets, 0.6 snaps to two thirds",  "denominator=\"4\" triplets=\"1\"",     0.6f,  alt,     2.0 / 3.0, nullptr },
        { "6/8, 0.6 snaps to five eighths",     "numerator=\"6\" denominator=\"8\"",    0.6f,  alt,     0.625, "Gate: 0.625" },
        { "Ctrl follows the mouse",             "denominator=\"4\"",                    0.6f,  altCtrl, 0.6,  nullptr, 0.08 },
        { "right of the step: whole",           "denominator=\"4\"",                    1.5f,  alt,     1.0,  "Gate: 1" },
        { "left of the step: off",              "denominator=\"4\"",                    -0.5f, alt,     0.0,  "Off" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String tempo ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG startBeat=\"0\" " + juce::String (c.timeSig)
                                    + "/></TEMPOSEQUENCE>");
        storeViewState ("<STEPCLIPVIEWSTATE stepVelocityVisible=\"1\" stepVelocityHeight=\"0.5\"/>");
        // Called directly instead of through openStrip, because the tempo sequence has to stand
        // beside the track and not inside it.
        openRows (tempo + track ("t1", stepClip (10.0), "height=\"300\""));
        auto* strip = stripNamed ("S");
        ASSERT_NE (strip, nullptr);
        selection->selectOnly (strip->getStepClip().getChannels()[0]);
        auto* grid = strip->getVariations()[0];   // channel 0 lit on steps 0 and 2
        auto* editor = grid->getVelocityEditor();
        ASSERT_NE (editor, nullptr);

        auto step = grid->getStepEdgesOf (2);
        MouseDriver mouse (*editor, &services);
        const float y = (float) editor->getHeight() - 3.0f;
        // The press is in the middle of the step, where it would edit the velocity without a key;
        // Alt makes it edit the gate. The y is close to the bottom and stays the same, so just the
        // horizontal position matters.
        mouse.down ({ step.getStart() + step.getLength() * 0.5f, y }, c.mods);
        ASSERT_TRUE (editor->isEditingGate());
        mouse.drag ({ step.getStart() + step.getLength() * c.share, y });
        EXPECT_NEAR (grid->getPattern().getGate (0, 2), c.gate, c.tolerance);

        if (c.caption != nullptr)
            EXPECT_EQ (lastBubble(), c.caption);

        mouse.up ({ step.getStart() + step.getLength() * c.share, y });
    }
}

TEST_F (StepStripTest, VelocityFollowsTheHeightAndNeedsANoteUnlessCtrlIsHeld)
{
    auto& editor = openEditor (stepClip (10.0));
    auto* grid = editor.getParentComponent();
    ASSERT_NE (grid, nullptr);
    auto& variation = *dynamic_cast<Variation*> (grid);
    auto pattern = variation.getPattern();
    const int h = editor.getHeight();

    // The scale has a margin of 2 pixels at each end, so the extreme values can be reached without
    // hitting the very edge. Positions below the editor are held at 0.
    EXPECT_EQ (editor.yToVelocity (0), 127);
    EXPECT_EQ (editor.yToVelocity (2), 127);
    EXPECT_EQ (editor.yToVelocity (h - 2), 0);
    EXPECT_EQ (editor.yToVelocity (h + 40), 0);

    // Step 2 holds a note: the top gives 127, "100%".
    auto step2 = variation.getStepEdgesOf (2);
    MouseDriver mouse (editor, &services);
    // Shift forces velocity editing, whatever part of the bar lies under the mouse.
    mouse.down ({ step2.getStart() + 1.0f, 1.5f + 1.0f }, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (editor.isEditingVelocity());
    EXPECT_EQ (pattern.getVelocity (0, 2), 127);
    EXPECT_EQ (lastBubble(), "Velocity: 100%");
    mouse.drag ({ step2.getStart() + 1.0f, (float) h * 0.5f });
    // Half the height is about half of 127. The margin of 3 covers the pixel rounding and the
    // unused pixels at both ends.
    EXPECT_NEAR (pattern.getVelocity (0, 2), 64, 3);
    mouse.up ({ step2.getStart() + 1.0f, (float) h * 0.5f });

    // Step 1 is off: nothing changes, the bubble says so; with Ctrl the note is entered.
    auto step1 = variation.getStepEdgesOf (1);
    services.clearShownItems();
    mouse.click ({ step1.getStart() + 1.0f, 10.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (pattern.getNote (0, 1));
    EXPECT_EQ (lastBubble(), "No note at step");
    // The new note takes its velocity from the height of the same click: y 2 lies in the top
    // margin, so it is 127.
    mouse.click ({ step1.getStart() + 1.0f, 2.0f },
                 juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (pattern.getNote (0, 1));
    EXPECT_EQ (pattern.getVelocity (0, 1), 127);
}

TEST_F (StepStripTest, WithoutASelectedChannelTheEditorSaysSoAndIgnoresEdits)
{
    storeViewState ("<STEPCLIPVIEWSTATE stepVelocityVisible=\"1\"/>");
    auto& strip = openStrip (stepClip (10.0), 260);
    auto* editor = strip.getVariations()[0]->getVelocityEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getSelectedChannel(), nullptr);

    // The whole pattern is compared as text, so any note, velocity or gate written would show.
    // Ctrl is held because it would enter a note if a channel were selected.
    const auto before = strip.getStepClip().getPattern (0).state.toXmlString();
    MouseDriver mouse (*editor, &services);
    mouse.click ({ strip.getVariations()[0]->getStepEdgesOf (0).getStart() + 1.0f, 5.0f },
                 juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (strip.getStepClip().getPattern (0).state.toXmlString(), before);

    // The text is there: the editor's band differs from an editor with a channel.
    PixelProbe without (editor->getWidth(), editor->getHeight(), juce::Colours::black);
    without.paint ([editor] (juce::Graphics& g) { editor->paint (g); });
    // With a channel set the message goes away, and with no bars to draw the two images differ
    // mainly by the text.
    editor->setChannelIndex (1);   // channel 1: no note on pattern 0, so no bars either
    PixelProbe with (editor->getWidth(), editor->getHeight(), juce::Colours::black);
    with.paint ([editor] (juce::Graphics& g) { editor->paint (g); });
    EXPECT_GT (fervaline_test::countDifferingPixels (without.getImage(), with.getImage()), 20);

    // A channel index the clip lacks is no channel.
    editor->setChannelIndex (7);
    // The clip has channels 0 and 1, so index 7 must give null and not a channel from beyond the
    // end.
    EXPECT_EQ (editor->getSelectedChannel(), nullptr);
}

TEST_F (StepStripTest, TheEditorsResizeBetweenTenAndSeventyPercent)
{
    auto& editor = openEditor (stepClip (10.0));
    auto& grid = *editor.getParentComponent();
    auto& strip = *stripNamed ("S");
    auto& updater = strip.getEditorUpdater();

    struct Case { float yShare; float height; };
    // The editor sits at the bottom, so its height is what remains below the mouse: a share of 0.5
    // gives 0.5. A share of 0.99 would leave 0.01 and is raised to 0.1, and 0.05 would leave 0.95
    // and is cut to 0.7.
    for (auto c : { Case { 0.99f, 0.1f }, Case { 0.5f, 0.5f }, Case { 0.05f, 0.7f } })
    {
        SCOPED_TRACE (c.yShare);
        MouseDriver mouse (editor, &services);
        // A press within the top pixel of the editor takes hold of its upper edge instead of
        // editing a value.
        mouse.down ({ 10.0f, 0.5f });
        ASSERT_TRUE (editor.isResizing());
        const float yInGrid = (float) (grid.getHeight() - StepStrip::footerHeight) * c.yShare;
        // The target is worked out in the grid's coordinates, then moved into the editor's by
        // taking off the editor's top, as the driver sends positions relative to the editor.
        mouse.drag ({ 10.0f, yInGrid - (float) editor.getY() });
        EXPECT_NEAR (updater.getVelocityHeight(), c.height, 0.02f);
        mouse.up ({ 10.0f, 0.0f });
    }
}

//==============================================================================
TEST_F (StepStripTest, TheChannelSelectorFollowsTheMouseOverStripAndSelector)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    EXPECT_EQ (strip.getChannelSelector(), nullptr);

    StepStrip::findComponentUnderMouse = pointedComponent;
    pointedAt = strip.getVariations()[0];
    // Called by hand, so the test does not have to wait for the strip to look for the mouse
    // itself.
    strip.updateChannelSelector();
    auto* selector = strip.getChannelSelector();
    ASSERT_NE (selector, nullptr);
    // The selector belongs to the window and not to the strip, because it lies to the left of the
    // strip and would be cut off there.
    EXPECT_EQ (selector->getParentComponent(), window.get());
    ASSERT_EQ (selector->getButtons().size(), 2);
    EXPECT_EQ (selector->getButtons()[0]->getName(), "Kick");
    EXPECT_EQ (selector->getButtons()[1]->getName(), "2");   // no name: its number

    // Its right edge is where the strip's left edge (or the lanes' start) lies.
    auto inWindow = window->getLocalArea (&strip, strip.getLocalBounds());
    auto& stack = window->getTrackStack();
    const int lanesStart = window->getLocalPoint (&stack, juce::Point<int> (stack.getHeaderWidth(), 0)).x;
    // A strip may begin left of the visible lanes; the further right of the two positions keeps
    // the selector beside the track headers.
    EXPECT_EQ (selector->getRight(), juce::jmax (inWindow.getX(), lanesStart));

    // A channel button selects its channel and shows its row.
    selector->getButtons()[1]->triggerClick();
    // triggerClick posts its click as a message, so nothing has happened before this.
    deliverPendingMessages();
    EXPECT_TRUE (selection->isSelected (strip.getStepClip().getChannels()[1]));
    // Rows are held as bits with row 0 rightmost, so "10" is row 1.
    EXPECT_EQ (strip.getSelectedRows().toString (2), "10");

    pointedAt = selector->getButtons()[0];
    strip.updateChannelSelector();
    // The mouse on one of the selector's own buttons must keep it open, and it must be the same
    // object. Otherwise it would vanish as soon as the user went to click it.
    EXPECT_EQ (strip.getChannelSelector(), selector);

    pointedAt = window.get();
    strip.updateChannelSelector();
    EXPECT_EQ (strip.getChannelSelector(), nullptr);

    // A strip its lane lets go takes its selector along, even with the mouse on it.
    pointedAt = &strip;
    strip.updateChannelSelector();
    ASSERT_NE (strip.getChannelSelector(), nullptr);
    // There is no call to updateChannelSelector after this: leaving the lane must close the
    // selector by itself, as it is a child of the window and would otherwise stay behind.
    strip.getParentComponent()->removeChildComponent (&strip);
    EXPECT_EQ (strip.getChannelSelector(), nullptr);
}

TEST_F (StepStripTest, TheToggleAsksForATallerTrackBelow180Pixels)
{
    struct Case { int height; bool bubble; };

    for (auto c : { Case { 150, true }, Case { 260, false } })
    {
        SCOPED_TRACE (c.height);
        storeViewState ("<STEPCLIPVIEWSTATE/>");
        auto& strip = openStrip (stepClip (10.0), c.height);
        StepStrip::findComponentUnderMouse = pointedComponent;
        pointedAt = &strip;
        strip.updateChannelSelector();
        ASSERT_NE (strip.getChannelSelector(), nullptr);
        // Leaves just the bubble that the toggle itself causes for lastBubble to find.
        services.clearShownItems();

        auto& toggle = strip.getChannelSelector()->getVelocityToggle();
        toggle.triggerClick();
        deliverPendingMessages();
        // The setting switches on at both heights. On a track that is too low just the editor is
        // held back, so enlarging the track is all that the user has left to do.
        EXPECT_TRUE (strip.getEditorUpdater().isVelocityVisible());
        EXPECT_EQ (lastBubble() == "Enlarge track height to view velocity/gate editor", c.bubble);
        EXPECT_EQ (strip.isVelocityEditorShown(), ! c.bubble);
        EXPECT_EQ (strip.getVariations()[0]->getVelocityEditor() != nullptr, ! c.bubble);

        toggle.triggerClick();
        deliverPendingMessages();
        EXPECT_FALSE (strip.getEditorUpdater().isVelocityVisible());
        EXPECT_EQ (strip.getVariations()[0]->getVelocityEditor(), nullptr);
    }
}

//==============================================================================
TEST_F (StepStripTest, TheSharedViewStateSurvivesARestartAndIgnoresBadValues)
{
    {
        auto& strip = openStrip (stepClip (10.0), 260);
        strip.getEditorUpdater().setVelocityVisible (true);
        strip.getEditorUpdater().setVelocityHeight (0.3f);
    }

    window = nullptr;   // the last strip stores the state
    ASSERT_TRUE (UserSettings::getInstance()->saveIfNeeded());
    // The next getInstance has to make a new object and read the settings from the file, as after
    // a restart.
    UserSettings::deleteInstance();

    {
        auto& strip = openStrip (stepClip (10.0), 260);
        EXPECT_TRUE (strip.getEditorUpdater().isVelocityVisible());
        EXPECT_FLOAT_EQ (strip.getEditorUpdater().getVelocityHeight(), 0.3f);
        EXPECT_NE (strip.getVariations()[0]->getVelocityEditor(), nullptr);
    }

    // Strips that change nothing leave the settings file alone.
    window = nullptr;
    EXPECT_FALSE (UserSettings::getInstance()->hasUnsavedChanges());

    struct Case { const char* xml; bool visible; float height; };
    // An element of another name is ignored as a whole, even with good attributes. A height that
    // is no number falls back to 0.5, while a number out of range is limited, so 5 becomes 0.7 and
    // the visible flag beside it still counts.
    const Case cases[] = {
        { "<OTHERTREE stepVelocityVisible=\"1\" stepVelocityHeight=\"0.3\"/>",  false, 0.5f },
        { "<STEPCLIPVIEWSTATE stepVelocityHeight=\"abc\"/>",                    false, 0.5f },
        { "<STEPCLIPVIEWSTATE stepVelocityHeight=\"nan\"/>",                    false, 0.5f },
        { "<STEPCLIPVIEWSTATE stepVelocityVisible=\"1\" stepVelocityHeight=\"5\"/>", true, 0.7f },
        { "<STEPCLIPVIEWSTATE><JUNK/></STEPCLIPVIEWSTATE>",                     false, 0.5f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // The window closes before the text is stored. A live strip would keep its own state in
        // use and could write it over the new text when it closes.
        window = nullptr;
        storeViewState (c.xml);
        auto& strip = openStrip (stepClip (10.0), 260);
        EXPECT_EQ (strip.getEditorUpdater().isVelocityVisible(), c.visible);
        EXPECT_FLOAT_EQ (strip.getEditorUpdater().getVelocityHeight(), c.height);
    }
}

TEST_F (StepStripTest, TheMacroToggleGoesToTheLiveStateWhileStripsExist)
{
    auto& strip = openStrip (stepClip (10.0), 260);
    // With a strip open, the static toggle changes the shared live object, and the editor appears
    // in that strip at once.
    StripEditorUpdater::toggleVelocityVisible();
    EXPECT_TRUE (strip.getEditorUpdater().isVelocityVisible());
    EXPECT_NE (strip.getVariations()[0]->getVelocityEditor(), nullptr);

    window = nullptr;
    EXPECT_EQ (StripEditorUpdater::getInstanceIfExists(), nullptr);
    // The live object went with the last strip, after storing the editor as visible. The toggle
    // now works on the stored setting and turns it off.
    StripEditorUpdater::toggleVelocityVisible();
    auto stored = UserSettings::getInstance()->getSettingXmlCopyByName (viewStateName);
    ASSERT_NE (stored, nullptr);
    // The default of true makes a missing attribute fail, so the flag must really have been
    // written as off.
    EXPECT_FALSE (stored->getBoolAttribute (IDs::stepVelocityVisible, true));
}

//==============================================================================
TEST_F (StepStripTest, PaintShowsLitCellsDimRepeatsTheRedPlayheadCellAndSelectedRows)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    auto* grid = strip.getVariations()[0];
    auto* repeat = strip.getVariations()[2];
    auto lit = cellCentre (*grid, 0, 0).roundToInt();
    auto unlit = cellCentre (*grid, 1, 0).roundToInt();

    // Calls the grid's own paint over plain black, so the expected colours can be worked out by
    // laying a translucent colour over black.
    auto paintGrid = [] (Variation& v)
    {
        PixelProbe probe (v.getWidth(), v.getHeight(), juce::Colours::black);
        probe.paint ([&v] (juce::Graphics& g) { v.paint (g); });
        return probe;
    };

    auto probe = paintGrid (*grid);
    EXPECT_TRUE (probe.hasColourAt (lit.x, lit.y, juce::Colours::black.overlaidWith (textColourOpaque.withAlpha (0.7f))));
    EXPECT_TRUE (probe.hasColourAt (unlit.x, unlit.y, juce::Colours::black));

    // The repeat shows pattern 1 (channel 1, step 1) at 0.3.
    auto repeatLit = cellCentre (*repeat, 1, 1).roundToInt();
    EXPECT_TRUE (paintGrid (*repeat).hasColourAt (repeatLit.x, repeatLit.y,
                                                  juce::Colours::black.overlaidWith (textColourOpaque.withAlpha (0.3f))));

    // The playhead over step 0 turns that cell red and leaves step 2 as it was.
    grid->setPlayhead ((float) grid->getX() + cellCentre (*grid, 0, 0).x, true);
    // Rebuilds the paths so the lit cell under the playhead is drawn as a playing cell. The
    // playhead's x is in the strip's coordinates, hence the grid's x added above.
    grid->updatePaths();
    auto playing = paintGrid (*grid);
    auto step2 = cellCentre (*grid, 2, 0).roundToInt();
    EXPECT_TRUE (playing.hasColourAt (lit.x, lit.y, red));
    EXPECT_TRUE (playing.hasColourAt (step2.x, step2.y, juce::Colours::black.overlaidWith (textColourOpaque.withAlpha (0.7f))));

    // A selected channel's row gets its band on the strip, the others none.
    auto bandAt = [&strip] (int row)
    {
        // Paints the strip without its child grids, so no cell can cover the band. The pixel is
        // taken 2 below the row's top, with the start of the grid area added because row ranges
        // count from there.
        PixelProbe p (strip.getWidth(), strip.getHeight(), juce::Colours::black);
        p.paint ([&strip] (juce::Graphics& g) { strip.paint (g); });
        const int y = strip.getGridArea().getStart() + strip.getRowRange (row).getStart() + 2;
        return p.getPixel (strip.getWidth() / 2, y);
    };

    const auto row1Before = bandAt (1);
    selection->selectOnly (strip.getStepClip().getChannels()[1]);
    strip.updateSelectionState();
    EXPECT_EQ (strip.getSelectedRows().toString (2), "10");
    // Blending translucent colours can round by a level or two, so each channel may differ by up
    // to 2.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    EXPECT_TRUE (near (bandAt (1), row1Before.overlaidWith (textColourOpaque.withAlpha (0.1f))));
    // The band is faint, at 0.1, so this makes sure that the margin in the check above does not
    // let a missing band pass.
    EXPECT_FALSE (near (bandAt (1), row1Before));
    // Taken while row 1 is selected and compared after the selection is cleared: row 0 must look
    // the same both times.
    const auto row0 = bandAt (0);
    selection->deselectAll();
    strip.updateSelectionState();
    EXPECT_EQ (bandAt (0), row0);
    EXPECT_EQ (bandAt (1), row1Before);
}

TEST_F (StepStripTest, ThePlayheadTimerStopsAtTheFirstTickAfterPlayback)
{
    auto& strip = openStrip (stepClip (10.0), 100);
    // A change message from the transport starts the timer even though nothing plays; the first
    // tick finds that out and stops it again.
    strip.changeListenerCallback (&strip.getTransport());
    EXPECT_TRUE (strip.isPlayheadTimerRunning());

    strip.timerCallback();   // not playing
    EXPECT_FALSE (strip.isPlayheadTimerRunning());
    // -1 stands for no playhead, a position that a real one inside the strip cannot have.
    EXPECT_EQ (strip.getPlayheadX(), -1.0f);

    for (auto* v : strip.getVariations())
        EXPECT_TRUE (v->getPlayingCellsPath().isEmpty());

    // While playing, the lit cell under the playhead moves to the red path and back.
    auto& grid = *strip.getVariations()[0];
    // Turns a step into a time through its pixel: the cell's centre in the grid, plus the grid's
    // place in the strip, and then the strip's own conversion. This way the test does not depend
    // on the zoom.
    auto timeOfStep = [&] (int step) { return strip.xToTime (grid.getX() + juce::roundToInt (cellCentre (grid, step, 0).x)); };

    strip.showPlayhead (true, timeOfStep (2));
    EXPECT_FALSE (grid.getPlayingCellsPath().isEmpty());
    // Taken while step 2 is in the playing path, so the bounds cover step 0 alone. Step 1 is
    // unlit, so with the playhead there step 2 returns to the normal path, which then reaches from
    // step 0 to step 2 and is wider.
    const auto bothLit = grid.getCellsPath().getBounds();
    strip.showPlayhead (true, timeOfStep (1));
    EXPECT_TRUE (grid.getPlayingCellsPath().isEmpty());
    EXPECT_GT (grid.getCellsPath().getBounds().getWidth(), bothLit.getWidth());
    EXPECT_TRUE (strip.getVariations()[1]->getPlayingCellsPath().isEmpty());

    // With false the time no longer matters: step 2 is lit and lies at this position, yet nothing
    // may show as playing.
    strip.showPlayhead (false, timeOfStep (2));
    EXPECT_EQ (strip.getPlayheadX(), -1.0f);
    EXPECT_TRUE (grid.getPlayingCellsPath().isEmpty());
}
