/*
 * Drives the side-chain routing editor with simulated mouse moves and key presses and judges the
 * result by the wires the filter holds afterwards. Each test picks a source track, sets the
 * starting wires where it needs them and then builds an editor on the same filter, so what the
 * editor does shows in wiresOf(). Positions come from the editor's own boxes and wire lines rather
 * than fixed coordinates. Source boxes, input boxes and wire channels all count from 0, while the
 * names on the boxes count from 1.
 */
#include "../support/WindowTest.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/plugins/SidechainEditor.h"
#include "ui/ColourScheme.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterWires.h>

using namespace fervaline_engine;
using namespace SidechainEditor;

namespace
{
    using WirePairs = std::vector<std::pair<int, int>>;

    // A wire that reports no channels becomes { -99, -99 } instead of being left out, so it makes
    // a comparison fail rather than go unnoticed.
    WirePairs wiresOf (const AudioFilter& f)
    {
        WirePairs pairs;

        for (int i = 0; i < f.countWires(); ++i)
            pairs.push_back (f.getWireAt (i)->getChannels().value_or (std::make_pair (-99, -99)));

        return pairs;
    }

    juce::StringArray namesOf (const IOCompList& list)
    {
        juce::StringArray names;

        for (auto* b : list.boxes)
            names.add (b->getName());

        return names;
    }
}

/** A compressor (inputs Left, Right and Sidechain Trigger) on the track "Bass", fed from "Kick". */
class SidechainEditorTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\" name=\"Bass\"><FILTER type=\"compressor\"/></TRACK>"
                         "<TRACK mediaId=\"1/2\" name=\"Kick\"/></EDIT>");
        auto tracks = collectAudioTracks (*edit);
        // The count is checked first because the next line indexes the arrays without a test of
        // its own.
        ASSERT_EQ (tracks.size(), 2);
        filter = tracks[0]->getPluginList().getFilters()[0];
        ASSERT_NE (filter, nullptr);
        ASSERT_TRUE (filter->acceptsSidechain());
    }

    // Matches on the end of the name, because the listed names may carry a prefix such as the
    // track's number. A name that matches nothing leaves the source as it was.
    void chooseSource (const juce::String& trackName)
    {
        for (auto& name : filter->getSidechainSourceNames (true))
            if (name.endsWith (trackName))
                filter->setSidechainSourceByName (name);
    }

    void setWires (const WirePairs& pairs)
    {
        // Index 0 is taken each time because the list shrinks with each removal.
        while (filter->countWires() > 0)
            if (auto c = filter->getWireAt (0)->getChannels())
                filter->removeWire (c->first, c->second);

        // These additions go through the Edit's undo manager too, so a test that wants to undo
        // only its own drag must begin a new transaction after this call.
        for (auto [s, d] : pairs)
            filter->addWire (s, d, &edit->getUndoManager());
    }

    std::unique_ptr<EditorComp> makeEditor (int height = EditorComp::defaultHeight)
    {
        auto e = std::make_unique<EditorComp> (*filter);
        // The size decides the height of the rows, so it is set before any test reads a box's
        // position.
        e->setSize (EditorComp::defaultWidth, height);
        return e;
    }

    /** A drag from the middle of a box to the middle of another component. */
    static void dragBetween (IOComp& from, juce::Component& to)
    {
        fervaline_test::MouseDriver mouse (from);
        // The driver works in the coordinates of the box that is pressed, so the target's centre
        // is converted into them, even though it lies outside that box.
        const auto target = from.getLocalPoint (&to, to.getLocalBounds().getCentre()).toFloat();
        mouse.down (from.getLocalBounds().getCentre().toFloat());
        // A stop halfway gives the drag a move between the two components before it arrives.
        mouse.drag ((from.getLocalBounds().getCentre().toFloat() + target) / 2.0f);
        mouse.drag (target);
        mouse.up (target);
    }

    // Belongs to the Edit's track; the fixture only points at it.
    AudioFilter* filter = nullptr;
};

