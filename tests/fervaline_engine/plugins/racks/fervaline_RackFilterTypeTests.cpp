/*
 * Exercises rack types through the rack list, plug-in chains, clipboard and undo manager of a
 * small edit. Changes are made through the rack's methods or directly in its state tree, then read
 * back as pin names, plug-ins and wires, and often undone to show which edits share one step. The
 * file tests turn a rack's state into XML or write it by hand, import it, and check what survives.
 * Pin 0 carries MIDI and audio pins count from 1; an empty item ID stands for the rack itself,
 * written R in the wire descriptions.
 */
#include "fervaline_RackTestSupport.h"
#include "fervaline_engine/selection/fervaline_Clipboard.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_ErrorLog.h"

namespace fervaline_test
{

using namespace fervaline_engine;

class RackFilterTypeTest  : public RackTest
{
protected:
    void SetUp() override
    {
        RackTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\" name=\"Bass\"/></EDIT>");
    }

    // Dereferences the first track unchecked, so it may be used only while the edit has an audio
    // track. SetUp() provides one.
    AudioTrack& track() const   { return *collectAudioTracks (*edit).getFirst(); }
};

//==============================================================================
TEST_F (RackFilterTypeTest, ANewRackHasTheDefaultPinsAndNameAndGoesWithOneUndo)
{
    auto a = racks().addNewRack();
    // The first rack belongs to the step before this one, so the undo below takes back the second
    // rack alone, with its pins and name.
    edit->getUndoManager().beginNewTransaction();
    auto b = racks().addNewRack();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a->rackID, b->rackID);
    EXPECT_EQ (a->state[IDs::id].toString(), juce::String::toHexString (a->rackID));

    EXPECT_EQ (a->getInputNames().joinIntoString ("|"), "midi input|input 1 (left)|input 2 (right)");
    EXPECT_EQ (a->getOutputNames().joinIntoString ("|"), "midi output|output 1 (left)|output 2 (right)");
    // Labels count from 1 while pins count from 0, so pin 0, the MIDI input, is shown as "1.".
    EXPECT_EQ (a->getInputPinLabels().joinIntoString ("|"), "1. midi input|2. input 1 (left)|3. input 2 (right)");
    EXPECT_EQ (a->name.get(), "New Rack");

    edit->getUndoManager().undo();
    EXPECT_EQ (racks().size(), 1);
    // The pointer b still holds the rack type after the undo, so its ID can be read even though
    // the list no longer finds it.
    EXPECT_EQ (racks().getRackTypeForID (b->rackID), nullptr);
    EXPECT_EQ (racks().getRackTypeForID (a->rackID), a);
}

TEST_F (RackFilterTypeTest, ATreeWithoutPinsGetsTheDefaultsWithoutUndoAndAMissingIdIsDrawn)
{
    // The bare tree goes in without an undo manager, so the append itself leaves nothing to undo.
    // The rack list answers it by making a rack type and filling in what the tree lacks.
    racks().getState().appendChild (juce::ValueTree (IDs::RACKFILTER), nullptr);
    auto rack = racks().getRackType (0);
    ASSERT_NE (rack, nullptr);
    EXPECT_NE (rack->rackID, 0);
    EXPECT_EQ (rack->state[IDs::id].toString().getHexValue32(), rack->rackID);
    EXPECT_EQ (rack->getInputNames().size(), 3);

    // Only the name went through the undo manager: undoing it leaves the pins.
    edit->getUndoManager().undo();
    EXPECT_EQ (rack->getInputNames().size(), 3);
    EXPECT_EQ (rack->getOutputNames().size(), 3);
    EXPECT_EQ (rack->state[IDs::name].toString(), "");
}

