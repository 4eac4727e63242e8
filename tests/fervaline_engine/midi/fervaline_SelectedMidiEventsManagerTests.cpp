/*
 * Runs a selection of MIDI events against a real SelectionManager and checks that the two stay in
 * step. Selecting notes puts the selection in the manager, and it leaves the manager when its last
 * event goes, when it is deleted or when the manager deselects everything. Listener messages are
 * asynchronous, so the tests call deliver() before they read message counts, while the manager's
 * change count and the selected state are read at once.
 */
#include "fervaline_MidiTestClip.h"

#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Tells change messages from deletion notices, so a test can show that one came without the
    // other.
    struct CountingEventsListener  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override   { ++changes; }

        void selectableObjectAboutToBeDeleted (Selectable* s) override
        {
            ++deletions;
            // The object is about to go, so the listener unregisters while the object can still be
            // used.
            s->removeSelectableListener (this);
        }

        int changes = 0, deletions = 0;
    };

    struct ChangeMessages  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++messages; }
        int messages = 0;
    };

    // A selection of one clip held by a real SelectionManager.
    struct SelectedMidiEventsManagerTest  : public ::testing::Test
    {
        // Notes 60, 61 and 62 start at beats 0, 1 and 2 and last one beat each. The selection is
        // made last, when the clip and host it refers to are complete.
        SelectedMidiEventsManagerTest()
        {
            for (int i = 0; i < 3; ++i)
                notes.add (list.addNote (60 + i, 100, 0, nullptr, i * 1.0, 1.0));

            sysex = list.addSysExEvent (juce::MidiMessage(), 1.0, nullptr);
            selection = std::make_unique<SelectedMidiEvents> (clip, host);
        }

        ~SelectedMidiEventsManagerTest() override
        {
            // The selection goes first, while the manager, host, list and clip still exist. Those
            // members are destroyed only after this body has run.
            selection.reset();
            EXPECT_TRUE (fervaline_test::deliverPendingMessages());   // drop what is still queued while the objects are gone
        }

        static void deliver()   { EXPECT_TRUE (fervaline_test::deliverPendingMessages()); }

        // The live-object set must exist before the selection is made, or it is never valid.
        struct LiveSet { LiveSet() { SelectableUpdateTimer::getInstance(); } } liveSet;

        // The order of these members matters: each is built after the ones it refers to,
        // managerRef after manager and the selection last.
        fervaline_test::MidiTestClip clip;
        MidiList list;
        juce::Array<MidiNote*> notes;
        MidiSysexEvent* sysex = nullptr;
        SelectionManager manager;
        SelectionManagerMidiHost host;
        SelectionManagerMidiHost::ManagerRef managerRef { manager };
        std::unique_ptr<SelectedMidiEvents> selection;
    };
}

TEST_F (SelectedMidiEventsManagerTest, SelectingNotesPutsTheSelectionInTheManager)
{
    selection->setSelectedNotes (managerRef, { notes[0], notes[2] }, false);

    EXPECT_TRUE (manager.isSelected (selection.get()));
    EXPECT_EQ (manager.getFirstItemOfType<SelectedMidiEvents>(), selection.get());
    EXPECT_TRUE (selection->isNoteSelected (notes[0]));
    EXPECT_FALSE (selection->isNoteSelected (notes[1]));
    EXPECT_EQ (static_cast<Selectable&> (*selection).getDescription(), "MIDI Events");

    // Deselected by the manager: the selection empties and the notes no longer count.
    manager.deselectAll();
    EXPECT_TRUE (selection->getSelectedNotes().isEmpty());
    EXPECT_FALSE (selection->isNoteSelected (notes[0]));
}

TEST_F (SelectedMidiEventsManagerTest, ChangesReachSelectableAndBroadcastListeners)
{
    selection->setSelectedNotes (managerRef, { notes[0], notes[1] }, false);
    // Flushes what selecting has queued, so the listeners added below count only the two edits
    // that follow.
    deliver();

    CountingEventsListener selectableListener;
    ChangeMessages broadcastListener;
    selection->addSelectableListener (&selectableListener);
    selection->addChangeListener (&broadcastListener);
    auto countBefore = manager.getChangeCount();

    // One note goes and another comes before any message is delivered. The selection is not empty
    // in between, so it stays in the manager.
    selection->deselectNote (notes[1]);
    selection->addSelectedEvent (notes[2], true);
    deliver();

    EXPECT_EQ (selectableListener.changes, 1);   // coalesced
    EXPECT_EQ (broadcastListener.messages, 1);
    EXPECT_TRUE (manager.isSelected (selection.get()));

    // Other notes are another selection for the manager's listeners (the properties pane).
    EXPECT_GT (manager.getChangeCount(), countBefore);
    // Read again so that the next check measures the turn to sysex events alone.
    countBefore = manager.getChangeCount();

    // Turning to sysex events tells the holding manager.
    selection->addSelectedSysex (sysex, false);
    EXPECT_GT (manager.getChangeCount(), countBefore);
    EXPECT_TRUE (selection->isSysexSelected (sysex));
    EXPECT_TRUE (selection->getSelectedNotes().isEmpty());

    // The last event going deselects it everywhere.
    selection->deselectSysex (sysex);
    EXPECT_FALSE (manager.isSelected (selection.get()));

    // Both listeners are locals, while the selection lives on until the fixture is destroyed, so
    // they must be removed here.
    selection->removeChangeListener (&broadcastListener);
    selection->removeSelectableListener (&selectableListener);
}

TEST_F (SelectedMidiEventsManagerTest, DeletingTheSelectionTakesItOutOfTheManager)
{
    selection->setSelectedNotes (managerRef, { notes[0] }, false);
    ASSERT_EQ (manager.getNumObjectsSelected(), 1);

    CountingEventsListener selectableListener;
    selection->addSelectableListener (&selectableListener);
    ChangeMessages managerMessages;
    manager.addChangeListener (&managerMessages);
    auto countBefore = manager.getChangeCount();

    // Deletion is reported synchronously: the listener's count and the manager's contents are
    // checked before any message is delivered.
    selection.reset();
    EXPECT_EQ (selectableListener.deletions, 1);
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
    EXPECT_GT (manager.getChangeCount(), countBefore);

    deliver();
    EXPECT_GE (managerMessages.messages, 1);
    // Nothing was delivered between selecting and deleting, so a change still pending at that
    // point must not reach the listener of the deleted object.
    EXPECT_EQ (selectableListener.changes, 0);
    // The manager outlives this local listener, which must not stay registered.
    manager.removeChangeListener (&managerMessages);
}

TEST_F (SelectedMidiEventsManagerTest, RemovingTheLastSelectedNoteFromItsListDeselects)
{
    // The note is taken from the list without telling the selection directly. The selection must
    // notice by itself, drop the note and, being empty, leave the manager.
    selection->setSelectedNotes (managerRef, { notes[1] }, false);
    list.removeNote (*notes[1], nullptr);

    EXPECT_TRUE (selection->getSelectedNotes().isEmpty());
    EXPECT_FALSE (manager.isSelected (selection.get()));
}