TEST_F (SidechainEditorTest, TheColumnsNameTheTracksChannelsAndTheInputsInRowsThatFitTheHeight)
{
    chooseSource ("Kick");
    auto editor = makeEditor();
    EXPECT_EQ (namesOf (editor->sourceList), juce::StringArray ({ "1. Left Bass", "2. Right Bass", "3. Left Kick", "4. Right Kick" }));
    EXPECT_EQ (namesOf (editor->inputList), juce::StringArray ({ "1. Left", "2. Right", "3. Sidechain Trigger" }));

    // Half a row between the own track's pair and the side-chain's.
    struct Case { int height, row; };
    // The row is 25 high at 130, shrinks to 22 at 88 and is still 20 at 60. The gap is half a row
    // in whole pixels: with rows of 25 the third source box starts at 2 * 25 + 12 = 62, while the
    // third input, having no gap above it, starts at 50.
    for (auto c : { Case { 130, 25 }, Case { 88, 22 }, Case { 60, 20 } })
    {
        editor->setSize (EditorComp::defaultWidth, c.height);
        SCOPED_TRACE (c.height);
        EXPECT_EQ (editor->sourceList.boxes[0]->getHeight(), c.row);
        EXPECT_EQ (editor->sourceList.boxes[1]->getY(), c.row);
        EXPECT_EQ (editor->sourceList.boxes[2]->getY(), 2 * c.row + c.row / 2);
        EXPECT_EQ (editor->inputList.boxes[2]->getY(), 2 * c.row);
    }

    // Without a source the side-chain's pair is named for what it would be.
    chooseSource ("<none>");
    EXPECT_EQ (namesOf (makeEditor()->sourceList)[2], "3. Left Sidechain track");
}

