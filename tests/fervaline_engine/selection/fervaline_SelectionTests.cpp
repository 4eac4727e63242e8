/*
 * Tests selectable objects, the managers that hold them as a selection and the classes that act on
 * them. Changes to objects and selections are recorded at once but reported through the message
 * loop, so tests call deliver before they count callbacks. The fixture registers a class for each
 * of three object types and replaces the clipboard with a fake. Commands given to a manager go to
 * the class of its first selected object, and recording classes show what arrived.
 */
#include <gtest/gtest.h>

#include "fervaline_engine/selection/fervaline_ReferenceCountedSelectable.h"
#include "fervaline_engine/selection/fervaline_SelectableClass.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "support/fervaline_TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace fervaline_engine;

namespace
{
    struct Thing  : public Selectable
    {
        explicit Thing (juce::String d = "Thing") : description (std::move (d)) {}
        // Listeners and managers learn of the deletion from here, while the derived object is
        // still intact.
        ~Thing() override   { notifyListenersOfDeletion(); }

        juce::String getDescription() override   { return description; }
        // Counts both directions separately, so a test can tell an object that was left alone from
        // one that was deselected and selected again.
        void selectedStateChanged (bool isNow) override   { (isNow ? timesSelected : timesDeselected)++; }

        juce::String description;
        int timesSelected = 0, timesDeselected = 0;
    };

    struct Clip   : public Thing { using Thing::Thing; };
    struct Track  : public Thing { using Thing::Thing; };
    // Derives from Track, so a lookup for this type could also match the class registered for
    // Track. The registration order in SetUp decides which one wins.
    struct AudioTrack  : public Track { using Track::Track; };
    struct Stranger  : public Thing { using Thing::Thing; };   // no class registered

    struct CountingListener  : public SelectableListener
    {
        void selectableObjectChanged (Selectable* s) override
        {
            ++changes;

            // Counts first and deletes afterwards. The delete calls back into
            // selectableObjectAboutToBeDeleted below before it returns, and s must not be used
            // after it.
            if (deleteOnChange)
                delete static_cast<Thing*> (s);
        }

        void selectableObjectAboutToBeDeleted (Selectable* s) override
        {
            ++deletions;
            // Takes itself off the list in the middle of the notification, so the sender has to
            // cope with a list that shrinks while it is being walked.
            s->removeSelectableListener (this);
        }

        int changes = 0, deletions = 0;
        bool deleteOnChange = false;
    };

    // Registers for its own lifetime. It must be declared after the manager it watches, so that it
    // is destroyed first and can still unregister.
    struct ChangeCounter  : public juce::ChangeListener
    {
        explicit ChangeCounter (SelectionManager& m) : manager (m)   { manager.addChangeListener (this); }
        ~ChangeCounter() override                                    { manager.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++messages; }

        SelectionManager& manager;
        int messages = 0;
    };

    /** A class that copies one element per object and records what it is asked to do. */
    struct RecordingClass  : public SelectableClass
    {
        void addClipboardEntriesFor (AddClipboardEntryParams& params) override
        {
            // The description becomes the tag name, so an object called "a" gives the element A.
            // Descriptions used with copy must therefore be valid tag names.
            for (auto* s : params.items)
                params.list.add (new juce::XmlElement (s->getDescription().toUpperCase()));
        }

        // Records the request but neither deletes nor deselects anything. Objects on the stack
        // stay valid and the selection stays as it was, so a test can issue several commands in a
        // row.
        void deleteSelected (const SelectableList& items, bool partOfCut) override
        {
            deletedItems = items;
            deletedAsCut = partOfCut;
        }

        bool canCutSelected (const SelectableList&) override   { return allowCut; }

        void selectOtherObjects (const SelectOtherObjectsParams& params) override
        {
            lastRelationship = params.relationship;
            lastAdd = params.addToSelection;
        }

        SelectableList deletedItems;
        bool deletedAsCut = false, allowCut = true, lastAdd = false;
        int lastRelationship = -1;
    };

