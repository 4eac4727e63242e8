/*
 * Exercises the rack pin dialogs, the pin limit, the routing properties of a rack plug-in and the
 * change messages that plug-in sends. The fixture supplies an edit, its one track and a new rack
 * with a clean undo history. A test queues a text answer and then opens a dialog, which takes the
 * answer without a user; with nothing queued the dialog counts as cancelled. Results are read back
 * from the rack's name lists, the plug-in's values and the undo manager, so the answer has to be
 * queued before the dialog opens.
 */
#include "../support/WindowTest.h"
#include "ui/rack/RackPinNaming.h"
#include "ui/rack/RackRouting.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using namespace RackEditorClasses;

//==============================================================================
/** A rack in an Edit of one track; the name boxes are answered from the services' queue. */
class RackPinNamingTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openEditFromXml ("<EDIT><TRACK name=\"a\" mediaId=\"1234/a\"/></EDIT>");
        rack = edit->getRackList().addNewRack();
        // Adding the rack may itself be undoable; clearing here keeps a test's undo from reaching
        // back and removing the rack.
        edit->getUndoManager().clearUndoHistory();
    }

    void TearDown() override
    {
        // The fixture gives up its reference first, so it holds no rack while the base class
        // cleans up.
        rack = nullptr;
        WindowTest::TearDown();
    }

    /** The text the last name box offered in its field. */
    juce::String offeredName() const
    {
        const auto items = services.getShownItems();
        // When the marker is absent, fromLastOccurrenceOf returns the whole text, so a changed
        // layout fails a comparison with a name instead of looking like an empty field.
        return items.empty() ? juce::String() : items.back().text.fromLastOccurrenceOf ("\nName ", false, false);
    }

    RackFilterType::Ptr rack;
};