TEST_F (SidechainEditorTest, DraggingBetweenTheColumnsEitherWayAddsOneWireWithUndo)
{
    chooseSource ("Kick");
    auto& um = edit->getUndoManager();

    struct Case { const char* what; bool fromSource; int sourceBox, inputBox; WirePairs wires; };
    // The wires are what the filter must hold after the drag. Source comes first in each pair
    // whichever way the mouse went, so the first two cases expect the same { 2, 0 }.
    const Case cases[] =
    {
        { "source 3 onto input 1",            true,  2, 0, { { 2, 0 } } },
        { "input 1 onto source 3",            false, 2, 0, { { 2, 0 } } },
        { "a pair already wired",             true,  1, 1, { { 1, 1 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the third case uses source box 1, and it starts with its wire in place: the drag
        // must neither double the wire nor remove it.
        setWires (c.sourceBox == 1 ? WirePairs { { 1, 1 } } : WirePairs {});
        auto editor = makeEditor();
        auto& source = *editor->sourceList.boxes[c.sourceBox];
        auto& input = *editor->inputList.boxes[c.inputBox];

        um.beginNewTransaction();
        if (c.fromSource)
            dragBetween (source, input);
        else
            dragBetween (input, source);

        EXPECT_EQ (wiresOf (*filter), c.wires);
        // The drag must leave nothing on show: no arrow on the source box and no highlight on
        // either end.
        EXPECT_EQ (source.arrow, nullptr);
        EXPECT_FALSE (input.highlighted || source.highlighted);
    }

    // Within a column, or onto nothing, no wire comes.
    setWires ({});
    auto editor = makeEditor();
    dragBetween (*editor->sourceList.boxes[0], *editor->sourceList.boxes[3]);
    dragBetween (*editor->inputList.boxes[0], editor->inputLabel);
    EXPECT_TRUE (wiresOf (*filter).empty());

    // One transaction is begun before the drag and another after it, so the undo takes back that
    // one wire and nothing else.
    um.beginNewTransaction();
    dragBetween (*editor->sourceList.boxes[3], *editor->inputList.boxes[2]);
    EXPECT_EQ (wiresOf (*filter), (WirePairs { { 3, 2 } }));
    um.beginNewTransaction();
    ASSERT_TRUE (um.undo());
    EXPECT_TRUE (wiresOf (*filter).empty());
}

TEST_F (SidechainEditorTest, AWiresEndDragsToAnotherBoxOrOffIntoNothing)
{
    chooseSource ("Kick");

    // An index of -1 means no box on that side. With both at -1 the wire is dropped on empty
    // space, which removes it.
    struct Case { const char* what; bool grabInputEnd; int dropSource, dropInput; WirePairs wires; };
    const Case cases[] =
    {
        { "the input end onto input 2",  true,  -1,  1, { { 2, 1 } } },
        { "the input end onto nothing",  true,  -1, -1, {} },
        { "the source end onto source 1", false, 0, -1, { { 0, 0 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setWires ({ { 2, 0 } });
        auto editor = makeEditor();
        const auto line = editor->getWireLine (0);
        // A line of no length is what a wire without its boxes gives, and there would be no end to
        // grab.
        ASSERT_GT (line.getLength(), 0.0f);

        // A press on the wire near the grabbed end.
        const auto press = line.getPointAlongLineProportionally (c.grabInputEnd ? 0.85f : 0.15f);
        ASSERT_EQ (editor->findWireAt (press), 0);
        // Which end a press takes depends on the side of this x position it falls on, so the case
        // must press on the side it means to.
        EXPECT_EQ (press.x >= editor->getWidth() * 0.4375f, c.grabInputEnd);

        // The default drop lies between the columns, just above the bottom edge, where there is no
        // box.
        juce::Point<float> drop (editor->getWidth() * 0.5f, (float) editor->getHeight() - 2.0f);

        if (c.dropInput >= 0)
            drop = editor->getLocalPoint (editor->inputList.boxes[c.dropInput], editor->inputList.boxes[c.dropInput]->getLocalBounds().getCentre()).toFloat();
        else if (c.dropSource >= 0)
            drop = editor->getLocalPoint (editor->sourceList.boxes[c.dropSource], editor->sourceList.boxes[c.dropSource]->getLocalBounds().getCentre()).toFloat();

        // The overlay takes the presses on wires. The points are in the editor's coordinates and
        // are passed on unchanged, so the overlay must share the editor's origin.
        fervaline_test::MouseDriver mouse (editor->overlay);
        mouse.down (press);
        EXPECT_EQ (editor->selectedWire, 0);
        mouse.drag (press + juce::Point<float> (0.0f, 3.0f));     // under 11 pixels: nothing yet
        EXPECT_EQ (wiresOf (*filter), (WirePairs { { 2, 0 } }));
        mouse.drag ((press + drop) / 2.0f);
        mouse.drag (drop);
        mouse.up (drop);

        EXPECT_EQ (wiresOf (*filter), c.wires);
    }
}

TEST_F (SidechainEditorTest, DeleteRemovesTheSelectedWireAndNothingStaysSelected)
{
    chooseSource ("Kick");
    // Two wires, so that after the first is deleted the other moves to index 0. A selection kept
    // by index would then wrongly show it as selected.
    setWires ({ { 2, 0 }, { 0, 1 } });
    auto editor = makeEditor();

    // No wire selected: the key goes on.
    EXPECT_FALSE (fervaline_test::pressKey (*editor, juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (filter->countWires(), 2);

    // Paints the whole editor afresh at each call and counts the clearly red pixels. The count of
    // 0 before the click shows that nothing else in the editor is red enough to be mistaken for a
    // selection.
    auto redPixels = [&]
    {
        auto image = fervaline_test::paintToImage (*editor);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto p = image.getPixelAt (x, y); p.getRed() > 180 && p.getGreen() < 110 && p.getBlue() < 110)
                    ++n;

        return n;
    };

    EXPECT_EQ (redPixels(), 0);
    fervaline_test::MouseDriver mouse (editor->overlay);
    mouse.click (editor->getWireLine (0).getPointAlongLineProportionally (0.5f));
    EXPECT_GT (redPixels(), 0) << "the selected wire is outlined in red";

    EXPECT_TRUE (fervaline_test::pressKey (*editor, juce::KeyPress (juce::KeyPress::backspaceKey)));

    EXPECT_EQ (wiresOf (*filter), (WirePairs { { 0, 1 } }));
    EXPECT_EQ (redPixels(), 0) << "the wire that took its place is not selected";
    // With nothing selected the delete key must be refused as well, and the remaining wire must
    // survive it.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (filter->countWires(), 1);
}

TEST_F (SidechainEditorTest, WiresAreDrawnBetweenTheirBoxesAndThoseNamingNoBoxAreNot)
{
    chooseSource ("Kick");
    // With four source boxes and three inputs, source 9 and input 7 do not exist. Those two wires
    // stay in the filter and keep their indices, 1 and 2, but have nothing to be drawn between.
    setWires ({ { 2, 0 }, { 9, 0 }, { 1, 7 } });
    auto editor = makeEditor();
    const auto image = fervaline_test::paintToImage (*editor);

    auto centreOf = [&] (IOComp& a, IOComp& b)
    {
        // Both connection points are asked for in the editor's coordinates, so their mean is a
        // pixel position in the painted image.
        return (a.getConnectionPoint (*editor) + b.getConnectionPoint (*editor)) / 2;
    };

    auto isArrow = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getPerceivedBrightness() > 0.5f; };

    EXPECT_TRUE (isArrow (centreOf (*editor->sourceList.boxes[2], *editor->inputList.boxes[0])));
    EXPECT_FALSE (isArrow (centreOf (*editor->sourceList.boxes[3], *editor->inputList.boxes[2])));     // control: no wire there

    for (int wire : { 1, 2 })
        EXPECT_EQ (editor->getWireLine (wire).getLength(), 0.0f) << "wire " << wire << " names a box that is not there";

    EXPECT_EQ (editor->findWireAt (editor->getWireLine (0).getPointAlongLineProportionally (0.5f)), 0);
    // -1 is the answer where no wire passes, here at the top edge between the columns.
    EXPECT_EQ (editor->findWireAt ({ editor->getWidth() * 0.5f, 2.0f }), -1);
}