    struct TrackClass  : public RecordingClass
    {
        // Accepts any class derived from TrackClass, so Track and AudioTrack objects can be
        // selected together. The class for clips is a plain RecordingClass and fails the cast.
        bool isCompatibleWith (const SelectableClass& other) override
        {
            return RecordingClass::isCompatibleWith (other) || dynamic_cast<const TrackClass*> (&other) != nullptr;
        }
    };

    struct AudioTrackClass  : public TrackClass {};

    // Keeps just the tag names, which is enough to see what was copied, in which order, and
    // whether old content was cleared.
    struct FakeClipboard  : public SelectionManager::ClipboardAccess
    {
        void clear() override                            { items.clear(); }
        void addItem (const juce::XmlElement& e) override { items.add (e.getTagName()); }
        juce::StringArray items;
    };

    class SelectionTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SelectableUpdateTimer::getInstance();
            SelectionManager::setClipboard (&clipboard);
            clipClass = &registrations.add<RecordingClass, Clip>();
            // Must be registered before TrackClass: the earlier match wins, and an AudioTrack is
            // also a Track.
            audioTrackClass = &registrations.add<AudioTrackClass, AudioTrack>();
            trackClass = &registrations.add<TrackClass, Track>();
        }

        void TearDown() override
        {
            // The fake is a member of the fixture, so the static pointer to it has to be cleared
            // before the fixture goes away.
            SelectionManager::setClipboard (nullptr);
            EXPECT_TRUE (fervaline_test::deliverPendingMessages());   // deliver what is left while the objects of the test are gone
        }

        static void deliver()   { EXPECT_TRUE (fervaline_test::deliverPendingMessages()); }

        FakeClipboard clipboard;
        // Ends the registrations when the fixture is destroyed. The three pointers below refer to
        // classes registered through it and are valid no longer than that.
        SelectableClass::Registrations registrations;
        RecordingClass* clipClass = nullptr;
        TrackClass* trackClass = nullptr;
        AudioTrackClass* audioTrackClass = nullptr;
    };
}

//==============================================================================
TEST_F (SelectionTest, ThreeMarksGiveOneChangeCallback)
{
    Thing thing;
    CountingListener first, second;
    thing.addSelectableListener (&first);
    thing.addSelectableListener (&second);
    // If the second registration counted, first would get two callbacks for one delivery below.
    thing.addSelectableListener (&first);     // added once only

    thing.markChanged();
    thing.markChanged();
    thing.markChanged();
    EXPECT_EQ (first.changes, 0);             // asynchronous

    deliver();
    EXPECT_EQ (first.changes, 1);
    EXPECT_EQ (second.changes, 1);

    thing.markChanged();
    // Drops the mark made just before, so the count stays at 1 after the delivery.
    thing.cancelAnyPendingUpdates();
    deliver();
    EXPECT_EQ (first.changes, 1);

    // The listeners were declared after thing and are destroyed before it. Left on the list, they
    // would be called by the destructor of thing when they no longer exist.
    thing.removeSelectableListener (&first);
    thing.removeSelectableListener (&second);
}

TEST_F (SelectionTest, MarksFromOtherThreadsArriveOnTheMessageThread)
{
    Thing thing;
    CountingListener listener;
    thing.addSelectableListener (&listener);

    // The join means that all 100 marks are made before any message is delivered, so they must
    // merge into a single callback.
    std::thread worker ([&] { for (int i = 0; i < 100; ++i) thing.markChanged(); });
    worker.join();

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return listener.changes > 0; }, 2000));
    // Delivers once more after the first callback, so that a surplus second one would be noticed.
    deliver();
    EXPECT_EQ (listener.changes, 1);
    thing.removeSelectableListener (&listener);
}

