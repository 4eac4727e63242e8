/*
 * Drives the rack editor's canvas, its boxes, pins and wires, with simulated mouse input, then
 * checks both what the components show and what the rack's state holds. The shared fixture opens
 * an Edit with one track and an empty rack. A typical test adds plug-ins by fraction, opens the
 * canvas, turns pin centres into the pressed component's own coordinates and compares the
 * resulting wires as text. Plug-ins are mostly added before the canvas opens, and scripted answers
 * must be queued before the click or drop that asks for them. Further on, a small panel stands in
 * for a rack window's inputs side, so that a track's routing can be dragged in the same way.
 */
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/RepaintRecorder.h"
#include "../support/WindowTest.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/plugins/NewPluginDragSource.h"
#include "ui/plugins/VSTWindow.h"
#include "ui/rack/RackFilterEditor.h"
#include "ui/rack/RackRouting.h"
#include "ui/rack/RackTooltip.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using namespace RackEditorClasses;

namespace
{
    /** A stereo plug-in with MIDI pins: the everyday box. */
    struct RackBoxFilter  : public AudioFilter
    {
        using AudioFilter::AudioFilter;
        // One string serves as the type name in registration, in createNewFilter and in the drag
        // descriptions, so a box made directly and a box dropped on the canvas are the same kind
        // of plug-in.
        static const char* getPluginName()                      { return "testRackBox"; }
        juce::String getName() const override                   { return "Rack Box"; }
        juce::String getPluginType() const override             { return getPluginName(); }
        juce::String getDescription() override                  { return getName(); }
        bool requiresFixedBlockSize() const override            { return false; }
        void initialiseFilter (const NodePrepareInfo&) override {}
        void deinitialiseFilter() override                      {}
        void applyToBuffer (const NodeRenderContext&) override  {}
    };

    void registerTestFilters()
    {
        // The flag lives as long as the process, while SetUp calls this function for each test.
        // Exchange returns the old value and sets the flag in one go, so the first call registers
        // the type and later ones do nothing.
        static bool done = false;

        if (! std::exchange (done, true))
            FilterManager::getInstance()->addBuiltInType (std::make_unique<FilterManager::BuiltInTypeBase<RackBoxFilter>>());
    }

    // Supplies the selection manager that the canvas is built with. It is a fixture member
    // declared before the canvas, so it is destroyed after it.
    struct SelectionOwner  : public juce::Component,
                             public SelectionManager::ComponentWithSelectionManager
    {
        SelectionManager* getSelectionManager() override     { return &selection; }
        SelectionManager selection;
    };

    juce::Point<float> toFloat (juce::Point<int> p)         { return p.toFloat(); }
}

//==============================================================================
class RackCanvasTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the Edit and the scripted services used by the tests
        // come from it. The filter type has to be registered before a test asks the plug-in cache
        // for a box.
        WindowTest::SetUp();
        registerTestFilters();
        openEditFromXml ("<EDIT><TRACK name=\"a\" mediaId=\"1234/a\"/></EDIT>");
        rack = edit->getRackList().addNewRack();
    }

    void TearDown() override
    {
        // The order matters: the canvas was built on the rack and on the selection manager, so it
        // goes first. Then the fixture's hold on the rack is dropped, and only then does the base
        // class tear down what it set up.
        canvas = nullptr;
        rack = nullptr;
        WindowTest::TearDown();
    }

    AudioFilter::Ptr addBox (float x, float y)
    {
        // The position is a fraction of the room left beside the box, not of the whole canvas. On
        // 600 x 400 a box is 100 x 68, so x = 0.2 puts its left edge at 0.2 x 500 = 100. Boxes
        // added this way start without wires, which the tests comparing the complete wire text
        // rely on.
        auto f = edit->getPluginCache().createNewFilter (RackBoxFilter::getPluginName(), {});
        rack->addFilter (f, false, x, y);
        return f;
    }

    RackFilterEditor& openCanvas (int w = 600, int h = 400)
    {
        // The canvas needs the rack and the selection manager to outlive it. The default 600 x 400
        // is the size behind most pixel positions in the tests, so changing it means recalculating
        // them.
        canvas = std::make_unique<RackFilterEditor> (*rack, owner.selection);
        canvas->setLookAndFeel (&lookAndFeel);
        canvas->setBounds (0, 0, w, h);
        canvas->setVisible (true);      // finding the pin under the mouse needs a visible canvas
        return *canvas;
    }

    ConnectionNodule& pinOf (const AudioFilter& f, bool input, int pin)
    {
        // Needs an open canvas. Pin 0 is the MIDI pin and audio channels start at 1, on inputs and
        // outputs alike. The returned reference belongs to the box, so it must not be kept once
        // the box or its pins are rebuilt.
        auto* n = canvas->findNodule (f.getID(), input, pin);
        EXPECT_NE (n, nullptr);
        return *n;
    }

    /** Where a pin's centre lies in another pin's coordinates. */
    juce::Point<float> centreOf (ConnectionNodule& target, ConnectionNodule& from) const
    {
        // The mouse driver takes positions local to the component that was pressed, whereas pin
        // centres are given in the canvas's coordinates. Passing the same pin twice gives the
        // pin's own centre, which is where the drags start.
        return toFloat (from.getLocalPoint (canvas.get(), target.getCentreInContainer()));
    }

    juce::String wires() const
    {
        // Each wire becomes "source.pin>destination.pin", with "R" for an invalid ID, meaning the
        // rack itself. The wires stay in the order the rack holds them, so an expected text must
        // list them in the order they were made. No wires give an empty string.
        juce::StringArray s;

        for (auto* c : rack->getConnections())
            s.add ((c->src.get().isValid() ? c->src.get().toString() : "R") + "." + juce::String (c->srcPin.get()) + ">"
                   + (c->dst.get().isValid() ? c->dst.get().toString() : "R") + "." + juce::String (c->dstPin.get()));

        return s.joinIntoString (" ");
    }

    static juce::String wire (const AudioFilter& a, int srcPin, const AudioFilter& b, int dstPin)
    {
        // Must keep the same format as wires(), since the tests compare the two as plain text. It
        // covers wires between two plug-ins and has no form for the rack's own pins.
        return a.getID().toString() + "." + juce::String (srcPin) + ">" + b.getID().toString() + "." + juce::String (dstPin);
    }

    // Members are destroyed in reverse order, so the canvas goes before the rack, the selection
    // manager and the look-and-feel it points to, even without the explicit release in TearDown.
    DarkLookAndFeel lookAndFeel;
    SelectionOwner owner;
    RackFilterType::Ptr rack;
    std::unique_ptr<RackFilterEditor> canvas;
};

