/*
 * Checks that a list of objects stays in step with the children of a ValueTree as they are added,
 * moved, removed, undone and redone. A recording list writes its callbacks to a log that the tests
 * compare with the expected text, and its names show the order of the objects. The main table of
 * cases runs once for each lock type; separate tests cover destruction and undo.
 */
#include <gtest/gtest.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeObjectList.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

namespace
{
    struct Item
    {
        // Keeps a handle to the child's own node, not a copy, so the name can still be read after
        // the child has left its parent.
        explicit Item (const juce::ValueTree& v) : state (v) {}
        juce::ValueTree state;
    };

    /** Records every callback in order, so a test can check what was told and when. */
    template <typename LockType>
    struct RecordingList  : public ValueTreeObjectList<Item, LockType>
    {
        using Base = ValueTreeObjectList<Item, LockType>;

        RecordingList (const juce::ValueTree& parentTree, juce::StringArray& logToUse)
            : Base (parentTree), log (logToUse)
        {
            // Called here and not left to the base constructor, because while that runs, virtual
            // calls do not yet reach this class's overrides and log is not yet bound.
            this->rebuildObjects();
        }

        // Objects must be freed while this class is still alive: deleteObject is overridden here
        // and writes to log, which the base destructor could no longer reach.
        ~RecordingList() override   { this->freeObjects(); }

        bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::CLIP); }

        Item* createNewObject (const juce::ValueTree& v) override
        {
            // Stands for a child of a suitable type whose object cannot be made; the cases check
            // that such a child leaves no gap or null entry among the objects.
            if (v[IDs::name] == "unmakeable")
                return nullptr;

            return new Item (v);
        }

        // The name is logged before the delete, since it is read from the object itself.
        void deleteObject (Item* o) override        { log.add ("delete " + o->state[IDs::name].toString()); delete o; }
        void newObjectAdded (Item* o) override      { log.add ("added " + o->state[IDs::name].toString()); }
        void objectRemoved (Item* o) override       { log.add ("removed " + o->state[IDs::name].toString()); }
        void objectOrderChanged() override          { log.add ("order"); }

        juce::String names() const
        {
            juce::StringArray s;

            for (auto* o : this->objects)
                s.add (o->state[IDs::name].toString());

            return s.joinIntoString (",");
        }

        // A reference to the test's own log, which must be declared before the list so that the
        // deletions made in the destructor still have somewhere to go.
        juce::StringArray& log;
    };

    juce::ValueTree makeClip (const juce::String& name, const juce::Identifier& type = IDs::CLIP)
    {
        juce::ValueTree v (type);
        v.setProperty (IDs::name, name, nullptr);
        return v;
    }

    template <typename LockType>
    void runObjectListCases()
    {
        struct Case
        {
            const char* description;
            std::function<void (juce::ValueTree& parent)> change;
            const char* expectedNames;
            const char* expectedLog;
        };

        // Child and object positions can differ. In the last case the tree becomes
        // unmakeable,a,b,c, and adding y at child index 2 gives unmakeable,a,y,b,c; the objects
        // must then read a,y,b,c, with y at object index 1.
        const Case cases[] =
        {
            { "append at the end adds the object last",
              [] (juce::ValueTree& p) { p.appendChild (makeClip ("d"), nullptr); },
              "a,b,c,d", "added d" },
            { "insert in the middle lands at the same position",
              [] (juce::ValueTree& p) { p.addChild (makeClip ("x"), 1, nullptr); },
              "a,x,b,c", "added x" },
            { "a grandchild creates nothing",
              [] (juce::ValueTree& p) { p.getChild (0).appendChild (makeClip ("g"), nullptr); },
              "a,b,c", "" },
            { "an unsuitable type creates nothing, and its removal does nothing",
              [] (juce::ValueTree& p) { p.addChild (makeClip ("t", IDs::TRACK), 0, nullptr); p.removeChild (0, nullptr); },
              "a,b,c", "" },
            { "a move reorders with one notice",
              [] (juce::ValueTree& p) { p.moveChild (0, 2, nullptr); },
              "b,c,a", "order" },
            { "removal tells objectRemoved before a single deleteObject",
              [] (juce::ValueTree& p) { p.removeChild (1, nullptr); },
              "a,c", "removed b|delete b" },
            { "a child whose object cannot be made is kept in the tree without an object",
              [] (juce::ValueTree& p) { p.addChild (makeClip ("unmakeable"), 1, nullptr); p.removeChild (1, nullptr); },
              "a,b,c", "" },
            { "an unmakeable child in the middle does not disturb later inserts",
              [] (juce::ValueTree& p) { p.addChild (makeClip ("unmakeable"), 0, nullptr); p.addChild (makeClip ("y"), 2, nullptr); },
              "a,y,b,c", "added y" },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.description);

            // Tree, log and list are made anew for each case, so the expected log holds just what
            // that one change caused.
            juce::ValueTree parent (IDs::TRACK);

            for (auto* name : { "a", "b", "c" })
                parent.appendChild (makeClip (name), nullptr);

            juce::StringArray log;
            RecordingList<LockType> list (parent, log);

            // A pre-filled parent gives its objects without any notices.
            EXPECT_EQ (list.names(), "a,b,c");
            EXPECT_TRUE (log.isEmpty());

            c.change (parent);

            EXPECT_EQ (list.names(), juce::String (c.expectedNames));
            EXPECT_EQ (log.joinIntoString ("|"), juce::String (c.expectedLog));

            // Looking an object up by its state must give its index in the array, also after moves
            // and when some children have no object.
            for (auto* o : list.objects)
                EXPECT_EQ (list.indexOf (o->state), list.objects.indexOf (o));
        }
    }
}