TEST_F (SelectionTest, ObjectWithoutListenersIsNeverQueued)
{
    Thing thing;
    // A mark made while nobody listens is dropped at once. The listener added next must not
    // receive it, even though it is in place before the delivery.
    thing.markChanged();

    CountingListener listener;
    thing.addSelectableListener (&listener);
    deliver();
    EXPECT_EQ (listener.changes, 0);
    thing.removeSelectableListener (&listener);
}

TEST_F (SelectionTest, ObjectDeletedBeforeDeliveryGetsNoCallback)
{
    CountingListener listener;
    auto* thing = new Thing();
    thing->addSelectableListener (&listener);
    // The mark is still queued when the object is deleted, so the delivery below must no longer
    // reach it.
    thing->markChanged();
    delete thing;

    EXPECT_EQ (listener.deletions, 1);
    deliver();
    EXPECT_EQ (listener.changes, 0);
}

TEST_F (SelectionTest, ListenerMayDeleteTheObjectWhileBeingCalled)
{
    CountingListener deleter, other;
    deleter.deleteOnChange = true;

    auto* thing = new Thing();
    thing->addSelectableListener (&other);
    thing->addSelectableListener (&deleter);    // called first: listeners are called last to first
    thing->markChanged();
    deliver();

    EXPECT_EQ (deleter.changes, 1);
    // The object was gone before its turn came, so this listener gets the deletion notice but not
    // the change.
    EXPECT_EQ (other.changes, 0);
    EXPECT_EQ (other.deletions, 1);
}

TEST_F (SelectionTest, AliveTestIsNotFooledByAReusedAddress)
{
    // Raw storage lets two objects be created one after the other at exactly the same address,
    // which new and delete would not guarantee.
    alignas (Thing) std::byte storage[sizeof (Thing)];

    auto* first = new (storage) Thing ("first");
    SafeSelectable<Thing> kept (first);
    // Each object carries a generation besides its address. It is read now because the first
    // object is destroyed before the comparison.
    auto firstGeneration = first->getSelectableGeneration();
    EXPECT_EQ (kept.get(), first);

    SelectionManager manager;
    manager.selectOnly (first);

    {
        SelectionManager::ScopedSelectionState saved (manager);
        // Ends the object's life without releasing its storage. The manager drops it from the
        // selection at once.
        first->~Thing();
        EXPECT_EQ (manager.getNumObjectsSelected(), 0);

        auto* second = new (storage) Thing ("second");
        ASSERT_EQ ((void*) second, (void*) first);

        // The address alone matches the second object. Asking with the first object's generation
        // fails, and the SafeSelectable made for the first object gives null for the same reason.
        EXPECT_TRUE (Selectable::isSelectableValid (second));
        EXPECT_FALSE (Selectable::isSelectableValid (second, firstGeneration));
        EXPECT_EQ (kept.get(), nullptr);
    }

    // The saved selection named the dead object, not the new one at its address.
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
    // Objects made by placement new need an explicit destructor call; the storage itself is a
    // local array.
    reinterpret_cast<Thing*> (storage)->~Thing();

    EXPECT_FALSE (Selectable::isSelectableValid (nullptr));
    EXPECT_FALSE (Selectable::isSelectableValid (reinterpret_cast<Thing*> (storage)));
}

TEST_F (SelectionTest, StalePointersAreOnlyTakenOffTheList)
{
    SelectionManager manager;
    auto* thing = new Thing();
    // Holds the address of a deleted object. The manager may look this address up but must not
    // read through it.
    Thing* stale = thing;
    delete thing;

    auto before = manager.getChangeCount();
    manager.select (stale, false);
    manager.select (nullptr, true);
    manager.deselect (stale);
    manager.deselect (nullptr);
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
    // An unchanged count shows that neither stale nor null pointers are treated as a change of the
    // selection.
    EXPECT_EQ (manager.getChangeCount(), before);
    EXPECT_FALSE (manager.isSelected (nullptr));
    // An index past the end gives null.
    EXPECT_EQ (manager.getSelectedObject (5), nullptr);
    EXPECT_EQ (SelectionManager::findManagerHolding (nullptr), nullptr);
}