//==============================================================================
// Box sizes follow the canvas and the pin count; pins grow the margin past three a side.
TEST (RackFilterComp, BoxSizeFollowsCanvasAndPinCount)
{
    struct Case { const char* what; int w, h, ins, outs, margin, width, height; };
    // The pin counts include the MIDI pin, so stereo is 3. In these rows the margin is 4 plus 6
    // for each pin past three on the fuller side: 4 pins give 10 and 9 pins give 4 + 6 x 6 = 40.
    // The height less two margins is 60 where there is room and 2 on the small canvases: 60 + 2 x
    // 10 = 80, and 2 + 2 x 40 = 82.
    const Case cases[] = {
        { "600 x 400, stereo",                600, 400, 3, 3,  4, 100, 68 },
        { "tiny canvas keeps room for pins",   60,  20, 3, 3,  4,  40, 10 },
        { "8 outputs, small canvas",          200, 100, 3, 9, 40,  40, 82 },
        { "8 outputs, large canvas",         1200, 800, 3, 9, 40, 128, 140 },
        { "4 inputs",                         600, 400, 4, 3, 10, 100, 80 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int margin = FilterComp::computePinMargin (c.ins, c.outs);
        EXPECT_EQ (margin, c.margin);
        EXPECT_EQ (FilterComp::computeSize (c.w, c.h, margin), juce::Point<int> (c.width, c.height));
    }
}

// Boxes and rack pins are laid out from the rack's tree; fractions from a file are clamped.
TEST_F (RackCanvasTest, BoxesAndPinsAreLaidOutFromTheRack)
{
    auto right = addBox (1.0f, 0.0f);
    auto bad = addBox (0.0f, 0.0f);

    // The bad values are written straight into the tree, as a damaged file would hold them, and
    // before the canvas opens, so its first layout has to cope with them. The plug-in's ID sits in
    // the nested FILTER child, while x and y belong to the FILTERINSTANCE around it.
    for (auto v : rack->state)
        if (v.hasType (IDs::FILTERINSTANCE) && v.getChildWithName (IDs::FILTER)[IDs::id].toString() == bad->getID().toString())
        {
            v.setProperty (IDs::x, std::numeric_limits<double>::quiet_NaN(), nullptr);
            v.setProperty (IDs::y, 7.0, nullptr);
        }

    auto& c = openCanvas();
    auto* rightBox = c.findFilterComp (right->getID());
    auto* badBox = c.findFilterComp (bad->getID());
    ASSERT_NE (rightBox, nullptr);
    ASSERT_NE (badBox, nullptr);
    // A fraction of 1 puts the box flush with the far edge: (600 - 100) x 1 = 500. The bad box's y
    // of 7 is clamped to 1, which gives 400 - 68 = 332, and its NaN x counts as 0.
    EXPECT_EQ (rightBox->getBounds(), juce::Rectangle<int> (500, 0, 100, 68));
    EXPECT_EQ (badBox->getBounds(), juce::Rectangle<int> (0, 400 - 68, 100, 68)) << "NaN is 0, 7 is 1";

    // Rack pins at (i + 1) × h / (n + 1): MIDI and two channels a side.
    ASSERT_EQ (c.rackInputNodules.size(), 3);
    ASSERT_EQ (c.rackOutputNodules.size(), 3);
    // With three pins on a height of 400 the spacing is 400 / 4 = 100, so pin 1 lies at 200 and
    // pin 2 at 300. Inputs sit 20 pixels from the left edge and outputs 20 from the right, at 580.
    EXPECT_EQ (c.rackInputNodules[1]->getCentreInContainer(), juce::Point<int> (20, 200));
    EXPECT_EQ (c.rackOutputNodules[2]->getCentreInContainer(), juce::Point<int> (580, 300));
    EXPECT_TRUE (c.rackInputNodules[0]->isMidi);
    // Direction is seen from inside the rack: a rack input feeds the plug-ins, so it acts as an
    // output, and a rack output receives from them, so its isInput is true.
    EXPECT_FALSE (c.rackInputNodules[0]->isInput) << "a rack input is a source";
    EXPECT_TRUE (c.rackOutputNodules[0]->isInput);

    // Each box: MIDI plus two channels a side.
    EXPECT_EQ (rightBox->nodules.size(), 6);
}

// Pin drags: the 6-pixel threshold, the stored direction, MIDI only to MIDI, loops refused.
TEST_F (RackCanvasTest, DraggingFromPinToPinMakesTheWiresTheRackTakes)
{
    auto a = addBox (0.2f, 0.2f);
    auto b = addBox (0.8f, 0.8f);
    openCanvas();
    edit->getUndoManager().beginNewTransaction();

    {
        SCOPED_TRACE ("5 pixels is no drag, 6 is");
        auto& from = pinOf (*a, false, 1);
        fervaline_test::MouseDriver mouse (from, &services);
        const auto start = centreOf (from, from);
        mouse.down (start);
        // Both distances are measured from the press and not from the previous event, so the
        // second drag is only one pixel further along and yet crosses the threshold.
        mouse.drag (start + juce::Point<float> (5.0f, 0.0f));
        EXPECT_EQ (from.dragConnector, nullptr);
        mouse.drag (start + juce::Point<float> (6.0f, 0.0f));
        ASSERT_NE (from.dragConnector, nullptr);
        // The temporary curve is a child of the canvas and not of the pin, so it can be drawn
        // beyond the pin's small bounds. It exists only between crossing the threshold and the
        // release.
        EXPECT_EQ (from.dragConnector->getParentComponent(), canvas.get());
        mouse.up (start + juce::Point<float> (6.0f, 0.0f));
        EXPECT_EQ (from.dragConnector, nullptr);
        EXPECT_EQ (wires(), "") << "released on nothing";
    }

    struct Case { const char* what; AudioFilter* from; bool fromInput; int fromPin; AudioFilter* to; bool toInput; int toPin; juce::String expected; };
    // The rows share one rack and build on each other, so their order matters. The loop row is
    // refused because the first two rows already feed a into b; on an unwired rack the same drag
    // would close no loop. The refused rows expect an empty string.
    const Case cases[] = {
        { "output to input",                    a.get(), false, 1, b.get(), true,  1, wire (*a, 1, *b, 1) },
        { "reversed: stored with output as src", b.get(), true,  2, a.get(), false, 2, wire (*a, 2, *b, 2) },
        { "MIDI pin onto an audio pin",         a.get(), false, 0, b.get(), true,  1, {} },
        { "audio pin onto a MIDI pin",          a.get(), false, 1, b.get(), true,  0, {} },
        { "a loop back into a",                 b.get(), false, 1, a.get(), true,  1, {} },
        { "MIDI to MIDI",                       a.get(), false, 0, b.get(), true,  0, wire (*a, 0, *b, 0) },
    };

    juce::StringArray expected;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& from = pinOf (*c.from, c.fromInput, c.fromPin);
        auto& to = pinOf (*c.to, c.toInput, c.toPin);
        fervaline_test::MouseDriver mouse (from, &services);
        const auto target = centreOf (to, from);
        mouse.down (centreOf (from, from));
        // A stop halfway starts the drag before the pointer arrives, so the move onto the target
        // is handled as part of a drag already under way, as with a real mouse.
        mouse.drag (target * 0.5f + centreOf (from, from) * 0.5f);
        mouse.drag (target);
        // The highlight is read while the button is still down, because the release clears it.
        // Refusal has to show here already, and not only in the missing wire.
        EXPECT_EQ (to.highlighted, c.expected.isNotEmpty()) << "offered as a target";
        mouse.up (target);
        EXPECT_FALSE (to.highlighted);

        // The expected wires pile up from row to row. A refused drag adds nothing, so the
        // comparison then proves that the earlier wires were left alone too.
        if (c.expected.isNotEmpty())
            expected.add (c.expected);

        EXPECT_EQ (wires(), expected.joinIntoString (" "));
        EXPECT_EQ (canvas->connectors->objects.size(), expected.size()) << "a drawn connection per wire";
    }
}