TEST_F (RackPinNamingTest, RenamingAPinTrimsTheNameAndBlanksBecomeUnnamed)
{
    struct Case { const char* what; bool input; int pin; std::optional<juce::String> typed; juce::String stored; };
    const auto input1 = rack->getInputNames()[1], output2 = rack->getOutputNames()[2];
    // The order matters: each cancelled case expects the name stored by the earlier case for the
    // same pin.
    const Case cases[] =
    {
        { "input trimmed",       true,  1, juce::String ("  Kick In \t"), "Kick In" },
        { "output blanks",       false, 2, juce::String ("   "),          "Unnamed" },
        { "input cancelled",     true,  1, std::nullopt,                  "Kick In" },
        { "output cancelled",    false, 2, std::nullopt,                  "Unnamed" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Read before the dialog opens, because the rename replaces the name that the field should
        // have offered.
        const auto offered = (c.input ? rack->getInputNames() : rack->getOutputNames())[c.pin];

        if (c.typed)
            services.addTextAnswer (*c.typed);

        showRenameChannelDialog (*rack, c.input, c.pin);
        EXPECT_EQ (services.getShownItems().back().title, c.input ? "Rename Input Channel" : "Rename Output Channel");
        EXPECT_TRUE (services.getShownItems().back().text.startsWith ("Please enter a new name for the channel:"));
        EXPECT_EQ (offeredName(), offered);
        EXPECT_EQ ((c.input ? rack->getInputNames() : rack->getOutputNames())[c.pin], c.stored);
    }

    // Makes sure the starting names differ from the new ones; otherwise the undo checks below
    // would pass without any undo.
    EXPECT_NE (input1, "Kick In");
    EXPECT_NE (output2, "Unnamed");
    // Two undos have to be enough after four dialogs, so the cancelled ones may not add steps of
    // their own.
    edit->getUndoManager().undo();
    edit->getUndoManager().undo();
    EXPECT_EQ (rack->getInputNames()[1], input1) << "renames undo";
    EXPECT_EQ (rack->getOutputNames()[2], output2);

    // A pin the rack does not have: an empty name offered, nothing renamed.
    const auto inputsBefore = rack->getInputNames(), outputsBefore = rack->getOutputNames();

    // Covers the index just below the range, the one just past its end and one far outside it.
    for (int pin : { -1, inputsBefore.size(), 1000 })
    {
        SCOPED_TRACE (pin);
        // A real answer is queued, so the unchanged lists show that the pin was refused and not
        // that the dialog was cancelled.
        services.addTextAnswer ("Ghost");
        showRenameChannelDialog (*rack, true, pin);
        EXPECT_EQ (offeredName(), "");
        EXPECT_EQ (rack->getInputNames(), inputsBefore);
        EXPECT_EQ (rack->getOutputNames(), outputsBefore);
    }
}

TEST_F (RackPinNamingTest, CreatingPinsStopsAtSixtyFourOfAKind)
{
    const auto outputsBefore = rack->getOutputNames();
    services.addTextAnswer ("  Send ");
    showCreateChannelDialog (*rack, false);
    EXPECT_EQ (services.getShownItems().back().title, "Create New Channel");
    EXPECT_EQ (offeredName(), "");
    EXPECT_EQ (rack->getOutputNames().size(), outputsBefore.size() + 1);
    // A new pin goes to the end, so its index is the old size, and its name is trimmed as in a
    // rename.
    EXPECT_EQ (rack->getOutputNames()[outputsBefore.size()], "Send");

    showCreateChannelDialog (*rack, false);     // cancelled
    EXPECT_EQ (rack->getOutputNames().size(), outputsBefore.size() + 1);

    while (rack->getInputNames().size() < RackFilterType::maxPinsPerKind)
    {
        const auto before = rack->getInputNames().size();
        services.addTextAnswer ("");
        showCreateChannelDialog (*rack, true);
        // Must be an ASSERT: if a dialog added no pin, the size would never reach the limit and
        // the loop would not end.
        ASSERT_EQ (rack->getInputNames().size(), before + 1);
        EXPECT_EQ (rack->getInputNames()[before], "Unnamed");
    }

    services.addTextAnswer ("65th");
    showCreateChannelDialog (*rack, true);
    // The loop stops at the constant; the literal also pins its value to 64.
    EXPECT_EQ (rack->getInputNames().size(), 64);
    EXPECT_FALSE (rack->getInputNames().contains ("65th"));

    // Index 63 is the last of 64 inputs, and the output removed is the "Send" added above, which
    // leaves the original output list.
    removeRackPin (true, *rack, 63);
    removeRackPin (false, *rack, outputsBefore.size());
    EXPECT_EQ (rack->getInputNames().size(), 63);
    EXPECT_EQ (rack->getOutputNames(), outputsBefore);
    removeRackPin (true, *rack, 500);     // no such pin
    EXPECT_EQ (rack->getInputNames().size(), 63);
}

TEST_F (RackPinNamingTest, RoutingValuesByNameAndByTheRackPluginsId)
{
    struct Name { int side; bool toRack; const char* name; };
    // Sides 0 and 1 are left and right; 2 and -1 lie just outside and map to no property.
    for (auto& n : { Name { 0, true, "leftTo" }, Name { 0, false, "leftFrom" }, Name { 1, true, "rightTo" },
                     Name { 1, false, "rightFrom" }, Name { 2, true, "" }, Name { -1, false, "" } })
        EXPECT_EQ (getRackChannelPropertyName (n.side, n.toRack).toString(), n.name) << n.side << n.toRack;

    auto plugin = collectAudioTracks (*edit)[0]->getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), 0);
    auto* instance = dynamic_cast<RackFilter*> (plugin.get());
    ASSERT_NE (instance, nullptr);
    // A name that is not a routing property reads as -1, which is also a value that can be set, as
    // further down.
    EXPECT_EQ (getRackChannel (*instance, getRackChannelPropertyName (2, true)), -1);
    EXPECT_EQ (getRackChannel (*instance, "name"), -1);

    auto& um = edit->getUndoManager();
    um.clearUndoHistory();
    setRackChannel (3, *instance, "rightFrom");
    EXPECT_EQ (getRackFilterChannel (*rack, instance->getID(), "rightFrom"), 3);
    EXPECT_TRUE (um.canUndo());

    // Cleared again so that canUndo reflects only the two calls that follow.
    um.clearUndoHistory();
    setRackChannel (3, *instance, "rightFrom");
    setRackChannel (7, *instance, {});
    EXPECT_FALSE (um.canUndo()) << "an unchanged value or an unknown name adds no undo step";

    // Puts the change from 3 to -1 in its own transaction, so one undo returns to 3.
    um.beginNewTransaction();
    setRackChannel (-1, *instance, "rightFrom");
    EXPECT_EQ (instance->rightFrom.get(), -1);
    um.undo();
    EXPECT_EQ (instance->rightFrom.get(), 3);

    // Copied while the plug-in is still held, since instance is a plain pointer and must not be
    // used once plugin is released.
    const auto id = instance->getID();
    EXPECT_EQ (getRackFilterChannel (*rack, ProjectItemID (9, 9), "rightFrom"), -1);
    plugin->removeFilter();
    plugin = nullptr;
    EXPECT_EQ (getRackFilterChannel (*rack, id, "rightFrom"), -1) << "a connector left behind by a deleted plug-in";
}

// A rack plug-in's panel names the pins its track is routed to: a pin renamed, and the rename
// undone, each tell the rack's plug-ins; another property of a pin does not.
TEST_F (RackPinNamingTest, TheRacksPluginsHearOfAPinRenameAndItsUndo)
{
    struct Counter  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override            { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override    {}
        int changes = 0;
    };

    auto plugin = collectAudioTracks (*edit)[0]->getPluginList().insertFilter (RackFilter::createStateFor (rack.get()), 0);
    ASSERT_NE (plugin, nullptr);
    // Lets messages left over from the insertion run out before the counter starts listening.
    fervaline_test::pumpFor (50);
    Counter counter;
    plugin->addSelectableListener (&counter);

    auto pinState = rack->state.getChildWithName (IDs::INPUT);
    // The state is a shared handle, so this changes the rack's own pin; the null undo manager
    // keeps it out of the history.
    pinState.setProperty ("colour", "ff00ff00", nullptr);
    fervaline_test::pumpFor (50);
    EXPECT_EQ (counter.changes, 0) << "the control: another property of a pin is no rename";

    edit->getUndoManager().beginNewTransaction();
    services.addTextAnswer ("Kick In");
    showRenameChannelDialog (*rack, true, 1);
    // The message may arrive later, so the loop is pumped until the count reaches exactly 1; the
    // undo then brings it to 2.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes == 1; })) << counter.changes;

    edit->getUndoManager().undo();
    EXPECT_NE (rack->getInputNames()[1], "Kick In");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes == 2; })) << counter.changes;

    // The counter lives on the stack and has to be unregistered before it goes. An ASSERT placed
    // after the registration could return early and skip this.
    plugin->removeSelectableListener (&counter);
}