//==============================================================================
TEST_F (SelectionTest, SelectingAgainWithoutAddingKeepsOnlyThatObject)
{
    SelectionManager manager;
    Clip a ("a"), b ("b"), c ("c");

    manager.selectOnly (&a);
    manager.addToSelection (&b);
    manager.addToSelection (&c);
    ASSERT_EQ (manager.getNumObjectsSelected(), 3);
    EXPECT_EQ (manager.getSelectedObject (2), &c);

    // Here b is already selected, so a and c are deselected around it and b gets no callback. Its
    // counts stay at one selection and no deselection.
    manager.selectOnly (&b);
    EXPECT_EQ (manager.getSelectedObjects(), SelectableList ({ &b }));
    EXPECT_EQ (a.timesDeselected, 1);
    EXPECT_EQ (c.timesDeselected, 1);
    EXPECT_EQ (b.timesDeselected, 0);
    EXPECT_EQ (b.timesSelected, 1);

    // Clears out messages from the steps above, so the counter sees just what follows.
    deliver();
    ChangeCounter counter (manager);
    auto before = manager.getChangeCount();
    // Adding an object that is already selected changes neither the list nor the count, and no
    // message is sent.
    manager.addToSelection (&b);
    deliver();
    EXPECT_EQ (manager.getChangeCount(), before);
    EXPECT_EQ (counter.messages, 0);
}

TEST_F (SelectionTest, ChangeMessagesAreCoalesced)
{
    SelectionManager manager;
    ChangeCounter counter (manager);
    Clip a, b, c;

    manager.selectOnly (&a);
    manager.addToSelection (&b);
    manager.addToSelection (&c);
    manager.deselectAll();
    // The count rises immediately, once for each of the four calls, while the listener hears of
    // them in one message.
    EXPECT_EQ (manager.getChangeCount(), 4);

    deliver();
    EXPECT_EQ (counter.messages, 1);

    manager.changed();
    SelectionManager::refreshAllSelectionManagers();
    // Both the direct call and the refresh of all managers add one to the count, 4 + 1 + 1, and
    // again share a message.
    EXPECT_EQ (manager.getChangeCount(), 6);
    deliver();
    EXPECT_EQ (counter.messages, 2);
}

TEST_F (SelectionTest, IncompatibleClassReplacesTheSelection)
{
    struct Case { const char* name; bool trackJoinsAudioTrack; bool clipJoinsTrack; };

    SelectionManager manager;
    Track track ("track");
    AudioTrack audioTrack ("audio");
    Clip clip ("clip");
    Stranger s1 ("s1"), s2 ("s2");

    manager.selectOnly (&track);
    manager.addToSelection (&audioTrack);      // track classes accept each other
    EXPECT_EQ (manager.getNumObjectsSelected(), 2);

    manager.addToSelection (&clip);            // the clip class is another class
    // The newcomer wins: an object of an incompatible class is not refused but pushes out the
    // whole selection.
    EXPECT_EQ (manager.getSelectedObjects(), SelectableList ({ &clip }));

    manager.selectOnly (&s1);
    manager.addToSelection (&s2);              // no classes: anything goes
    EXPECT_EQ (manager.getNumObjectsSelected(), 2);

    manager.addToSelection (&clip);            // a class joining class-less objects
    // Compatibility is not enforced when the selected objects have no class, so the clip joins the
    // two strangers.
    EXPECT_EQ (manager.getNumObjectsSelected(), 3);
}