// Dropping a connection's end on empty canvas removes the wire; undo brings it back.
TEST_F (RackCanvasTest, AnEndDroppedOnNothingDisconnectsAndUndoRestores)
{
    auto a = addBox (0.2f, 0.5f);
    auto b = addBox (0.8f, 0.5f);
    rack->addConnection (a->getID(), 1, b->getID(), 1);
    const auto before = wires();
    ASSERT_EQ (before, wire (*a, 1, *b, 1));
    openCanvas();
    ASSERT_EQ (canvas->connectors->objects.size(), 1);
    // Starts a new undo step, so that the undo further down takes back the drag and not the
    // connection made during set-up.
    edit->getUndoManager().beginNewTransaction();

    auto* connector = canvas->connectors->objects.getFirst();
    // Both points are converted while the connector still has its original bounds, and they are
    // local to it. The point (300, 20) is empty canvas: the boxes take up x from 100 to 200 and
    // from 400 to 500, with their tops at y = 166.
    const auto end = toFloat (connector->getLocalPoint (canvas.get(), pinOf (*b, true, 1).getCentreInContainer()));
    const auto away = toFloat (connector->getLocalPoint (canvas.get(), juce::Point<int> (300, 20)));

    {
        // 4 pixels does not take the end.
        fervaline_test::MouseDriver mouse (*connector, &services);
        mouse.down (end);
        mouse.drag (end + juce::Point<float> (0.0f, -4.0f));
        // A dragEnd of 0 means that no end has been taken, and 2 is the destination end. The press
        // was on b's input, the destination, so 2 is the nearer one.
        EXPECT_EQ (connector->dragEnd, 0);
        mouse.drag (away);
        EXPECT_EQ (connector->dragEnd, 2) << "the end nearer the press";
        mouse.up (away);
    }

    EXPECT_EQ (wires(), "");
    EXPECT_TRUE (canvas->connectors->objects.isEmpty());

    // One undo has to restore the stored wire and its drawn connector together, so the drawing
    // must follow the rack's state and not just the mouse gesture.
    edit->getUndoManager().beginNewTransaction();
    edit->getUndoManager().undo();
    EXPECT_EQ (wires(), before);
    EXPECT_EQ (canvas->connectors->objects.size(), 1);
}

// An end dragged onto another pin moves the wire there, whichever end; a pin the rack refuses
// is not offered, and the wire then comes off.
TEST_F (RackCanvasTest, AnEndDraggedOntoAnotherPinMovesTheWire)
{
    auto a = addBox (0.1f, 0.2f);
    auto b = addBox (0.9f, 0.2f);
    auto c = addBox (0.5f, 0.9f);
    rack->addConnection (a->getID(), 1, b->getID(), 1);
    openCanvas();
    ASSERT_EQ (canvas->connectors->objects.size(), 1);

    // Drags the end of the first wire that is plugged into fromPin over to toPin, and returns
    // whether toPin was highlighted just before the release. The wire must really end at fromPin,
    // as the end is picked by where the press lands.
    auto dragEnd = [&] (ConnectionNodule& fromPin, ConnectionNodule& toPin)
    {
        edit->getUndoManager().beginNewTransaction();
        // Looked up afresh on each call, so a connector that an earlier move has replaced is not
        // used again.
        auto* connector = canvas->connectors->objects.getFirst();

        if (connector == nullptr)
            return false;

        // A real mouse stays where it is while the connection's bounds follow the dragged end.
        fervaline_test::MouseDriver mouse (*connector, &services);
        const auto start = fromPin.getCentreInContainer(), end = toPin.getCentreInContainer();
        // Converts at the moment of the call. The connector's bounds change during the drag, so a
        // local point worked out beforehand would stand for another place on the canvas by the
        // time it was sent.
        auto at = [&] (juce::Point<int> p) { return toFloat (connector->getLocalPoint (canvas.get(), p)); };
        mouse.down (at (start));
        mouse.drag (at ((start + end) / 2));

        // Resting inside the pin a little off its centre, on the side the wire comes from:
        // once the end has snapped to the centre, the wire itself lies under the mouse.
        auto* fixed = &fromPin == connector->getDestinationNodule() ? connector->getSourceNodule()
                                                                    : connector->getDestinationNodule();
        // The fixed end is the one that is not being dragged. If it lies to the left of the
        // target, the pointer rests 3 pixels left of the centre, otherwise 3 pixels right. Moving
        // the wire from b to c keeps a's output fixed on the left, so the offset is -3.
        const auto rest = end + juce::Point<int> (fixed != nullptr && fixed->getCentreInContainer().x < end.x ? -3 : 3, 0);
        // The first event snaps the end to the pin and changes the connector's bounds. The second
        // sends the same canvas point, converted again, and checks that the target stays chosen
        // when the pointer rests over the connector.
        mouse.drag (at (rest));
        mouse.drag (at (rest));

        const bool offered = toPin.highlighted;
        mouse.up (at (rest));
        return offered;
    };

    // The three moves form a chain: a.1>b.1 becomes a.1>c.2, then b.2>c.2, and then the wire is
    // gone. Each call depends on the wire the one before it left behind.
    EXPECT_TRUE (dragEnd (pinOf (*b, true, 1), pinOf (*c, true, 2)));
    EXPECT_EQ (wires(), wire (*a, 1, *c, 2)) << "the arrow end moved";
    EXPECT_TRUE (dragEnd (pinOf (*a, false, 1), pinOf (*b, false, 2)));
    EXPECT_EQ (wires(), wire (*b, 2, *c, 2)) << "the source end moved";
    EXPECT_FALSE (dragEnd (pinOf (*c, true, 2), pinOf (*c, true, 0))) << "audio onto MIDI";
    EXPECT_EQ (wires(), "");
}

// Connections missing their plug-in or pin draw from the stored fractions without a crash;
// a canvas as wide as a box stores 0, never NaN.
TEST_F (RackCanvasTest, BrokenWiresAndZeroRoomAreHarmless)
{
    auto a = addBox (0.5f, 0.5f);
    // The source ID names no plug-in in the rack, and the destination exists but has no pin 77.
    // The wire is appended directly to the state, because the rack's own way of adding connections
    // is not what is being tried here.
    juce::ValueTree broken (IDs::FILTERCONNECTION);
    broken.setProperty (IDs::src, ProjectItemID (77, 9999).toString(), nullptr);
    broken.setProperty (IDs::srcPin, 40, nullptr);
    broken.setProperty (IDs::dst, a->getID().toString(), nullptr);
    broken.setProperty (IDs::dstPin, 77, nullptr);
    rack->state.appendChild (broken, nullptr);

    // This is exactly the smallest box size, so the room left is 40 - 40 = 0 across and 10 - 10 =
    // 0 down. Turning a pixel position back into a fraction would then divide by zero.
    openCanvas (40, 10);
    ASSERT_EQ (canvas->connectors->objects.size(), 1);
    EXPECT_EQ (canvas->connectors->objects[0]->getSourceNodule(), nullptr);

    auto* box = canvas->findFilterComp (a->getID());
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getBounds(), juce::Rectangle<int> (0, 0, 40, 10)) << "no room left either way";
    fervaline_test::MouseDriver mouse (*box->block, &services);
    mouse.dragFromTo ({ 15.0f, 3.0f }, { 25.0f, 5.0f });
    const auto state = rack->state.getChildWithName (IDs::FILTERINSTANCE);
    // The box was added at 0.5, so reading 0 shows that the drag did write a position and that the
    // missing room was handled on the way.
    EXPECT_EQ ((double) state[IDs::x], 0.0);
    EXPECT_TRUE (std::isfinite ((double) state[IDs::y]));
}

