/*
 * Drives the patch bay editor with simulated mouse and key input and checks the wires that end up
 * in the plug-in. A test starts with open(), which builds an Edit from XML with two patch bays on
 * one track and shows an editor for the first of them in a plain window. Mouse events then go to a
 * channel box, to make wires, or to the overlay, to select and move them. Results are read back
 * from the plug-in through wiresOf(), or from the editor's own selection, slider and highlight
 * state.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "ClipXml.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/PatchBayEditor.h"
#include "ui/propertypanels/PatchBayFilterSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>

using namespace fervaline_test;
using namespace fervaline_engine;
using namespace PatchBayEditor;

namespace
{
    // A copy of one wire's values, so that a whole patch can be compared with a literal list. The
    // gain is compared exactly, which works because the gains used in these lists, 0, -3 and -6,
    // have exact float values.
    struct WireState
    {
        int source, dest;
        float gainDb;
        bool operator== (const WireState& o) const  { return source == o.source && dest == o.dest && gainDb == o.gainDb; }
    };

    // GoogleTest uses this operator to print a failed comparison, so a wire reads as "0->1 @ -6"
    // and not as raw bytes.
    std::ostream& operator<< (std::ostream& os, const WireState& w)
    {
        return os << w.source << "->" << w.dest << " @ " << w.gainDb;
    }

    // The wires come out in the plug-in's index order, so a comparison with an expected list
    // checks their order as well as their values.
    std::vector<WireState> wiresOf (const PatchBayFilter& bay)
    {
        std::vector<WireState> wires;

        for (int i = 0; i < bay.getNumWires(); ++i)
        {
            auto* w = bay.getWire (i);
            wires.push_back ({ w->sourceChannel.get(), w->destChannel.get(), w->gainDb.get() });
        }

        return wires;
    }

    // The centre is in the component's own coordinates. It must be converted, as pointOf() does,
    // before it is handed to a mouse driver that works on another component.
    juce::Point<float> centreOf (juce::Component& c)   { return c.getLocalBounds().getCentre().toFloat(); }
}

//==============================================================================
/** A patch bay on a track (two channels each side, named from the chain's ends), its editor
    at 400 x 160 inside a stand-in window. */
class PatchBayEditorTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    void TearDown() override
    {
        // The editor was built on a reference to the patch bay, so it is destroyed before the base
        // fixture tears down.
        editor = nullptr;
        WindowTest::TearDown();
    }

    // The given XML becomes the children of the first patch bay, while the second stays without
    // any. This must run before input(), output(), onWire() or overlay(), which all dereference
    // the editor made here.
    PatchBayFilter& open (const juce::String& wires = {})
    {
        openEditFromXml ("<EDIT>" + track ("A", "<FILTER type=\"patchbay\">" + wires + "</FILTER><FILTER type=\"patchbay\"/>")
                         + "</EDIT>");
        auto filters = collectAudioTracks (*edit)[0]->getPluginList().getFilters();
        bay = dynamic_cast<PatchBayFilter*> (filters[0]);
        other = dynamic_cast<PatchBayFilter*> (filters[1]);

        // An exception is used because GoogleTest's ASSERT macros need a function that returns
        // void, and this one returns a reference.
        if (bay == nullptr || other == nullptr)
            throw std::runtime_error ("no patch bays");

        window.setBounds (0, 0, 600, 300);
        window.setVisible (true);     // boxes are found under the mouse only in a shown window
        editor = std::make_unique<EditorComp> (*bay, SelectableList { bay });
        window.addAndMakeVisible (*editor);
        editor->setBounds (20, 20, 400, 160);
        return *bay;
    }

    // Channels count from 0 here, while the captions count from 1: input (0) is the box named "1.
    // Left". The box is dereferenced unchecked, so the channel must be below getNumBoxes().
    IOComp& input (int channel)     { return *editor->getInputs().getBox (channel); }
    IOComp& output (int channel)    { return *editor->getOutputs().getBox (channel); }

    /** A point of the box given in the coordinates of another. */
    static juce::Point<float> pointOf (juce::Component& from, juce::Component& target)
    {
        // A driver made for one box takes points in that box's coordinates even when the mouse is
        // over another one. The target's centre is therefore converted from the target's space
        // into that of the box where the press began.
        return from.getLocalPoint (&target, centreOf (target));
    }

    /** A point on a wire's shaft, a quarter or three quarters along it, in overlay coordinates. */
    juce::Point<float> onWire (int index, float along)
    {
        // The proportion 0 is the start of the line and 1 its end. The tests press at 0.15 to take
        // the input end, at 0.85 to take the output end and at 0.5 just to select. The line
        // belongs to the wire's present position, so a point has to be fetched again after the
        // wire has moved.
        auto line = editor->getWireLine (*bay->getWire (index));
        return line->getPointAlongLineProportionally (along);
    }

    juce::Component& overlay()      { return editor->getOverlay(); }

    SelectableClass::Registrations registrations;
    juce::Component window;
    std::unique_ptr<EditorComp> editor;
    // Neither pointer owns its plug-in. Both are null until open() has found the two filters in
    // the track's chain.
    PatchBayFilter* bay = nullptr;
    PatchBayFilter* other = nullptr;
};