TEST_F (SelectionTest, DeletedObjectLeavesEveryManager)
{
    SelectionManager first, second;
    Clip other;
    auto* clip = new Clip();
    first.selectOnly (clip);
    first.addToSelection (&other);
    second.selectOnly (clip);
    deliver();

    ChangeCounter firstCounter (first), secondCounter (second);
    auto firstBefore = first.getChangeCount();
    // Both managers hold the clip; the search returns the one that was created first.
    EXPECT_EQ (SelectionManager::findManagerHolding (clip), &first);

    // Copied out now because the clip can't be read once it is deleted.
    int deselectedBeforeDeath = clip->timesDeselected;
    SafeSelectable<Clip> watch (clip);
    delete clip;

    EXPECT_EQ (watch.get(), nullptr);
    EXPECT_EQ (first.getSelectedObjects(), SelectableList ({ &other }));
    EXPECT_EQ (second.getNumObjectsSelected(), 0);
    // Losing the object counts as exactly one change for the manager.
    EXPECT_EQ (first.getChangeCount(), firstBefore + 1);
    EXPECT_EQ (deselectedBeforeDeath, 0);

    deliver();
    EXPECT_EQ (firstCounter.messages, 1);
    EXPECT_EQ (secondCounter.messages, 1);
}

TEST_F (SelectionTest, SelectItemsChangesNothingForTheSameList)
{
    SelectionManager manager;
    Clip a ("a"), b ("b");
    manager.selectItems ({ &a, &b });
    deliver();

    ChangeCounter counter (manager);
    auto before = manager.getChangeCount();
    // The same objects in the same order leave everything alone, including the objects' own
    // callbacks.
    manager.selectItems ({ &a, &b });
    deliver();
    EXPECT_EQ (manager.getChangeCount(), before);
    EXPECT_EQ (counter.messages, 0);

    // Order is part of the selection. The reversed list is a real change, and a is selected for
    // the second time.
    manager.selectItems ({ &b, &a });
    EXPECT_EQ (manager.getSelectedObjects(), SelectableList ({ &b, &a }));
    EXPECT_EQ (a.timesSelected, 2);
    deliver();
    EXPECT_EQ (counter.messages, 1);

    manager.selectItems ({});
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
}

TEST_F (SelectionTest, ScopedSelectionStateRestoresTheSelection)
{
    SelectionManager manager;
    Clip a, b, c;
    manager.selectItems ({ &a, &b });

    {
        SelectionManager::ScopedSelectionState saved (manager);
        // Replaces the selection inside the block; when saved goes out of scope, a and b come back
        // in their old order.
        manager.selectOnly (&c);
    }

    EXPECT_EQ (manager.getSelectedObjects(), SelectableList ({ &a, &b }));
}

TEST_F (SelectionTest, RefreshReselectsWhatManagersShow)
{
    SelectionManager showing, notShowing;
    Clip a, b, c;
    showing.selectItems ({ &a, &b });
    notShowing.selectOnly (&c);

    // Reselecting deselects and selects everything in the manager that holds b, so a goes through
    // it too. The other manager is untouched, and the null call below adds no further round.
    SelectionManager::refreshManagersShowing (&b);
    SelectionManager::refreshManagersShowing (nullptr);

    EXPECT_EQ (showing.getSelectedObjects(), SelectableList ({ &a, &b }));
    EXPECT_EQ (a.timesDeselected, 1);
    EXPECT_EQ (a.timesSelected, 2);
    EXPECT_EQ (c.timesSelected, 1);

    SelectionManager::deselectAllFromAllManagers();
    EXPECT_EQ (showing.getNumObjectsSelected() + notShowing.getNumObjectsSelected(), 0);
}