// Drawing: the curve in the audio or MIDI colour, the arrow pointing to the destination.
TEST_F (RackCanvasTest, ConnectorIsDrawnInItsKindsColourWithTheArrowTowardTheDestination)
{
    auto a = addBox (0.0f, 0.5f);
    auto b = addBox (1.0f, 0.5f);
    auto c = addBox (0.0f, 0.0f);
    auto d = addBox (1.0f, 0.0f);
    // The connectors are looked up by index below, in the order these wires are added. Changing
    // the order here means changing the indices in the cases.
    rack->addConnection (a->getID(), 1, b->getID(), 1);     // left to right
    rack->addConnection (a->getID(), 0, b->getID(), 0);     // MIDI
    rack->addConnection (d->getID(), 1, c->getID(), 1);     // right to left
    openCanvas();
    ASSERT_EQ (canvas->connectors->objects.size(), 3);

    struct Case { const char* what; int index; juce::Colour colour; bool pointsRight; };
    const Case cases[] = { { "audio", 0, rackEditorAudioConnector, true }, { "MIDI", 1, rackEditorMidiConnector, true },
                           { "destination left of the source", 2, rackEditorAudioConnector, false } };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto& connector = *canvas->connectors->objects[k.index];
        connector.setLookAndFeel (&lookAndFeel);
        const auto probe = fervaline_test::PixelProbe::ofComponent (connector);
        const int midX = connector.getWidth() / 2, midY = connector.getHeight() / 2;
        // The probe is 10 pixels right of the middle, clear of the arrow head, so it hits the
        // curve itself. The tolerance of 40 leaves room for the blended pixels of a thin line.
        EXPECT_TRUE (probe.hasColourAt (midX + 10, midY, k.colour, 40));

        // The tip points toward the destination: the wide base lies on the source's side.
        const int baseSide = k.pointsRight ? -3 : 3;
        // Three pixels below the middle, the arrow's wide base is painted and its narrowing tip is
        // not. When pointing right, midX - 3 must be painted and midX + 3 untouched; when pointing
        // left the two swap over.
        EXPECT_FALSE (probe.isUntouchedAt (midX + baseSide, midY + 3));
        EXPECT_TRUE (probe.isUntouchedAt (midX - baseSide, midY + 3));
        connector.setLookAndFeel (nullptr);
    }
}

// Drops: only the first plug-in asks about auto-connecting; a plug-in already in the rack or
// one refusing racks changes nothing; the position is the point over the canvas's size.
TEST_F (RackCanvasTest, DroppedPluginsJoinTheRack)
{
    auto& c = openCanvas();
    // Enters before dropping, as a real drag does, and checks that the drop clears the drag-over
    // state, including when the plug-in is refused.
    auto drop = [&] (const juce::var& description, juce::Point<int> at)
    {
        const juce::DragAndDropTarget::SourceDetails details (description, nullptr, at);
        c.itemDragEnter (details);
        EXPECT_TRUE (c.dragOver);
        c.itemDropped (details);
        EXPECT_FALSE (c.dragOver);
    };

    auto okCancels = [&]
    {
        int n = 0;

        // Counts the question over everything shown so far, because the list is not cleared
        // between drops. An unchanged count of 1 after the second drop therefore means that
        // nothing new was asked.
        for (auto& item : services.getShownItems())
            n += item.kind == "okCancel" && item.text == "Do you want to auto-connect this filter?" ? 1 : 0;

        return n;
    };

    services.addAnswer (1);     // "Auto-connect"
    drop (createNewPluginDragDescription (RackBoxFilter::getPluginName()), { 150, 100 });
    ASSERT_EQ (rack->getFilters().size(), 1);
    EXPECT_EQ (okCancels(), 1);
    // 150 / 600 and 100 / 400 both give 0.25. A drop divides by the full canvas size, unlike a box
    // drag, which divides by the room left beside the box.
    EXPECT_EQ (rack->getFilterPosition (0), juce::Point<float> (0.25f, 0.25f));
    // Three rack inputs go into the box and its three outputs go to the rack: 3 + 3 = 6. The
    // second drop must leave this number alone.
    EXPECT_EQ (rack->getConnections().size(), 6) << "MIDI and two channels in and out";

    drop (createNewPluginDragDescription (RackBoxFilter::getPluginName()), { 300, 200 });
    EXPECT_EQ (rack->getFilters().size(), 2);
    EXPECT_EQ (okCancels(), 1) << "the second plug-in is not asked about";
    EXPECT_EQ (rack->getConnections().size(), 6);

    drop (createNewPluginDragDescription ("auxsend"), { 300, 200 });
    EXPECT_EQ (rack->getFilters().size(), 2);
    bool bubbled = false;

    for (auto& item : services.getShownItems())
        bubbled = bubbled || (item.kind == "bubble" && item.text == "This type of filter isn't allowed inside a rack!");

    EXPECT_TRUE (bubbled);

    // A block of the rack itself dropped back: nothing moves.
    c.updateNodules();
    auto* first = c.findFilterComp (rack->getFilters()[0]->getID());
    ASSERT_NE (first, nullptr);
    const auto before = rack->state.createCopy();
    // The drag source is reference counted and held here for the whole drop. Comparing complete
    // copies of the state shows that neither the position nor the wires nor the plug-in list
    // changed.
    juce::ReferenceCountedObjectPtr<FilterComponent::DragSource> own (new FilterComponent::DragSource (*first->block));
    drop (juce::var (own.get()), { 10, 10 });
    EXPECT_TRUE (rack->state.isEquivalentTo (before));
}

// A box drag writes its place with undo, one step per drag; far outside it snaps back.
TEST_F (RackCanvasTest, DraggingABoxMovesItAsOneUndoStep)
{
    auto a = addBox (0.0f, 0.0f);
    auto& c = openCanvas();
    auto* box = c.findFilterComp (a->getID());
    ASSERT_NE (box, nullptr);
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    // A real mouse stays where it is while the block moves under it.
    fervaline_test::MouseDriver mouse (*box->block, &services);
    // Converted anew for each event, since the block moves along with the box. With fixed local
    // points, the pointer would appear to travel with the block.
    auto at = [&] (int x, int y) { return box->block->getLocalPoint (canvas.get(), juce::Point<int> (x, y)).toFloat(); };

    mouse.down (at (24, 24));

    // The last step ends at (274, 190), an offset of 250 and 166 from the press. The room is 500 x
    // 332, so both fractions are exactly 0.5. Five events are sent to show that they share one
    // undo step.
    for (int step = 1; step <= 5; ++step)
        mouse.drag (at (24 + 50 * step, 24 + 166 * step / 5));

    mouse.up (at (274, 190));
    EXPECT_EQ (rack->getFilterPosition (0), juce::Point<float> (0.5f, 0.5f));
    EXPECT_EQ (box->getPosition(), juce::Point<int> (250, 166));

    um.beginNewTransaction();
    um.undo();
    EXPECT_EQ (rack->getFilterPosition (0), juce::Point<float> (0.0f, 0.0f)) << "the whole drag in one step";

    // 71 pixels left of the canvas: back where the press started.
    um.beginNewTransaction();
    // The undo changed the stored position; updating here puts the box back at the origin before
    // the next press is measured from it.
    c.updateNodules();
    ASSERT_EQ (box->getPosition(), juce::Point<int> (0, 0));
    mouse.down (at (24, 24));
    mouse.drag (at (124, 24));
    EXPECT_EQ (box->getX(), 100);
    mouse.drag (at (-70, 24));
    EXPECT_FALSE (box->draggedOut) << "70 pixels is still inside";
    mouse.drag (at (-71, 24));
    EXPECT_TRUE (box->draggedOut);
    // Going past the limit settles the gesture. Coming back inside and releasing at x = 200 must
    // not place the box there, so the stored position stays at 0.
    mouse.drag (at (200, 24));
    mouse.up (at (200, 24));
    EXPECT_EQ (rack->getFilterPosition (0), juce::Point<float> (0.0f, 0.0f));
}