TEST_F (RackFilterTypeTest, PinsAreAddedRenamedAndRemovedWithTheirWiresRenumbered)
{
    struct Case
    {
        const char* name;
        std::function<int (RackFilterType&)> change;
        // -1 means the change was refused, and -2 is this table's own mark for a removal that may
        // return any value from 0 up.
        int expectedResult;
        const char* outputs;
        const char* wires;      // connections ending at the rack outputs, by dstPin
    };

    // Every case starts with wires 0 to 0, 1 to 1 and 2 to 2. An output inserted at 1 pushes the
    // wires on 1 and 2 up to 2 and 3, giving "0 2 3"; one appended at the end moves none. An input
    // asked for at index 1 still lands at 3.
    const Case cases[] =
    {
        { "output at pin 1", [] (RackFilterType& r) { return r.addOutput (1, "new"); }, 1,
          "midi output|new|output 1 (left)|output 2 (right)", "0 2 3" },
        { "output appended", [] (RackFilterType& r) { return r.addOutput (-1, "new"); }, 3,
          "midi output|output 1 (left)|output 2 (right)|new", "0 1 2" },
        { "input at any index appends", [] (RackFilterType& r) { return r.addInput (1, "in"); }, 3,
          "midi output|output 1 (left)|output 2 (right)", "0 1 2" },
        // Mended: the wire of the removed pin goes; the later one moves down onto its number.
        { "middle output removed", [] (RackFilterType& r) { return r.removeOutputPin (1); }, -2,
          "midi output|output 2 (right)", "0 1" },
        { "last output removed", [] (RackFilterType& r) { return r.removeOutputPin (2); }, -2,
          "midi output|output 1 (left)", "0 1" },
        { "missing pin", [] (RackFilterType& r) { return r.removeOutputPin (7); }, -1,
          "midi output|output 1 (left)|output 2 (right)", "0 1 2" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rack = racks().addNewRack();
        for (int pin = 0; pin < 3; ++pin)
            rack->addConnection ({}, pin, {}, pin);

        const auto before = rack->createStateCopy();
        // The rack and its three wires stay in an earlier step, so undoing takes back the change
        // alone. After a refused change an undo would reach into that earlier step, which is why
        // it is skipped for -1.
        edit->getUndoManager().beginNewTransaction();
        const int result = c.change (*rack);

        if (c.expectedResult == -2)
            EXPECT_GE (result, 0);
        else
            EXPECT_EQ (result, c.expectedResult);

        EXPECT_EQ (rack->getOutputNames().joinIntoString ("|"), c.outputs);

        juce::StringArray pins;
        for (auto* w : rack->getConnections())
            pins.add (juce::String (w->dstPin.get()));
        EXPECT_EQ (pins.joinIntoString (" "), c.wires);

        // Each change is one step back to the tree before it (a refused one made no step).
        if (result != -1)
            edit->getUndoManager().undo();

        EXPECT_TRUE (rack->createStateCopy().isEquivalentTo (before)) << rack->state.toXmlString() << before.toXmlString();
        // Each round leaves the list as it found it, so no case sees the pins or wires of the one
        // before.
        racks().removeRackType (rack.get());
    }
}

TEST_F (RackFilterTypeTest, PinNamesAndTheirLimit)
{
    auto rack = racks().addNewRack();
    // An empty name is replaced by "Unnamed", and renaming a pin that does not exist changes
    // nothing.
    rack->renameInput (1, "");
    rack->renameInput (9, "nowhere");
    EXPECT_EQ (rack->getInputNames().joinIntoString ("|"), "midi input|Unnamed|input 2 (right)");

    // The loops end only because a full rack answers with a negative number. Inputs and outputs
    // have separate limits, and the MIDI pin counts towards each.
    while (rack->addOutput (-1, {}) >= 0) {}
    while (rack->addInput (-1, {}) >= 0) {}
    EXPECT_EQ (rack->getOutputNames().size(), RackFilterType::maxPinsPerKind);
    EXPECT_EQ (rack->getInputNames().size(), RackFilterType::maxPinsPerKind);
}

TEST_F (RackFilterTypeTest, ConnectionsFollowThePinRangesAndNeverCloseALoop)
{
    auto rack = racks().addNewRack();
    auto a = newChainTest(), b = newChainTest(), c = newChainTest();
    // The plug-ins go in without automatic wiring, so the two wires made below are the only ones
    // when the cases begin.
    for (auto* f : { a.get(), b.get(), c.get() })
        rack->addFilter (f, false, 0.5f, 0.5f);

    // R is a default-constructed ID, which addresses the rack's own pins: its inputs when used as
    // a source, its outputs as a destination.
    const ProjectItemID R, A = a->getID(), B = b->getID(), C = c->getID();
    rack->addConnection (A, 1, B, 1);
    rack->addConnection (B, 1, C, 1);

    struct Case { const char* name; ProjectItemID src; int srcPin; ProjectItemID dst; int dstPin; bool allowed; };
    // The rows build on each other, as permitted wires stay in the rack. With A to B and B to C in
    // place, C to A would close a ring, while A to C only adds a second path in the same
    // direction. A stereo plug-in has pins 0 to 2, so pin 3 is out of range.
    const Case cases[] =
    {
        { "output 3 of a stereo plug-in", A, 3, R, 1, false },
        { "output 2",                     A, 2, R, 1, true },
        { "MIDI pin 0",                   A, 0, R, 0, true },
        { "rack input 3 does not exist",  R, 3, A, 1, false },
        { "rack in to out",               R, 1, R, 2, true },
        { "rack out 3 does not exist",    R, 1, R, 3, false },
        { "C to A closes a loop",         C, 1, A, 1, false },
        { "A to C",                       A, 2, C, 2, true },
        { "A to A",                       A, 1, A, 2, false },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        EXPECT_EQ (rack->canConnect (k.src, k.srcPin, k.dst, k.dstPin), k.allowed);

        const int before = rack->getConnections().size();
        rack->addConnection (k.src, k.srcPin, k.dst, k.dstPin);
        // The same wire is offered twice, and the count may rise by one at most: addConnection()
        // does not add a wire that is already there.
        rack->addConnection (k.src, k.srcPin, k.dst, k.dstPin);
        EXPECT_EQ (rack->getConnections().size(), before + (k.allowed ? 1 : 0));
    }
}

TEST_F (RackFilterTypeTest, RemovingADuplicatedWireTakesTheLaterOneAndAPluginTakesItsWires)
{
    auto rack = racks().addNewRack();
    auto a = newChainTest(), b = newChainTest();
    rack->addFilter (a, false, 0.2f, 0.5f);
    rack->addFilter (b, false, 0.6f, 0.5f);

    // A hand-made duplicate, marked so the two can be told apart.
    for (int i = 0; i < 2; ++i)
        rack->state.appendChild (juce::ValueTree (IDs::FILTERCONNECTION, { { IDs::src, a->getID().toString() }, { IDs::srcPin, 1 },
                                                                           { IDs::dst, b->getID().toString() }, { IDs::dstPin, 1 },
                                                                           { "mark", i } }), nullptr);
    // These two follow the marked pair in the tree, so the pair keeps indices 0 and 1.
    rack->addConnection ({}, 1, a->getID(), 1);
    rack->addConnection (b->getID(), 1, {}, 1);

    // Of four wires three remain, and the one still at index 0 carries mark 0, so it was the later
    // twin that went.
    rack->removeConnection (a->getID(), 1, b->getID(), 1);
    ASSERT_EQ (rack->getConnections().size(), 3);
    EXPECT_EQ ((int) rack->getConnections()[0]->state["mark"], 0);

    // Out of the rack, the plug-in's wires go with it; one undo brings both back.
    edit->getUndoManager().beginNewTransaction();
    b->removeFromParent();
    EXPECT_EQ (rack->getFilters().size(), 1);
    // Both the remaining A to B wire and the B to output wire touched the removed plug-in. Only
    // the wire from the rack input to A is left.
    EXPECT_EQ (describeWires (*rack, { "A", "B" }, { a.get(), b.get() }), "R.1>A.1");
    edit->getUndoManager().undo();
    EXPECT_EQ (rack->getFilters().size(), 2);
    EXPECT_EQ (rack->getConnections().size(), 3);
}

TEST_F (RackFilterTypeTest, AutomaticWiringOnlyIntoAnEmptyRack)
{
    auto rack = racks().addNewRack();
    auto stereo = newChainTest();
    rack->addFilter (stereo, true, 0.5f, 0.5f);
    EXPECT_EQ (rack->getOutputNames().size(), 3);
    // Audio pins are wired first, in pairs into the plug-in and then out of it, and the MIDI pins
    // last. The string depends on that order.
    EXPECT_EQ (describeWires (*rack, { "S" }, { stereo.get() }),
               "R.1>S.1 R.2>S.2 S.1>R.1 S.2>R.2 R.0>S.0 S.0>R.0");

    auto second = newChainTest();
    rack->addFilter (second, true, 2.0f, -1.0f);
    // Automatic wiring was asked for again, but the rack already holds a plug-in, so the count
    // stays at 6. The position (2, -1) is clamped to (1, 0).
    EXPECT_EQ (rack->getConnections().size(), 6);
    EXPECT_EQ (rack->getFilterPosition (second.get()), juce::Point<float> (1.0f, 0.0f));

    auto quad = racks().addNewRack();
    auto four = newChainTest (1.0f, 4);
    quad->addFilter (four, true, 0.5f, 0.5f);
    // Four channels need outputs 3 and 4, which are added with their wires. The rack's inputs are
    // not extended, so the plug-in's inputs 3 and 4 stay unconnected.
    EXPECT_EQ (quad->getOutputNames().joinIntoString ("|"), "midi output|output 1 (left)|output 2 (right)|Output 3|Output 4");
    EXPECT_EQ (describeWires (*quad, { "F" }, { four.get() }),
               "R.1>F.1 R.2>F.2 F.1>R.1 F.2>R.2 F.3>R.3 F.4>R.4 R.0>F.0 F.0>R.0");

    // A rack plug-in does not go into a rack.
    auto rackPlugin = edit->getPluginCache().getOrCreateFilterFor (RackFilter::createStateFor (quad.get()));
    // The rack plug-in refers to quad, not to the rack it is offered to, so the refusal covers
    // more than a rack placed inside itself.
    rack->addFilter (rackPlugin, false, 0.1f, 0.1f);
    EXPECT_EQ (rack->getFilters().size(), 2);
}

TEST_F (RackFilterTypeTest, WrapperRacksAreNamedPlacedAndWiredInSeries)
{
    // One stereo plug-in of a track, channels "Left" and "Right".
    auto& chain = track().getPluginList();
    juce::ValueTree counting (IDs::FILTER);
    counting.setProperty (IDs::type, "counting", nullptr);
    auto one = chain.insertFilter (counting, -1);
    ASSERT_NE (one, nullptr);

    SelectionManager selection;
    selection.selectOnly (one.get());
    ASSERT_TRUE (edit->canWrapSelectedFiltersInRack (selection));
    // Inserting the plug-in belongs to the step before. Without this line the undo below could
    // take the plug-in away together with its wrapper.
    edit->getUndoManager().beginNewTransaction();
    edit->wrapSelectedFiltersInRack (selection);

    ASSERT_EQ (racks().size(), 1);
    auto rack = racks().getRackType (0);
    EXPECT_EQ (rack->name.get(), "counting Wrapper");
    // A wrapper's pins take the channel names of the plug-in inside instead of the defaults of a
    // new rack.
    EXPECT_EQ (rack->getInputNames().joinIntoString ("|"), "midi input|Left|Right");
    EXPECT_EQ (rack->getOutputNames().joinIntoString ("|"), "midi output|Left|Right");
    EXPECT_EQ (describeWires (*rack, { "C" }, { one.get() }), "R.1>C.1 R.2>C.2 C.1>R.1 C.2>R.2 R.0>C.0 C.0>R.0");

    auto filters = chain.getFilters();
    ASSERT_EQ (filters.size(), 1);
    auto* rackPlugin = dynamic_cast<RackFilter*> (filters[0]);
    ASSERT_NE (rackPlugin, nullptr);
    EXPECT_EQ (rackPlugin->getRackType(), rack.get());
    EXPECT_EQ (rackPlugin->getName(), "counting Wrapper");
    // The plug-in object itself moves into the rack, and a rack plug-in takes its place in the
    // chain. That is why the undo is expected to bring back the same pointer, not an equal copy.
    EXPECT_EQ (one->getOwnerRackType(), rack.get());

    // One undo step back to the plain chain.
    edit->getUndoManager().undo();
    EXPECT_EQ (racks().size(), 0);
    ASSERT_EQ (chain.getFilters().size(), 1);
    EXPECT_EQ (chain.getFilters()[0], one.get());

    // Two master plug-ins (chaintest: channels "ch0", "ch1"), wired to each other.
    auto m1 = edit->getMasterPluginList().insertFilter (chainTestState ("m1"), -1);
    auto m2 = edit->getMasterPluginList().insertFilter (chainTestState ("m2"), -1);
    // The order of this array decides the order of the series: m1 is fed by the rack inputs and m2
    // feeds the rack outputs.
    juce::ReferenceCountedArray<AudioFilter> both;
    both.add (m1);
    both.add (m2);
    auto master = RackFilterType::createWrapperRack (both, *edit);
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->name.get(), "Master Wrapper");
    // Two plug-ins divide the width into three equal parts and sit at 1/3 and 2/3, halfway down.
    EXPECT_NEAR (master->getFilterPosition (m1.get()).x, 1.0f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (master->getFilterPosition (m2.get()).x, 2.0f / 3.0f, 1.0e-6f);
    EXPECT_EQ (master->getFilterPosition (m2.get()).y, 0.5f);
    // The rack inputs reach only A and the rack outputs are fed only by B. Between them pins 0, 1
    // and 2 are joined one to one, so MIDI passes along the series as well.
    EXPECT_EQ (describeWires (*master, { "A", "B" }, { m1.get(), m2.get() }),
               "R.1>A.1 R.2>A.2 B.1>R.1 B.2>R.2 R.0>A.0 B.0>R.0 A.0>B.0 A.1>B.1 A.2>B.2");
}

TEST_F (RackFilterTypeTest, RemovingARackTypeTakesEveryRackPluginInOneUndoStep)
{
    auto rack = racks().addNewRack();
    // One rack plug-in goes on the track and one on the master chain, so the removal has to search
    // both kinds of chain.
    track().getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), -1);
    edit->getMasterPluginList().insertFilter (RackFilter::createStateFor (rack.get()), -1);
    EXPECT_EQ (track().getPluginList().size(), 1);

    // From here on only the removal is recorded, so a single undo has to bring back the rack type
    // and both plug-ins together.
    edit->getUndoManager().beginNewTransaction();
    racks().removeRackType (rack.get());
    EXPECT_EQ (racks().size(), 0);
    EXPECT_EQ (track().getPluginList().size(), 0);
    EXPECT_EQ (edit->getMasterPluginList().size(), 0);

    edit->getUndoManager().undo();
    EXPECT_EQ (racks().size(), 1);
    EXPECT_EQ (track().getPluginList().size(), 1);
    EXPECT_EQ (edit->getMasterPluginList().size(), 1);
}