TEST_F (SelectionTest, ManagersAreFoundByEditComponentAndIteration)
{
    // Made-up addresses that are never valid objects. They work because managers just compare
    // these pointers here, so code reached from this test must not dereference them.
    auto* viewState = reinterpret_cast<EditViewState*> (0x1000);
    auto* edit = reinterpret_cast<Edit*> (0x2000);

    SelectionManager plain, forEdit;
    forEdit.setEditViewState (viewState, edit);

    EXPECT_EQ (SelectionManager::findManagerForEdit (viewState), &forEdit);
    EXPECT_TRUE (forEdit.isForEdit (edit));
    EXPECT_FALSE (plain.isForEdit (edit));

    int seen = 0;
    for (SelectionManager::Iterator it; it.next();)
        if (it.get() == &plain || it.get() == &forEdit)
            ++seen;

    EXPECT_EQ (seen, 2);
    // An iterator points at nothing until next has been called.
    EXPECT_EQ (SelectionManager::Iterator().get(), nullptr);

    struct Owner  : public juce::Component, public SelectionManager::ComponentWithSelectionManager
    {
        SelectionManager* getSelectionManager() override   { return &manager; }
        SelectionManager manager;
    };

    Owner owner;
    juce::Component middle, inner;
    owner.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inner);

    // The search climbs through the parents, from inner past middle to owner, and stops at the
    // first one that offers a manager.
    EXPECT_EQ (SelectionManager::findSelectionManager (&inner), &owner.manager);
    EXPECT_EQ (SelectionManager::findSelectionManager (&owner), nullptr);   // the component itself does not count
    EXPECT_EQ (SelectionManager::findSelectionManager (nullptr), nullptr);

    // Breaks the link with the made-up edit, after which the manager is no longer found by it.
    forEdit.setEditViewState (nullptr, nullptr);
    EXPECT_EQ (SelectionManager::findManagerForEdit (viewState), nullptr);
}

//==============================================================================
TEST_F (SelectionTest, CopyCutAndDeleteGoToTheClassOfTheFirstObject)
{
    SelectionManager manager;
    Clip a ("a"), b ("b");

    // Content left from before shows whether a copy touched the clipboard: a failed copy must keep
    // it, a successful one must replace it.
    clipboard.items = { "OLD" };
    EXPECT_FALSE (manager.copySelected());      // nothing selected
    EXPECT_EQ (clipboard.items, juce::StringArray ({ "OLD" }));

    manager.selectItems ({ &a, &b });
    EXPECT_TRUE (manager.copySelected());
    EXPECT_EQ (clipboard.items, juce::StringArray ({ "A", "B" }));

    clipClass->allowCut = false;
    EXPECT_FALSE (manager.cutSelected());
    // When the class refuses the cut, the delete step isn't reached.
    EXPECT_TRUE (clipClass->deletedItems.isEmpty());

    clipClass->allowCut = true;
    EXPECT_TRUE (manager.cutSelected());
    EXPECT_EQ (clipClass->deletedItems, SelectableList ({ &a, &b }));
    EXPECT_TRUE (clipClass->deletedAsCut);

    // The selection is still a and b, because the recording class removed nothing. This time the
    // request arrives without the cut flag.
    manager.deleteSelected();
    EXPECT_FALSE (clipClass->deletedAsCut);
    EXPECT_FALSE (manager.pasteSelected());

    manager.selectOtherObjects (5, true);
    EXPECT_EQ (clipClass->lastRelationship, 5);
    EXPECT_TRUE (clipClass->lastAdd);

    // Without a class for the first object the commands report failure or do nothing, and the
    // clipboard keeps the result of the earlier cut.
    Stranger stranger;
    manager.selectOnly (&stranger);
    EXPECT_EQ (manager.getClassForSelection(), nullptr);
    EXPECT_FALSE (manager.copySelected());
    EXPECT_FALSE (manager.cutSelected());
    manager.deleteSelected();
    manager.revealSelection();
    EXPECT_EQ (clipboard.items, juce::StringArray ({ "A", "B" }));
}