// The rack's window shows the canvas, and the rack's paste finds it.
TEST_F (RackCanvasTest, TheRacksWindowShowsTheCanvas)
{
    EXPECT_EQ (createRackEditorComponent (*rack->windowState), nullptr) << "no selection manager for the Edit";

    // Ties the selection manager to the Edit. Without this the editor component cannot be created,
    // as the null result above shows.
    owner.selection.setEditViewState (&edit->getViewState(), edit.get());
    auto editor = createRackEditorComponent (*rack->windowState);
    auto* shown = dynamic_cast<RackFilterEditor*> (editor.get());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (&shown->rack, rack.get());
    EXPECT_EQ (RackFilterEditor::findEditorFor (*rack), shown);
    // The lookup must follow the editor's lifetime: once the component is deleted it returns null
    // and not a stale pointer.
    editor = nullptr;
    EXPECT_EQ (RackFilterEditor::findEditorFor (*rack), nullptr);

    // Through the program's window opener, as a click on a rack block opens it.
    VSTWindowOpener opener;
    PluginWindowState::setWindowOpener (&opener);
    rack->windowState->showWindowNow();
    ASSERT_NE (rack->windowState->window, nullptr);
    auto* window = rack->windowState->window->getWindow();
    ASSERT_NE (window, nullptr);
    auto* canvasShown = RackFilterEditor::findEditorFor (*rack);
    ASSERT_NE (canvasShown, nullptr);
    EXPECT_TRUE (window->isParentOf (canvasShown));
    EXPECT_EQ (window->getName(), "Plugin Rack: " + rack->name.get());
    rack->windowState->closeWindow();
    // The opener is a local object registered globally, so it has to be unregistered before it
    // goes out of scope. The window is closed first, while the opener still exists.
    PluginWindowState::setWindowOpener (nullptr);
    EXPECT_EQ (RackFilterEditor::findEditorFor (*rack), nullptr);
}

// Right-clicks on pins: side-chain sources on a box's inputs ("Left + Right" only with a next
// input), removal on the rack's pins (never the MIDI pin).
TEST_F (RackCanvasTest, PinMenusTakeSidechainsAndRemoveRackPins)
{
    auto a = addBox (0.5f, 0.5f);
    auto& c = openCanvas();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // Right-clicks a pin and returns the text of the menu shown, or an empty string if there was
    // none. An answer of 0 queues nothing, so the menu is only looked at. Earlier items are
    // cleared first, so that an old menu cannot pass for the new one.
    auto menuFor = [&] (ConnectionNodule& pin, int answer) -> juce::String
    {
        services.clearShownItems();
        if (answer != 0)
            services.addAnswer (answer);

        fervaline_test::MouseDriver mouse (pin, &services);
        mouse.click (centreOf (pin, pin), right);
        juce::String shown;

        for (auto& item : services.getShownItems())
            if (item.kind == "menu")
                shown = item.text;

        return shown;
    };

    struct Case { const char* what; bool input; int pin; bool offersBoth; };
    // A stereo box has audio inputs 1 and 2. Input 1 can take Left + Right because input 2 follows
    // it; after input 2 there is no further pin for the second channel.
    const Case cases[] = { { "first input", true, 1, true }, { "second input", true, 2, false } };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        const auto shown = menuFor (pinOf (*a, k.input, k.pin), 0);
        EXPECT_TRUE (shown.contains ("Use this input as a side-chain from:")) << shown;
        EXPECT_TRUE (shown.contains ("Left")) << shown;
        EXPECT_EQ (shown.contains ("Left + Right"), k.offersBoth) << shown;
    }

    EXPECT_EQ (menuFor (pinOf (*a, true, 0), 0), "") << "MIDI pins have no menu";
    EXPECT_EQ (menuFor (pinOf (*a, false, 1), 0), "") << "box outputs have no menu";

    // Left + Right of the first track into input 1: the rack gains side-chain inputs.
    const int inputsBefore = rack->getInputNames().size();
    menuFor (pinOf (*a, true, 1), 7);
    // Two channels were picked, so the rack gains one input for each of them.
    EXPECT_EQ (rack->getInputNames().size(), inputsBefore + 2);

    // A rack input pin: removal; the MIDI pin stays first.
    c.updateNodules();
    const auto shown = menuFor (*c.rackInputNodules[1], 1);
    EXPECT_TRUE (shown.contains ("Remove this input")) << shown;
    EXPECT_EQ (rack->getInputNames().size(), inputsBefore + 1);
    c.updateNodules();
    EXPECT_TRUE (c.rackInputNodules[0]->isMidi);
    EXPECT_TRUE (menuFor (*c.rackOutputNodules[1], 0).contains ("Remove this output"));
    EXPECT_EQ (menuFor (*c.rackInputNodules[0], 0), "");
}

// The canvas: a hint while the rack is empty, a red frame while the rack is selected.
TEST_F (RackCanvasTest, EmptyRackHintAndSelectionFrame)
{
    auto& c = openCanvas();
    // The area is 300 x 40 pixels, centred on the 600 x 400 canvas. The box added later covers 100
    // x 68 pixels in the top left corner and does not touch it, so a leftover hint is the one
    // thing that could change pixels here.
    const auto hint = juce::Rectangle<int> (150, 180, 300, 40);
    const auto fill = containerBackground.overlaidWith (textColour.contrasting().withAlpha (0.24f));

    // Counts the pixels that differ from the plain background by more than a tolerance of 3. Drawn
    // text shows up as a count above 20 without tying the check to a font or to exact glyph
    // shapes.
    auto changedIn = [&] (const fervaline_test::PixelProbe& probe, juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += probe.hasColourAt (x, y, fill, 3) ? 0 : 1;

        return n;
    };

    {
        const auto probe = fervaline_test::PixelProbe::ofComponent (c);
        EXPECT_GT (changedIn (probe, hint), 20) << "the hint is drawn";
        EXPECT_TRUE (probe.hasColourAt (300, 0, fill));
    }

    owner.selection.selectOnly (rack.get());
    // The canvas learns of the selection through messages, so the loop has to run before the frame
    // can be checked.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return c.isShownSelected(); }, 5000));
    addBox (0.0f, 0.0f);

    {
        const auto probe = fervaline_test::PixelProbe::ofComponent (c);
        EXPECT_EQ (changedIn (probe, hint), 0) << "no hint once a plug-in is in";
        // The same pixel had the background colour before, so the red comes from the selection.
        // Row 399 is the last one of a canvas 400 pixels high.
        EXPECT_TRUE (probe.hasColourAt (300, 0, red));
        EXPECT_TRUE (probe.hasColourAt (300, 399, red));
    }
}