//==============================================================================
TEST_F (PatchBayEditorTest, APatchBayShowsOnlyItsEditorAndDelete)
{
    open();
    auto* panelClass = dynamic_cast<PatchBayFilterSelectableClass*> (SelectableClass::findClassFor (bay));
    ASSERT_NE (panelClass, nullptr);

    // Describes the rows as "key@x,y,width,height" in grid units, joined in the order in which the
    // set holds them.
    auto keysOf = [] (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            keys.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY)
                      + "," + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return keys.joinIntoString (" ");
    };

    // The editor fills the whole grid, 32 wide and 8 high. The delete button starts at column 28
    // and row 7 and is 4 by 1, so it ends at 32 and 8, in the bottom right corner over the editor.
    EXPECT_EQ (keysOf (panelClass->createPropertySet ({ bay })), "Patch-bay Filter@0,0,32,8 Delete@28,7,4,1");
    EXPECT_EQ (keysOf (panelClass->createPropertySet ({ bay, other })), "Delete@28,7,4,1") << "no editor for two";
}

TEST_F (PatchBayEditorTest, BoxesTakeTheHeightOverTheInputsWithin20To25Pixels)
{
    open();
    ASSERT_EQ (editor->getInputs().getNumBoxes(), 2);
    EXPECT_EQ (input (0).getName(), "1. " + TRANS ("Left"));

    struct Case { int inputs, height, rowHeight; };
    // The row height is the editor's height divided by the number of inputs, cut to a whole number
    // and kept from 20 to 25. 160 / 2 = 80 becomes 25, 160 / 8 is exactly 20, 45 / 2 = 22.5
    // becomes 22, and 160 / 12 = 13 is raised to 20. In that last case the column is 240 high,
    // taller than the editor.
    const Case cases[] = { { 2, 160, 25 }, { 8, 160, 20 }, { 2, 45, 22 }, { 12, 160, 20 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in " + juce::String (c.height));
        juce::StringArray names;

        for (int i = 0; i < c.inputs; ++i)
            names.add ("ch" + juce::String (i));

        // The boxes are given made-up names directly, without changing the plug-in's channels.
        // That is why the refresh after the loop can bring the count back to two.
        editor->getInputs().update (*editor, true, names);
        editor->setSize (400, c.height);
        // A JUCE component is laid out by setSize() only when its size really changes. The first
        // cases keep the 400 x 160 that open() set, so the layout is asked for explicitly.
        editor->resized();
        EXPECT_EQ (input (c.inputs - 1).getHeight(), c.rowHeight);
        // The two outputs follow the height worked out from the inputs: with 12 inputs they are 20
        // high too, although 160 / 2 would allow them 25.
        EXPECT_EQ (output (1).getHeight(), c.rowHeight);
        EXPECT_EQ (editor->getInputs().getHeight(), c.inputs * c.rowHeight);
    }

    editor->refresh();
    EXPECT_EQ (editor->getInputs().getNumBoxes(), 2) << "boxes beyond the channels go";
    EXPECT_EQ (input (1).getName(), "2. " + TRANS ("Right")) << "the others keep their names";
}

TEST_F (PatchBayEditorTest, ADragFromABoxOntoTheOtherSideConnectsThePairAtZeroDecibels)
{
    open();

    struct Case { const char* name; bool fromInput; int from, to; std::vector<WireState> wires; };
    // The cases run one after another on the same patch bay, so each list is the total after that
    // step. In the second case the drag goes from output 0 to input 1, which is stored as source 1
    // and destination 0.
    const Case cases[] = {
        { "input 1 onto output 2", true, 0, 1, { { 0, 1, 0.0f } } },
        { "output 1 onto input 2", false, 0, 1, { { 0, 1, 0.0f }, { 1, 0, 0.0f } } },
        { "the same pair again keeps one wire", true, 0, 1, { { 0, 1, 0.0f }, { 1, 0, 0.0f } } },
        { "input onto input makes none", true, 0, 1, { { 0, 1, 0.0f }, { 1, 0, 0.0f } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& from = c.fromInput ? input (c.from) : output (c.from);
        // The kind of drag is read from the case's name, so the words "onto input makes" in the
        // table must stay as they are for the last case to drop on its own side.
        const bool sameSide = juce::String (c.name).contains ("onto input makes");
        // Equal flags give an input as the target: an input dragged to its own side, or an output
        // dragged to the other side. An input dragged across has true and false and gets an
        // output.
        auto& to = c.fromInput == sameSide ? input (c.to) : output (c.to);

        MouseDriver mouse (from, &services);
        mouse.down (centreOf (from));
        mouse.drag (pointOf (from, to));
        ASSERT_NE (from.getArrow(), nullptr);
        EXPECT_EQ (to.isHighlighted(), ! sameSide);
        EXPECT_TRUE (from.getArrow()->isVisible());

        // Always from the input side to the output side.
        auto* arrowParent = from.getArrow()->getParentComponent();
        // The expected start is the connection point of whichever box is the input. For a drag
        // that began on an output, this is the box under the mouse and not the one that was
        // pressed. It is converted to the arrow's parent because the line is compared in those
        // coordinates.
        const auto expectedStart = arrowParent->getLocalPoint (c.fromInput ? &from : &to,
                                                              (c.fromInput ? from : to).getConnectionPoint());
        if (! sameSide)
            EXPECT_LT (from.getArrow()->getLine().getStart().getDistanceFrom (expectedStart), 0.5f);

        mouse.up (pointOf (from, to));
        EXPECT_EQ (from.getArrow(), nullptr);
        EXPECT_FALSE (to.isHighlighted());
        EXPECT_EQ (wiresOf (*bay), c.wires);
    }

    // Released over nothing: no wire, no arrow left.
    MouseDriver mouse (input (1), &services);
    mouse.dragFromTo (centreOf (input (1)), { 150.0f, 200.0f });
    EXPECT_EQ (bay->getNumWires(), 2);
    EXPECT_EQ (input (1).getArrow(), nullptr);

    // The bound is loose on purpose of the check: undo has to take back at least one of the two
    // wires, however many connections share the step.
    edit->getUndoManager().undo();
    EXPECT_LT (bay->getNumWires(), 2) << "a new wire is an undo step";
}

TEST_F (PatchBayEditorTest, DraggingAnEndOfTheSelectedWireMovesItKeepingItsGainOrDisconnectsIt)
{
    open ("<CONNECTION srcChan=\"0\" dstChan=\"0\" gainDb=\"-6\"/>");
    ASSERT_EQ (bay->getNumWires(), 1);

    // A press on the wire selects it and shows its gain; the tooltip names what a drag does.
    MouseDriver mouse (overlay(), &services);
    const auto nearInput = onWire (0, 0.15f);
    ASSERT_TRUE (overlay().hitTest ((int) nearInput.x, (int) nearInput.y));
    ASSERT_FALSE (overlay().hitTest (200, 150)) << "the overlay lets clicks through away from wires";
    mouse.down (nearInput);
    EXPECT_EQ (editor->getSelectedWire(), 0);
    EXPECT_TRUE (editor->getSlider().isVisible());
    EXPECT_DOUBLE_EQ (editor->getSlider().getValue(), -6.0);

    // The input end: the output box drags on, and a drop on input 2 moves the source.
    mouse.drag (nearInput + juce::Point<float> (4.0f, 0.0f));
    EXPECT_EQ (bay->getNumWires(), 1) << "10 pixels or less move nothing";
    // This drag is far enough to detach the wire. It leaves the plug-in during the drag and not at
    // the drop, so the count is already 0 while the button is down. The point is in editor
    // coordinates but goes to a driver on the overlay, which relies on the two sharing their
    // origin.
    mouse.drag (editor->getLocalPoint (&input (1), centreOf (input (1))));
    EXPECT_EQ (bay->getNumWires(), 0);
    EXPECT_EQ (editor->getSelectedWire(), -1);
    EXPECT_FALSE (editor->getSlider().isVisible());
    EXPECT_TRUE (input (1).isHighlighted());
    mouse.up (editor->getLocalPoint (&input (1), centreOf (input (1))));
    // The gain of -6 dB was carried through the time the wire was detached. A newly made
    // connection would have 0 dB here.
    EXPECT_EQ (wiresOf (*bay), (std::vector<WireState> { { 1, 0, -6.0f } }));

    // The output end, let go over empty space: the wire is gone.
    const auto nearOutput = onWire (0, 0.85f);
    // The point was taken after the move, because the wire now begins at input 2 and its line has
    // changed.
    mouse.down (nearOutput);
    ASSERT_EQ (editor->getSelectedWire(), 0);
    mouse.drag (nearOutput + juce::Point<float> (0.0f, 60.0f));
    mouse.up (nearOutput + juce::Point<float> (0.0f, 60.0f));
    EXPECT_TRUE (wiresOf (*bay).empty());
}

TEST_F (PatchBayEditorTest, DeleteRemovesTheSelectedWireOnceAndTheSliderKeepsTheGainInRange)
{
    open ("<CONNECTION srcChan=\"0\" dstChan=\"0\" gainDb=\"0\"/><CONNECTION srcChan=\"1\" dstChan=\"1\" gainDb=\"-3\"/>");
    // The return value tells whether the editor used the key. False leaves it to be handled
    // elsewhere.
    EXPECT_FALSE (pressKey (*editor, juce::KeyPress (juce::KeyPress::deleteKey))) << "nothing selected: the key goes on";

    MouseDriver mouse (overlay(), &services);
    mouse.click (onWire (0, 0.5f));
    ASSERT_EQ (editor->getSelectedWire(), 0);

    struct Case { double value; float stored; };

    // The stored gain is limited to -90 to 12 dB: 20 is cut to 12, -200 is raised to -90, and
    // -12.5 passes unchanged.
    for (auto c : { Case { 20.0, 12.0f }, Case { -200.0, -90.0f }, Case { -12.5, -12.5f } })
    {
        // The synchronous notification makes the slider's listeners run before setValue() returns,
        // so the gain can be read on the next line.
        editor->getSlider().setValue (c.value, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (bay->getWire (0)->gainDb.get(), c.stored) << c.value;
    }

    EXPECT_TRUE (pressKey (*editor, juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (wiresOf (*bay), (std::vector<WireState> { { 1, 1, -3.0f } }));

    // The wire that moved into the deleted one's place was not chosen: a second press keeps it.
    EXPECT_FALSE (pressKey (*editor, juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (bay->getNumWires(), 1);
    EXPECT_FALSE (editor->getSlider().isVisible());

    edit->getUndoManager().undo();
    EXPECT_EQ (bay->getNumWires(), 2) << "the deletion is undone";
}

TEST_F (PatchBayEditorTest, OnlyTheSelectedWireIsDrawnInTheSelectionColour)
{
    open ("<CONNECTION srcChan=\"0\" dstChan=\"1\" gainDb=\"0\"/>");

    // Counts pixels with red above 150 and both green and blue below 110. The editor is painted
    // afresh at each call, so the same count can be taken before and after the selection.
    auto countReddish = [&]
    {
        auto image = paintToImage (*editor);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto p = image.getPixelAt (x, y); p.getRed() > 150 && p.getGreen() < 110 && p.getBlue() < 110)
                    ++n;

        return n;
    };

    // The count of zero proves that nothing else in the editor falls into this colour range, so
    // the pixels found later come from the selected wire.
    EXPECT_EQ (countReddish(), 0) << "unselected";

    MouseDriver mouse (overlay(), &services);
    mouse.click (onWire (0, 0.5f));
    ASSERT_EQ (editor->getSelectedWire(), 0);
    EXPECT_GT (countReddish(), 20) << "selected";
}