//==============================================================================
class RackFileTest  : public RackFilterTypeTest
{
protected:
    juce::File writeRack (const juce::String& name, const juce::String& text)
    {
        auto f = appDataFolder.getChildFile (name);
        // Replaces whatever the file held, so a test can use one file name for case after case.
        f.replaceWithText (text);
        return f;
    }
};

TEST_F (RackFileTest, ARackFileIsValidXmlAndImportsIntoAnotherEditEqual)
{
    auto rack = racks().addNewRack();
    rack->name = "Shared";
    auto a = newChainTest (0.5f);
    rack->addFilter (a, true, 0.3f, 0.4f);
    // The bounds live in the window state, not in the tree. createStateCopy() has to write them
    // out as "x y width height" for them to reach the file.
    rack->windowState->rememberedBounds = { 10, 20, 300, 200 };

    // Automation stays behind in the file.
    a->state.appendChild (juce::ValueTree (IDs::AUTOMATIONCURVE), nullptr);

    auto copy = rack->createStateCopy();
    // The curve is dropped from the copy only. The live plug-in must keep its automation, as
    // saving a rack is not meant to alter the edit.
    EXPECT_FALSE (copy.getChildWithName (IDs::FILTERINSTANCE).getChild (0).getChildWithName (IDs::AUTOMATIONCURVE).isValid());
    EXPECT_TRUE (a->state.getChildWithName (IDs::AUTOMATIONCURVE).isValid());
    EXPECT_EQ (copy[IDs::windowPos].toString(), "10 20 300 200");

    auto file = writeRack ("shared.fvlnrack", copy.toXmlString());
    // Starts at a value other than 0, so the check cannot pass on the initial value. The xmllint
    // program has to be installed on the machine running the test.
    int exitCode = -1;
    auto lint = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode, 20000);
    EXPECT_EQ (exitCode, 0) << lint;

    // Into another Edit: equal; a second import adds nothing and says nothing.
    auto other = openEdit ("<EDIT/>");
    services.clearShownItems();
    EXPECT_TRUE (other->getRackList().importRackFiles ({ file }));
    EXPECT_FALSE (other->getRackList().importRackFiles ({ file }));
    // One message for two imports: the second returns false and shows no bubble.
    EXPECT_EQ (bubbles().joinIntoString ("|"), "Rack types added!");
    ASSERT_EQ (other->getRackList().size(), 1);

    auto imported = other->getRackList().getRackType (0);
    // The comparison is with the exported copy, not with the live rack, whose plug-in still
    // carries the automation curve.
    EXPECT_TRUE (imported->state.isEquivalentTo (copy));
    EXPECT_EQ (imported->getFilters().size(), 1);
    EXPECT_EQ (imported->windowState->rememberedBounds, juce::Rectangle<int> (10, 20, 300, 200));
}