// The channel menu: both sections on a right-click of the empty canvas, the inputs alone on
// their button; deleting input label 1 removes pin 1, never the MIDI pin.
TEST_F (RackCanvasTest, ChannelMenusAddRenameAndDeletePins)
{
    auto& c = openCanvas();
    // Returns the text of the latest menu. The shown items are never cleared in this test, so the
    // loop runs to the end and keeps the last match.
    const auto lastMenu = [&]
    {
        juce::String shown;

        for (auto& item : services.getShownItems())
            if (item.kind == "menu")
                shown = item.text;

        return shown;
    };

    fervaline_test::MouseDriver mouse (c, &services);
    mouse.click ({ 300.0f, 350.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    auto both = lastMenu();
    EXPECT_TRUE (both.contains ("New Input Channel") && both.contains ("New Output Channel")) << both;

    c.buttonClicked (&c.inputChannelsButton);
    auto inputsOnly = lastMenu();
    EXPECT_TRUE (inputsOnly.contains ("Delete Input Channel")) << inputsOnly;
    EXPECT_FALSE (inputsOnly.contains ("Output")) << inputsOnly;

    const auto inputs = rack->getInputNames();
    ASSERT_EQ (inputs.size(), 3);
    EXPECT_TRUE (rack->getInputPinLabels()[0].startsWith ("1")) << rack->getInputPinLabels()[0];
    // The label of pin 0 starts with "1", so labels count from one while pins count from zero. The
    // MIDI pin's label must stay out of the menu, because renaming and deleting are for the
    // channels after it.
    EXPECT_FALSE (inputsOnly.contains (rack->getInputPinLabels()[0])) << "the MIDI pin is not offered: " << inputsOnly;
    EXPECT_TRUE (inputsOnly.contains (rack->getInputPinLabels()[1])) << inputsOnly;

    struct Case { const char* what; int answer; const char* text; juce::StringArray expected; };
    // Each row starts from the names the previous one left. Answer 1001 renames the pin at index 2
    // and 2000 deletes the one at index 1, so the last row removes the first channel and "R2"
    // moves up to index 1.
    const Case cases[] = {
        { "new input",           1,    "side", { inputs[0], inputs[1], inputs[2], "side" } },
        { "rename input 2",      1001, "R2",   { inputs[0], inputs[1], "R2", "side" } },
        { "delete input label 1", 2000, "",    { inputs[0], "R2", "side" } },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        services.addAnswer (k.answer);

        // Deleting asks for no name. Queuing a text only where there is one keeps a stray answer
        // from being taken by a later name box.
        if (juce::String (k.text).isNotEmpty())
            services.addTextAnswer (k.text);

        c.buttonClicked (&c.inputChannelsButton);
        EXPECT_EQ (rack->getInputNames(), k.expected);
    }

    // Names are trimmed, blanks alone become "Unnamed", a cancelled box adds nothing.
    const auto outputs = rack->getOutputNames();
    // The blank name adds an output at index 3 called "Unnamed", then 3001 renames index 2 to
    // "Send" without its spaces. The third round queues a menu choice but no text, so the number
    // of outputs stays at four.
    services.addAnswer (2);
    services.addTextAnswer ("   ");
    c.buttonClicked (&c.outputChannelsButton);
    services.addAnswer (3001);
    services.addTextAnswer ("  Send  ");
    c.buttonClicked (&c.outputChannelsButton);
    services.addAnswer (2);     // no text answer: cancelled
    c.buttonClicked (&c.outputChannelsButton);
    EXPECT_EQ (rack->getOutputNames(), juce::StringArray (outputs[0], outputs[1], "Send", "Unnamed"));
}

// A pin's name: 6 pixels left of an input pin's centre, 6 right of an output's; one per pin,
// kept while the pin is a drag's target and gone with the highlight.
TEST_F (RackCanvasTest, PinNamesAreShownBesideThePins)
{
    auto a = addBox (0.5f, 0.5f);
    openCanvas();

    auto& input = pinOf (*a, true, 1);
    auto& output = pinOf (*a, false, 2);

    struct Case { const char* what; ConnectionNodule* pin; bool left; };
    const Case cases[] = { { "input", &input, true }, { "output", &output, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Shown twice on purpose: the count below must still be one for this pin.
        c.pin->showTooltip();
        c.pin->showTooltip();
        auto* label = RackTooltip::findTooltipFor (c.pin);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getParentComponent(), canvas.get());
        EXPECT_EQ (label->getName(), c.pin->getName());
        const int centreX = c.pin->getCentreInContainer().x;

        // The label is placed on the outer side of the box, so its edge nearest the pin is
        // measured: the right edge for an input and the left edge for an output.
        if (c.left)
            EXPECT_EQ (label->getRight(), centreX - RackTooltip::gap);
        else
            EXPECT_EQ (label->getX(), centreX + RackTooltip::gap);

        int shown = 0;

        // Entries in the list can be null, hence the check before reading the owner.
        for (auto& t : RackTooltip::getAllTooltips())
            shown += t != nullptr && t->owner.getComponent() == c.pin ? 1 : 0;

        EXPECT_EQ (shown, 1) << "a new one replaces the old";
        RackTooltip::dismissTooltipFor (c.pin);
        EXPECT_EQ (RackTooltip::findTooltipFor (c.pin), nullptr);
    }

    // Highlighting a pin as a drag target shows its name without an explicit call, and removing
    // the highlight has to take the name away again.
    input.setHighlighted (true);
    EXPECT_NE (RackTooltip::findTooltipFor (&input), nullptr);
    input.setHighlighted (false);
    EXPECT_EQ (RackTooltip::findTooltipFor (&input), nullptr);
}

// Past 70 pixels outside, through the window system: the box becomes a plug-in drag.
TEST_F (RackCanvasTest, ABoxDraggedFarOutBecomesAPluginDrag)
{
    auto a = addBox (0.0f, 0.0f);
    auto& c = openCanvas();
    // The drag goes to x = -80 on the canvas. With the canvas at 300 on the desktop, that is 220,
    // so the pointer leaves the window but stays at a positive screen position.
    c.setTopLeftPosition (300, 300);
    c.addToDesktop (0);
    auto* box = c.findFilterComp (a->getID());
    ASSERT_NE (box, nullptr);

    const auto button = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<int> press (24, 24);
    // The first event has no button down and brings the pointer to the spot; the second, at the
    // same place, is then seen as a press.
    fervaline_test::sendMouseThroughPeer (c, press, {});
    fervaline_test::sendMouseThroughPeer (c, press, button);

    // Steps of 8 from 24 land on -72, the first point past the 70 pixel limit, and then exactly on
    // -80, where the button is released below.
    for (int x = press.x; x >= -80; x -= 8)
        fervaline_test::sendMouseThroughPeer (c, { x, press.y }, button);

    EXPECT_TRUE (box->draggedOut);
    EXPECT_TRUE (c.isDragAndDropActive()) << "a plug-in drag a track accepts";
    EXPECT_EQ (rack->getFilterPosition (0), juce::Point<float> (0.0f, 0.0f)) << "snapped back";
    fervaline_test::sendMouseThroughPeer (c, { -80, press.y }, {});
    // Ending a drag can leave an animation running. Both must be over before the canvas is taken
    // off the desktop and destroyed.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        return ! c.isDragAndDropActive() && ! juce::Desktop::getInstance().getAnimator().isAnimating();
    }));
    c.removeFromDesktop();
}