TEST (ValueTreeObjectList, FollowsTheChildrenOfItsParent)
{
    // DummyCriticalSection does no locking; the next test repeats the cases with a real lock.
    runObjectListCases<juce::DummyCriticalSection>();
}

TEST (ValueTreeObjectList, LockedFlavourFollowsTheSameRules)
{
    runObjectListCases<juce::CriticalSection>();
}

TEST (ValueTreeObjectList, DestructionDeletesLastToFirstWithoutNotices)
{
    juce::ValueTree parent (IDs::TRACK);

    for (auto* name : { "a", "b", "c" })
        parent.appendChild (makeClip (name), nullptr);

    juce::StringArray log;

    {
        // The empty scope destroys the list at once, while the log and the tree live on to be
        // checked.
        RecordingList<juce::DummyCriticalSection> list (parent, log);
    }

    EXPECT_EQ (log.joinIntoString ("|"), "delete c|delete b|delete a");

    // After the list has gone, the tree still holds every child and changes reach nobody.
    EXPECT_EQ (parent.getNumChildren(), 3);
    // Three more removals leave the log at its three deletions, which shows that the destroyed
    // list no longer listens to the tree.
    parent.removeAllChildren (nullptr);
    EXPECT_EQ (log.size(), 3);
}

TEST (ValueTreeObjectList, UndoAndRedoRecreateObjectsThroughTheSamePath)
{
    juce::ValueTree parent (IDs::TRACK);
    juce::UndoManager undo;
    juce::StringArray log;
    RecordingList<juce::DummyCriticalSection> list (parent, log);

    undo.beginNewTransaction();
    parent.appendChild (makeClip ("a"), &undo);
    // A new transaction separates the removal from the append, so one undo brings the child back
    // and does not also revert its creation.
    undo.beginNewTransaction();
    parent.removeChild (0, &undo);
    EXPECT_EQ (list.names(), "");

    undo.undo();
    EXPECT_EQ (list.names(), "a");
    undo.redo();
    EXPECT_EQ (list.names(), "");
    // The append gives "added a", the removal "removed a|delete a", the undo "added a" again and
    // the redo the second "removed a|delete a".
    EXPECT_EQ (log.joinIntoString ("|"), "added a|removed a|delete a|added a|removed a|delete a");
}

} // namespace fervaline_engine