TEST_F (RackFileTest, HandMadeRackFilesAreSanitisedOrRefused)
{
    // An empty src or dst makes the rack itself that end of the wire.
    auto w = [] (const char* src, int srcPin, const char* dst, int dstPin)
    {
        return juce::String ("<FILTERCONNECTION src=\"") + src + "\" srcPin=\"" + juce::String (srcPin)
                + "\" dst=\"" + dst + "\" dstPin=\"" + juce::String (dstPin) + "\"/>";
    };

    // Their order in the file gives the letters used below: 0/11 is A, 0/12 is B and 0/13 is C.
    const juce::String instances = "<FILTERINSTANCE x=\"0.2\" y=\"0.5\"><FILTER type=\"chaintest\" id=\"0/11\"/></FILTERINSTANCE>"
                                   "<FILTERINSTANCE x=\"0.6\" y=\"0.5\"><FILTER type=\"chaintest\" id=\"0/12\"/></FILTERINSTANCE>"
                                   "<FILTERINSTANCE x=\"0.8\" y=\"0.5\"><FILTER type=\"chaintest\" id=\"0/13\"/></FILTERINSTANCE>";

    // Wires are judged in their order, as the editor would have made them one by one.
    struct Case { const char* name; juce::String text; bool imported; const char* wires; int refusedWires; const char* rackName; };
    // In the ring of three, R to A, A to B and B to C are taken, C.1 to A.2 would lead back to A
    // and is refused, and C.1 to R.1 after it is still accepted. Wires on rack pins out of range
    // or on absent plug-ins are dropped too, but do not count as refused. Duplicates survive an
    // import, although addConnection() would not make them.
    const Case cases[] =
    {
        { "a loop through two plug-ins loses the wire that closes it",
          "<RACKFILTER id=\"a1\" name=\"Loop\">" + instances + w ("0/11", 1, "0/12", 1) + w ("0/12", 1, "0/11", 1) + "</RACKFILTER>",
          true, "A.1>B.1", 1, "Loop" },
        { "a loop through three plug-ins, with a rack wire before it",
          "<RACKFILTER id=\"a5\" name=\"Ring\">" + instances + w ("", 1, "0/11", 1) + w ("0/11", 1, "0/12", 1)
              + w ("0/12", 2, "0/13", 2) + w ("0/13", 1, "0/11", 2) + w ("0/13", 1, "", 1) + "</RACKFILTER>",
          true, "R.1>A.1 A.1>B.1 B.2>C.2 C.1>R.1", 1, "Ring" },
        { "a plug-in wired to itself",
          "<RACKFILTER id=\"a6\" name=\"Self\">" + instances + w ("0/12", 1, "0/12", 2) + w ("0/11", 0, "0/12", 0) + "</RACKFILTER>",
          true, "A.0>B.0", 1, "Self" },
        { "plug-in pins beyond its channels",
          "<RACKFILTER id=\"a7\" name=\"Pins\">" + instances + w ("0/11", 3, "0/12", 1) + w ("0/11", 2, "0/12", 3)
              + w ("0/11", 2, "0/12", 2) + "</RACKFILTER>",
          true, "A.2>B.2", 2, "Pins" },
        { "duplicates are kept",
          "<RACKFILTER id=\"a2\" name=\"Dup\">" + instances + w ("0/11", 1, "0/12", 1) + w ("0/11", 1, "0/12", 1) + "</RACKFILTER>",
          true, "A.1>B.1 A.1>B.1", 0, "Dup" },
        { "rack pins out of range and missing plug-ins go",
          "<RACKFILTER id=\"a3\" name=\"Range\">" + instances + w ("", 9, "0/11", 1) + w ("0/12", 1, "", 7)
              + w ("0/99", 1, "0/11", 1) + w ("", 1, "0/11", 1) + "</RACKFILTER>",
          true, "R.1>A.1", 0, "Range" },
        { "no name",            "<RACKFILTER id=\"a4\"/>", true, "", 0, "New Rack" },
        { "a non-hex id",       "<RACKFILTER id=\"zz\" name=\"x\"/>", false, "", 0, "" },
        { "no id",              "<RACKFILTER name=\"x\"/>", false, "", 0, "" },
        { "not XML",            "this is { not xml", false, "", 0, "" },
        { "not a rack",         "<EDIT/>", false, "", 0, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        services.clearShownItems();
        // Imported racks stay in the edit from case to case, so the count is taken relative to
        // this one and the valid rows carry different ids.
        const int before = racks().size();

        EXPECT_EQ (racks().importRackFiles ({ writeRack ("hand.fvlnrack", c.text) }), c.imported);
        ASSERT_EQ (racks().size(), before + (c.imported ? 1 : 0));
        EXPECT_EQ (bubbles().size(), c.imported ? 1 : 0);

        int refusedWireLines = 0;

        for (auto& line : log.getLines())
            refusedWireLines += line.contains ("*** ERROR: ") && line.contains ("a wire the rack editor would refuse") ? 1 : 0;

        EXPECT_EQ (refusedWireLines, c.refusedWires);
        // An error is logged for a refused file or a refused wire. The wires dropped in the
        // "Range" case must leave the log without one.
        EXPECT_EQ (log.hasError(), ! c.imported || c.refusedWires > 0);

        if (c.imported)
        {
            // New racks are added at the end, so the old count is the index of the one just
            // imported.
            auto rack = racks().getRackType (before);
            EXPECT_EQ (describeWires (*rack, { "A", "B", "C" }, rack->getFilters()), c.wires);
            EXPECT_EQ (rack->name.get(), c.rackName);

            // What is left never closes a loop: no plug-in reaches itself.
            for (auto* f : rack->getFilters())
                EXPECT_FALSE (rack->isConnectedDownstream (f->getID(), f->getID(), 0)) << f->getID().toString();
        }
    }
}

TEST_F (RackFileTest, RacksAreReadBeforeTheChainsWhenTheEditLoads)
{
    auto rack = racks().addNewRack();
    rack->name = "Saved";
    track().getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), -1);
    // The text holds both the rack type and the track's rack plug-in that refers to it, so the
    // load has to bring the two together again.
    auto text = edit->state.toXmlString();

    auto reloaded = openEdit (text);
    auto* t = collectAudioTracks (*reloaded).getFirst();
    ASSERT_EQ (t->getPluginList().size(), 1);
    // The plug-in gives its rack type's name only if it found that type, so "Saved" shows that the
    // link was made during the load.
    EXPECT_EQ (t->getPluginList().getFilters()[0]->getName(), "Saved");
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (RackFilterTypeTest, PastingNeedsAnOpenRackEditorAndStepsPastTakenPlaces)
{
    auto rack = racks().addNewRack();
    auto sitting = newChainTest();
    rack->addFilter (sitting, false, 0.1f, 0.1f);

    auto* clipboard = fervaline_engine::Clipboard::getInstance();
    // The clipboard is one shared instance, so it is emptied before the test and again after the
    // paste, to keep entries from passing between tests.
    clipboard->clear();
    auto entry = sitting->state.createXml();
    clipboard->addEntry (*entry);
    // The same entry twice makes both pasted plug-ins ask for the place of the one already there.
    clipboard->addEntry (*entry);

    // No editor lookup has been set at this point, so pasting is refused even though the clipboard
    // has two usable entries.
    EXPECT_FALSE (rack->pasteFilters());
    EXPECT_EQ (rack->getFilters().size(), 1);

    fervaline_engine::SelectionManager editorSelection;
    editorSelection.selectOnly (rack.get());
    // The lookup captures local variables by reference and is stored beyond this call. It is reset
    // straight after the paste, ahead of the ASSERT that could leave the test early, so it cannot
    // outlive them.
    RackFilterType::setRackEditorLookup ([&] (RackFilterType& r) { return &r == rack.get() ? &editorSelection : nullptr; });

    EXPECT_TRUE (rack->pasteFilters());
    RackFilterType::setRackEditorLookup ({});
    clipboard->clear();

    auto filters = rack->getFilters();
    ASSERT_EQ (filters.size(), 3);
    // The place (0.1, 0.1) is taken, so the first paste steps to (0.2, 0.2). That is then taken as
    // well, and the second goes on to (0.3, 0.3).
    EXPECT_EQ (rack->getFilterPosition (1), juce::Point<float> (0.2f, 0.2f));
    EXPECT_EQ (rack->getFilterPosition (2), juce::Point<float> (0.3f, 0.3f));
    // Pasted plug-ins get IDs of their own. Wires name plug-ins by ID, so sharing one would make
    // their ends ambiguous.
    EXPECT_NE (filters[1]->getID(), sitting->getID());
    EXPECT_NE (filters[1]->getID(), filters[2]->getID());
    // The two new plug-ins replace the previous selection, which was the rack itself; otherwise
    // the count would be 3.
    EXPECT_EQ (editorSelection.getNumObjectsSelected(), 2);
    EXPECT_TRUE (editorSelection.isSelected (filters[1]));
    EXPECT_TRUE (editorSelection.isSelected (filters[2]));
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (RackFileTest, AHostedPluginOfARackFileLoadsNoModuleOutsideTheKnownList)
{
    auto stranger = appDataFolder.getChildFile ("stranger.vst3");
    // The plug-in entry names a module by its full path, so the file itself suggests what to load.
    auto file = writeRack ("hosted.fvlnrack",
                           "<RACKFILTER id=\"b7\" name=\"Hosted\"><FILTERINSTANCE x=\"0.5\" y=\"0.5\">"
                           "<FILTER type=\"vst\" id=\"0/21\" name=\"Stranger\" manufacturer=\"Nobody\" filename=\""
                           + stranger.getFullPathName() + "\"/></FILTERINSTANCE></RACKFILTER>");

    EXPECT_TRUE (racks().importRackFiles ({ file }));
    auto rack = racks().getRackTypeForID (0xb7);
    ASSERT_NE (rack, nullptr);
    ASSERT_EQ (rack->getFilters().size(), 1);
    // The import succeeds and the plug-in keeps its place in the rack, but it is marked
    // unavailable instead of being dropped.
    EXPECT_TRUE (rack->getFilters()[0]->isUnavailable());
}

} // namespace fervaline_test