// A plug-in taken out of the rack takes its box along; the others are still found.
TEST_F (RackCanvasTest, ARemovedPluginLosesItsBox)
{
    auto a = addBox (0.2f, 0.5f);
    auto b = addBox (0.8f, 0.5f);
    rack->addConnection (a->getID(), 1, b->getID(), 1);
    auto& c = openCanvas();
    ASSERT_NE (c.findFilterComp (a->getID()), nullptr);

    a->removeFilter();
    // No messages are delivered in between, so the lookup has to notice the removed plug-in by
    // itself.
    EXPECT_EQ (c.findFilterComp (a->getID()), nullptr);
    ASSERT_NE (c.findFilterComp (b->getID()), nullptr);
    EXPECT_EQ (c.findNodule (b->getID(), true, 1)->getParentComponent(), c.findFilterComp (b->getID()));

    // A connector that is still listed must not point at a pin of the deleted box. An empty list
    // passes as well.
    for (auto* connector : c.connectors->objects)
        EXPECT_EQ (connector->getSourceNodule(), nullptr);
}

// The rack removed while its window is open: the window goes with the rack, undo brings the
// rack back, and a canvas still holding the removed rack stays usable.
TEST_F (RackCanvasTest, RemovingTheRackWhileItsCanvasIsOpenIsHarmless)
{
    auto a = addBox (0.3f, 0.3f);
    auto& c = openCanvas();
    owner.selection.setEditViewState (&edit->getViewState(), edit.get());
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    // The fixture still holds the rack, so the object lives on after leaving the Edit's list. That
    // is the state in which the canvas is drawn, clicked and dragged below.
    edit->getRackList().removeRackType (rack.get());
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (edit->getRackList().size(), 0);

    // The canvas kept by this test still draws, takes clicks and a box drag.
    c.repaint();
    (void) fervaline_test::PixelProbe::ofComponent (c);
    fervaline_test::MouseDriver mouse (c, &services);
    mouse.click ({ 300.0f, 200.0f });
    auto* box = c.findFilterComp (a->getID());
    ASSERT_NE (box, nullptr);
    fervaline_test::MouseDriver boxMouse (*box->block, &services);
    boxMouse.dragFromTo ({ 20.0f, 20.0f }, { 40.0f, 30.0f });
    canvas = nullptr;

    um.beginNewTransaction();
    um.undo();
    ASSERT_EQ (edit->getRackList().size(), 1);
    // Undo puts a rack back into the list, and the fixture takes its pointer from there and does
    // not rely on the one it was holding.
    rack = edit->getRackList().getRackType (0);

    // Through the program's window: removing the last hold on the rack closes its window.
    VSTWindowOpener opener;
    PluginWindowState::setWindowOpener (&opener);
    rack->windowState->showWindowNow();
    ASSERT_NE (RackFilterEditor::findEditorFor (*rack), nullptr);
    // A safe pointer becomes null when its component is deleted, so the window's canvas can be
    // checked afterwards without touching freed memory.
    const juce::Component::SafePointer<juce::Component> shown (RackFilterEditor::findEditorFor (*rack));
    um.beginNewTransaction();
    edit->getRackList().removeRackType (rack.get());
    rack = nullptr;
    // The undo history can keep the removed rack alive for a later undo. Both it and the fixture's
    // own pointer have to let go before the rack, and its window with it, can disappear.
    um.clearUndoHistory();
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (shown.getComponent(), nullptr);
    PluginWindowState::setWindowOpener (nullptr);
}

//==============================================================================
namespace
{
    /** A rack window's inputs panel as the connections see it: the rack's pins down its right
        edge, one box of a track's rack plug-in with its Left and Right pins. */
    struct InputsPanel  : public juce::Component,
                          public TrackConnectionPanel
    {
        // Fits a 150 x 400 panel. The rack pins are created with an empty ID and the box pins with
        // the instance's ID, which tells the two sides apart. With four inputs the rack pins lie
        // at y = 80, 160, 240 and 320. Pins are made once, so inputs added to the rack later get
        // none.
        InputsPanel (RackFilterType& rack, RackFilter& instance)  : instanceID (instance.getID())
        {
            setBounds (0, 0, 150, 400);
            const auto names = rack.getInputNames();

            for (int i = 0; i < names.size(); ++i)
            {
                auto* pin = rackPins.add (new ConnectionNodule (rack, names[i], i, true, i == 0, true, {}));
                addAndMakeVisible (pin);
                const int y = (i + 1) * getHeight() / (names.size() + 1);
                pin->setPinPosition (getWidth() - 20, y, getWidth() + 2, y);
            }

            box.setBounds (20, 150, 60, 60);
            addAndMakeVisible (box);

            for (int c = 0; c < 2; ++c)
            {
                auto* pin = boxPins.add (new ConnectionNodule (rack, c == 0 ? "Left" : "Right", c, false, false, true, instanceID));
                box.addAndMakeVisible (pin);
                pin->setPinPosition (50, 20 + 20 * c, 30, 30);
            }
        }

        ~InputsPanel() override
        {
            // Connectors refer to the pins and find them through this panel, so they go first,
            // while both are still intact.
            connectors.clear();
        }

        ConnectionNodule* findTrackNodule (const juce::Identifier& property, ProjectItemID id) override
        {
            // Routing properties belong to one rack plug-in, so another instance's ID finds
            // nothing. Only leftTo and rightTo have a pin in this inputs panel; other properties
            // give null.
            if (id != instanceID)
                return nullptr;

            return property == IDs::leftTo ? boxPins[0] : property == IDs::rightTo ? boxPins[1] : nullptr;
        }

        // The array returns null for an index out of range, so a property of -1, meaning
        // unconnected, finds no pin.
        ConnectionNodule* findRackNodule (int pin) override    { return rackPins[pin]; }

        // The panel owns the connector, and the reference is good until the panel goes. The
        // position is updated after the connector has joined the panel, because that is where it
        // looks up its pins.
        TrackConnectorComp& addConnector (RackFilterType& rack, const juce::Identifier& property)
        {
            auto* c = connectors.add (new TrackConnectorComp (rack, instanceID, property, false));
            addAndMakeVisible (c);
            c->updatePosition (true);
            return *c;
        }

        const ProjectItemID instanceID;
        juce::Component box;
        // Declared after the box, so the pins are destroyed before the component that contains
        // them.
        juce::OwnedArray<ConnectionNodule> boxPins, rackPins;
        juce::OwnedArray<TrackConnectorComp> connectors;
    };
}