TEST_F (SelectionTest, ClassLookupUsesRegistrationOrder)
{
    Clip clip;
    Track track;
    AudioTrack audioTrack;
    Stranger stranger;

    EXPECT_EQ (SelectableClass::findClassFor (nullptr), nullptr);
    EXPECT_EQ (SelectableClass::findClassFor (&stranger), nullptr);
    EXPECT_EQ (SelectableClass::findClassFor (&clip), clipClass);
    EXPECT_EQ (SelectableClass::findClassFor (&track), trackClass);
    EXPECT_EQ (SelectableClass::findClassFor (&audioTrack), audioTrackClass);   // registered before its base

    {
        // Registers a class for the length of this block; its destructor takes the class out of
        // the lookup again.
        SelectableClass::Registrations late;
        late.add<RecordingClass, Stranger>();
        EXPECT_NE (SelectableClass::findClassFor (&stranger), nullptr);
    }

    EXPECT_EQ (SelectableClass::findClassFor (&stranger), nullptr);   // gone with its registration
    // Just the three classes of the fixture are left.
    EXPECT_EQ (SelectableClass::getClassInstances().size(), 3);
}

TEST_F (SelectionTest, SelectionDescriptionCountsObjects)
{
    Clip drums1 ("Drums"), drums2 ("Drums"), drums3 ("Drums"), drumsLower ("drums");
    Track vocals ("Vocals");
    // Used directly and not registered, since the description depends solely on the list passed
    // in.
    SelectableClass base;

    struct Case { const char* name; SelectableList items; juce::String text; };

    const Case cases[] = {
        { "one object", { &vocals }, "Vocals" },
        { "three alike", { &drums1, &drums2, &drums3 }, "3 Objects of Type: Drums" },
        { "two unlike", { &drums1, &vocals }, "2 Objects" },
        { "a null entry", { &drums1, nullptr }, "2 Objects of Type: Drums" },
        { "case matters", { &drums1, &drumsLower }, "2 Objects" },
        { "empty", {}, "0 Objects" },
        { "only null", { nullptr }, "1 Objects" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (base.getSelectionDescription (c.items), c.text);
    }
}

TEST_F (SelectionTest, SharedTypeIsTheExactDynamicType)
{
    Track t1, t2;
    AudioTrack audio;

    EXPECT_TRUE (allItemsShareType ({}));
    EXPECT_TRUE (allItemsShareType ({ &audio }));
    EXPECT_TRUE (allItemsShareType ({ &t1, &t2 }));
    EXPECT_FALSE (allItemsShareType ({ &t1, &audio }));    // a subclass is another type
    // A null entry breaks the match here, unlike in the selection description, where it is
    // skipped.
    EXPECT_FALSE (allItemsShareType ({ &t1, nullptr }));

    SelectionManager manager;
    manager.selectItems ({ &t1, &audio });
    // Filtering by type accepts subclasses, so the audio track also counts as a Track. This
    // differs from allItemsShareType, which wants exactly the same type.
    EXPECT_EQ (manager.getSelectedObjectsOf<Track>().size(), 2);
    EXPECT_EQ (manager.getSelectedObjectsOf<AudioTrack>(), juce::Array<AudioTrack*> ({ &audio }));
    EXPECT_EQ (manager.getFirstItemOfType<AudioTrack>(), &audio);
    EXPECT_EQ (manager.getFirstItemOfType<Clip>(), nullptr);
}

//==============================================================================
TEST_F (SelectionTest, LastReferenceSendsTheDeletionNotice)
{
    // Has no destructor that sends the deletion notice, so the one counted below must come from
    // its base class when the last reference goes. The flag is a reference to a variable outside,
    // which can still be read after the object is gone.
    struct Counted  : public ReferenceCountedSelectable
    {
        explicit Counted (bool& flag) : released (flag) {}
        juce::String getDescription() override   { return "Counted"; }
        void lastReferenceReleased() override    { released = true; }
        bool& released;
    };

    bool released = false;
    CountingListener listener;
    SelectionManager manager;

    {
        juce::ReferenceCountedObjectPtr<Counted> ptr (new Counted (released));
        ptr->addSelectableListener (&listener);
        // The manager doesn't keep the object alive: the two pointers in this block hold the only
        // references, and the release below happens although the object is still selected.
        manager.selectOnly (ptr.get());
        auto copy = ptr;
    }

    EXPECT_TRUE (released);
    EXPECT_EQ (listener.deletions, 1);
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
}