// A track's routing into the rack, drawn and re-plugged in a panel: a drag from a box pin to a
// rack pin (either way round) sets the instance's property; an end dropped elsewhere moves it
// to another pin or channel, dropped on nothing it disconnects; each gesture one undo step.
TEST_F (RackCanvasTest, TrackConnectionsEditTheRackPluginsRouting)
{
    // The index -1 appends the input after MIDI and the two channels, at index 3. It has to be
    // there before the panel is built, since the panel creates its pins from the names at that
    // time.
    rack->addInput (-1, "Side");      // rack pin 3
    auto plugin = collectAudioTracks (*edit)[0]->getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), 0);
    auto* instance = dynamic_cast<RackFilter*> (plugin.get());
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (findRackFilterUsingRack (*rack, instance->getID()), instance);
    EXPECT_EQ (findRackFilterUsingRack (*rack, ProjectItemID (5, 5)), nullptr);

    InputsPanel panel (*rack, *instance);
    panel.setVisible (true);
    auto& um = edit->getUndoManager();
    auto& left = *panel.boxPins[0];
    auto& right = *panel.boxPins[1];

    // Works from either side, as both centres are first taken in the panel's coordinates and then
    // converted to those of the pressed pin. It returns whether the target was highlighted before
    // the release.
    auto dragPin = [&] (ConnectionNodule& from, ConnectionNodule& to)
    {
        um.beginNewTransaction();
        fervaline_test::MouseDriver mouse (from, &services);
        const auto start = from.getLocalPoint (&panel, from.getCentreInContainer()).toFloat();
        const auto end = from.getLocalPoint (&panel, to.getCentreInContainer()).toFloat();
        mouse.down (start);
        mouse.drag ((start + end) * 0.5f);
        mouse.drag (end);
        const bool offered = to.highlighted;
        mouse.up (end);
        return offered;
    };

    {
        SCOPED_TRACE ("pin drags");
        EXPECT_TRUE (dragPin (left, *panel.rackPins[3]));
        EXPECT_EQ (instance->leftTo.get(), 3);
        EXPECT_TRUE (dragPin (*panel.rackPins[1], right)) << "from the rack's side";
        EXPECT_EQ (instance->rightTo.get(), 1);
        EXPECT_FALSE (dragPin (left, *panel.rackPins[0])) << "never to the MIDI pin";
        EXPECT_FALSE (dragPin (left, right)) << "never box to box";
        EXPECT_EQ (instance->leftTo.get(), 3);
        // The panel's direct children are the box and four rack pins, five in all. The box's own
        // pins are children of the box and do not count, so a curve left behind would make it six.
        EXPECT_EQ (panel.getNumChildComponents(), 1 + panel.rackPins.size()) << "the temporary curve is gone";
    }

    // Drawn from the box's pin to the rack pin the property names, arrow toward the rack.
    auto& connector = panel.addConnector (*rack, IDs::leftTo);
    EXPECT_EQ (connector.getChannelIndex(), 0);
    EXPECT_EQ (connector.getSourceNodule(), &left);
    EXPECT_EQ (connector.getDestinationNodule(), panel.rackPins[3]);
    EXPECT_FALSE (connector.isReversed());
    // A "from" property carries audio out of the rack, so its arrow runs the other way. A property
    // that is no routing at all has channel index -1.
    EXPECT_TRUE (TrackConnectorComp (*rack, instance->getID(), IDs::rightFrom, false).isReversed());
    EXPECT_EQ (TrackConnectorComp (*rack, instance->getID(), IDs::name, false).getChannelIndex(), -1);

    // The pointer comes to rest inside the pin 3 pixels off its centre, toward the fixed end.
    auto dragEnd = [&] (TrackConnectorComp& c, juce::Point<int> from, juce::Point<int> to, juce::Point<int> fixed)
    {
        um.beginNewTransaction();
        fervaline_test::MouseDriver mouse (c, &services);
        auto at = [&] (juce::Point<int> p) { return c.getLocalPoint (&panel, p).toFloat(); };
        const auto rest = to + juce::Point<int> (fixed.x < to.x ? -3 : 3, 0);
        mouse.down (at (from));
        mouse.drag (at ((from + to) / 2));
        mouse.drag (at (rest));
        mouse.drag (at (rest));
        mouse.up (at (rest));
    };

    {
        SCOPED_TRACE ("end drags");
        dragEnd (connector, panel.rackPins[3]->getCentreInContainer(), panel.rackPins[2]->getCentreInContainer(), left.getCentreInContainer());
        EXPECT_EQ (instance->leftTo.get(), 2) << "the rack end moved to pin 2";
        // Lays the connector out again from the property, now pin 2, so that the next press really
        // lands on its end.
        connector.updatePosition (true);

        dragEnd (connector, left.getCentreInContainer(), right.getCentreInContainer(), panel.rackPins[2]->getCentreInContainer());
        // One gesture changes two properties: the left channel is disconnected and the right one
        // takes over rack pin 2, replacing the 1 it had from the earlier pin drag.
        EXPECT_EQ (instance->leftTo.get(), -1) << "the box end moved to the right channel";
        EXPECT_EQ (instance->rightTo.get(), 2);

        auto& rightConnector = panel.addConnector (*rack, IDs::rightTo);
        // The point (100, 380) lies right of the box and below the lowest rack pin, so there is no
        // pin under it.
        dragEnd (rightConnector, panel.rackPins[2]->getCentreInContainer(), { 100, 380 }, right.getCentreInContainer());
        EXPECT_EQ (instance->rightTo.get(), -1) << "dropped on nothing";
    }

    um.beginNewTransaction();
    um.undo();
    EXPECT_EQ (instance->rightTo.get(), 2) << "one step per gesture";

    // A box pin of a rack plug-in has no menu; the panel's rack pins offer their removal.
    services.clearShownItems();
    fervaline_test::MouseDriver mouse (left, &services);
    mouse.click (left.getLocalPoint (&panel, left.getCentreInContainer()).toFloat(),
                 juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (services.getShownItems().empty());
    auto& sidePin = *panel.rackPins[3];
    fervaline_test::MouseDriver rackPinMouse (sidePin, &services);
    rackPinMouse.click (sidePin.getLocalPoint (&panel, sidePin.getCentreInContainer()).toFloat(),
                        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    juce::String shown;

    for (auto& item : services.getShownItems())
        if (item.kind == "menu")
            shown = item.text;

    EXPECT_TRUE (shown.contains ("Remove this input")) << shown;
}

// The empty-rack hint goes from the screen with the first plug-in and comes back with the last
// one gone: the canvas is repainted, not only the new box's area.
TEST_F (RackCanvasTest, TheHintIsRepaintedAwayWhenTheFirstPluginJoins)
{
    auto& c = openCanvas();
    fervaline_test::RepaintRecorder window (c, 600, 400);
    // The new box will cover only x up to 100 and y up to 68. A repaint that includes (300, 200)
    // therefore cannot come from the box's own area.
    const juce::Point<int> hintCentre (300, 200);
    // Opening the canvas leaves repaints of its own. They are delivered and then discarded, so
    // what is recorded afterwards comes from adding the plug-in.
    fervaline_test::deliverPendingMessages();
    window.clear();

    auto hintRepainted = [&]
    {
        for (auto& area : window.getRepaintedAreas())
            if (area.contains (hintCentre))
                return true;

        return false;
    };

    auto f = addBox (0.0f, 0.0f);
    fervaline_test::deliverPendingMessages();
    ASSERT_NE (c.findFilterComp (f->getID()), nullptr);
    EXPECT_TRUE (hintRepainted()) << window.getRepaintedBounds().toString();

    // Cleared again, or the repaint from adding the plug-in would make the check for its removal
    // pass.
    window.clear();
    f->removeFilter();
    fervaline_test::deliverPendingMessages();
    EXPECT_TRUE (hintRepainted()) << window.getRepaintedBounds().toString();
}
