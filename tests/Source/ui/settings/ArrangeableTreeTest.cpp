/*
 * Exercises the arrangeable tree view by way of short layout texts: fill turns a text such as "a
 * G(b)" into nodes inside the view's own state tree, and describe turns the state back into text
 * to compare. The fixture holds the current view, which findItem and select work on, so makeView
 * comes before them. A view with setting names loads its state when built and writes it when
 * destroyed, so the order in which views come and go matters. Undo is checked through the view's
 * undo manager, and a settings flusher is also tested on its own.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/settings/ArrangeableTreeView.h"

#include <gtest/gtest.h>

namespace
{
    // Differs from the folder type, which is how describe tells a leaf from a group.
    const juce::Identifier entryType ("ENTRY");

    /** Leaves are ENTRY nodes named by their "name". */
    struct TestItem  : public ArrangeableTreeItem
    {
        using ArrangeableTreeItem::ArrangeableTreeItem;

        // Child nodes get items of this same class, and the inherited undo manager is handed on so
        // that edits anywhere in the tree land in one history.
        std::unique_ptr<ArrangeableTreeItem> createItemForTree (const juce::ValueTree& child) override
        {
            return std::make_unique<TestItem> (child, undoManager);
        }
    };

    // A fresh Uuid per call keeps two entries with the same name distinct. The null undo manager
    // keeps the setup out of the undo history.
    juce::ValueTree makeEntry (const juce::String& name)
    {
        juce::ValueTree entry (entryType);
        entry.setProperty (ArrangeableTreeItem::idStringProperty, juce::Uuid().toString(), nullptr);
        entry.setProperty (ArrangeableTreeItem::nameProperty, name, nullptr);
        return entry;
    }

    /** "a b G(c d)": the names of the children, a folder's own children in brackets. */
    juce::String describe (const juce::ValueTree& folder)
    {
        // Brackets are added for an empty folder too, so the layout "G(H) a" reads back as "G(H())
        // a". Tests therefore compare with an earlier describe or a written-out expectation, not
        // with the layout text.
        juce::StringArray parts;

        for (const auto& child : folder)
        {
            auto text = child[ArrangeableTreeItem::nameProperty].toString();

            if (child.hasType (ArrangeableTreeItem::folderType))
                text << "(" << describe (child) << ")";

            parts.add (text);
        }

        return parts.joinIntoString (" ");
    }

    /** Builds "a b G(c H(d))" under a root: single letters are entries, capitals groups. */
    void fill (juce::ValueTree folder, juce::String::CharPointerType& p)
    {
        // The cursor is shared by reference with the nested calls. A nested call stops on the ')'
        // without consuming it, and its caller then steps over it. In "G(c) d" the inner call adds
        // c and stops at ')', and the outer one goes on with " d". The brackets of a layout must
        // balance, or the step after a nested call passes the end of the text.
        while (! p.isEmpty() && *p != ')')
        {
            auto c = p.getAndAdvance();

            if (c == ' ')
                continue;

            auto name = juce::String::charToString (c);

            if (juce::CharacterFunctions::isUpperCase (c))
            {
                auto group = ArrangeableTreeItem::createFolder (name);
                // A ValueTree is a reference to a shared node, so children added to the group
                // after this still appear under the folder.
                folder.appendChild (group, nullptr);

                // A group without brackets is simply left empty. Reading here is also fine at the
                // end of the text, where the terminator is found.
                if (*p == '(')
                {
                    ++p;
                    fill (group, p);
                    ++p;
                }
            }
            else
            {
                folder.appendChild (makeEntry (name), nullptr);
            }
        }
    }

    // Searches depth first and returns the first match, so the names looked up in a layout should
    // be unique. The root itself is not compared, and an invalid tree comes back when nothing
    // matches.
    juce::ValueTree findNamed (const juce::ValueTree& root, const juce::String& name)
    {
        for (const auto& child : root)
        {
            if (child[ArrangeableTreeItem::nameProperty].toString() == name)
                return child;

            if (auto found = findNamed (child, name); found.isValid())
                return found;
        }

        return {};
    }

    class ArrangeableTreeTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        void TearDown() override
        {
            // The view has to go while the fixture's services are still up, because its
            // destruction can write settings.
            view = nullptr;
            WindowTest::TearDown();
        }

        // Static, because it serves as the default argument of makeView, where no object is
        // available. Passing empty names gives a view that neither loads nor stores.
        static ArrangeableTreeView::Options makeOptions (const juce::String& setting = "testTree",
                                                          const juce::String& openness = "testTreeOpenness")
        {
            ArrangeableTreeView::Options options;
            options.title = "Tree";
            options.message = "Empty";
            options.settingName = setting;
            options.opennessSettingName = openness;
            options.createRootItem = [] (const juce::ValueTree& root, juce::UndoManager& um)
            {
                return std::make_unique<TestItem> (root, um);
            };
            return options;
        }

        ArrangeableTreeView& makeView (const juce::String& layout, ArrangeableTreeView::Options options = makeOptions())
        {
            // The new view is built before the assignment destroys the old one. A test that wants
            // the new view to read what the old one writes must reset the pointer first.
            view = std::make_unique<ArrangeableTreeView> (options);
            view->setBounds (0, 0, 300, 400);
            auto state = view->getStateTree();
            auto text = layout;
            auto p = text.getCharPointer();
            // The layout is added to whatever the view has loaded, so the state equals the layout
            // only when nothing was stored under the setting name. The cursor points into the
            // local text, which has to live until this returns.
            fill (state, p);
            // Lets updates that were posted by the appended nodes run before the test looks at the
            // view.
            fervaline_test::deliverPendingMessages();
            return *view;
        }

        // Finds the node by name, then walks the items for the one that shows it. ValueTree
        // equality means the same shared node, not equal content, so a lookalike entry does not
        // match. The result is null when no item shows such a node.
        ArrangeableTreeItem* findItem (const juce::String& name)
        {
            auto node = findNamed (view->getStateTree(), name);

            std::function<juce::TreeViewItem* (juce::TreeViewItem*)> search = [&] (juce::TreeViewItem* item) -> juce::TreeViewItem*
            {
                if (auto* a = dynamic_cast<ArrangeableTreeItem*> (item); a != nullptr && a->getTree() == node)
                    return item;

                for (int i = 0; i < item->getNumSubItems(); ++i)
                    if (auto* found = search (item->getSubItem (i)))
                        return found;

                return nullptr;
            };

            return dynamic_cast<ArrangeableTreeItem*> (search (view->getRootItem()));
        }

        void select (const juce::StringArray& names)
        {
            // Items are added to the selection one by one below without deselecting the others, so
            // the earlier selection is cleared here. An empty list thus just clears it.
            view->getTreeView().clearSelectedItems();

            for (auto& name : names)
            {
                auto* item = findItem (name);
                // A failed assertion leaves this helper but not the test that called it.
                ASSERT_NE (item, nullptr) << name;
                item->setSelected (true, false);
            }
        }

        std::unique_ptr<ArrangeableTreeView> view;
    };
}

//==============================================================================
TEST_F (ArrangeableTreeTest, MovesLandWhereTheUserPointedAndNeverIntoThemselves)
{
    struct Case
    {
        const char* name;
        const char* layout;
        const char* target;                 // empty: the root
        // Counted before the moved nodes are taken out. With "a b c d", index 3 points in front of
        // d; taking a out shifts d to 2, so a goes in at 2 and the result is "b c a d".
        int index;
        juce::StringArray moved;            // "+x": a new entry x
        const char* expected;
    };

    const Case cases[] = {
        { "new entries go in at the index, in order", "a b",       "",  1, { "+x", "+y" }, "a x y b" },
        { "down within the folder: removal counted",  "a b c d",   "",  3, { "a" },        "b c a d" },
        { "up within the folder",                     "a b c d",   "",  0, { "d" },        "d a b c" },
        { "two down, order kept",                     "a b c d",   "",  4, { "a", "b" },   "c d a b" },
        { "into another folder",                      "a G(b) c",  "G", 0, { "c" },        "a G(c b)" },
        { "a folder into its own sub-folder",         "G(H(a)) b", "H", 0, { "G" },        "G(H(a)) b" },
        { "a folder into itself",                     "G(a) b",    "G", 0, { "G" },        "G(a) b" },
        { "the refused one stays, the others move",   "G(H) a",    "H", 0, { "G", "a" },   "G(H(a))" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without setting names the cases stay apart: no case finds the tree of an earlier one.
        auto& v = makeView (c.layout, makeOptions ({}, {}));
        auto state = v.getStateTree();
        auto before = describe (state);

        juce::Array<juce::ValueTree> nodes;

        // A "+" entry has no parent yet and is a plain insertion, while a found node has to be
        // removed from its old place first.
        for (auto& m : c.moved)
            nodes.add (m.startsWith ("+") ? makeEntry (m.substring (1)) : findNamed (state, m));

        auto target = juce::String (c.target).isEmpty() ? state : findNamed (state, c.target);
        // Starts a transaction of its own for the move, so the single undo below covers exactly
        // that. The layout was filled in without an undo manager and cannot be undone by it.
        v.getUndoManager().beginNewTransaction();
        ArrangeableTreeView::moveTreesInto (target, c.index, nodes, &v.getUndoManager(), &v.getTreeView());
        EXPECT_EQ (describe (state), c.expected);

        // One undo step takes the whole move back.
        v.getUndoManager().undo();
        // Holds for the refused moves as well, where the state did not change in the first place.
        EXPECT_EQ (describe (state), before);
    }
}

TEST_F (ArrangeableTreeTest, NewGroupsGoWhereTheClickedRowSays)
{
    struct Case
    {
        const char* name;
        const char* layout;
        const char* clicked;                // empty: the root
        const char* expected;               // "N" is the new group
    };

    const Case cases[] = {
        { "the root: at its end",                     "a G(b)",     "",  "a G(b) N()" },
        { "a group: after its first child",           "G(a b) c",   "G", "G(a N() b) c" },
        { "an empty group: inside it",                "G c",        "G", "G(N()) c" },
        { "an entry: right after it, in its parent",  "G(a b) c",   "a", "G(a N() b) c" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& v = makeView (c.layout, makeOptions ({}, {}));
        // findItem does not reach the root by name, so the root case asks the view for it.
        auto* item = juce::String (c.clicked).isEmpty() ? v.getRootItem() : findItem (c.clicked);
        ASSERT_NE (item, nullptr);

        item->addNewGroup();
        // The name is shortened to match the table; an empty new group reads as "N()".
        EXPECT_EQ (describe (v.getStateTree()).replace ("New Group", "N"), c.expected);

        auto added = findNamed (v.getStateTree(), "New Group");
        EXPECT_TRUE (added.hasType (ArrangeableTreeItem::folderType));
        // Text that holds no id parses to the null Uuid, so this fails if the group was created
        // without one.
        EXPECT_TRUE (juce::Uuid (added[ArrangeableTreeItem::idStringProperty].toString()) != juce::Uuid::null());
    }
}

TEST_F (ArrangeableTreeTest, ABurstOfEditsIsWrittenOnceAfterTheLastAndAtDestruction)
{
    juce::ValueTree tree (ArrangeableTreeItem::folderType);
    // Looks the node up afresh at each call, so it shows the settings as they are at that moment.
    auto written = [this] { return services.getUserSettingNode ("burst"); };

    {
        // Works on a bare tree, with no view involved.
        ValueTreeSettingsFlusher flusher (tree, "burst");

        for (int i = 0; i < 20; ++i)
            tree.appendChild (makeEntry (juce::String (i)), nullptr);

        // Nothing is written while edits keep coming.
        EXPECT_EQ (written(), nullptr);
        // No messages have been delivered since the first append, so the write is still waiting.
        EXPECT_TRUE (flusher.isWritePending());

        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return written() != nullptr; }));
        EXPECT_FALSE (flusher.isWritePending());
        // The first version to reach the settings already holds the 20 entries, so no partial tree
        // was written along the way.
        EXPECT_EQ (juce::ValueTree::fromXml (*written()).getNumChildren(), 20);

        // A change still due when the flusher goes is written then.
        tree.removeChild (0, nullptr);
        // The removal is not written at once: the settings still hold 20 children until the
        // flusher is destroyed at the end of this block, after which they hold 19.
        EXPECT_EQ (juce::ValueTree::fromXml (*written()).getNumChildren(), 20);
    }

    EXPECT_EQ (juce::ValueTree::fromXml (*written()).getNumChildren(), 19);

    // Control: with no change pending, destruction writes nothing.
    services.clearUserSettings();
    {
        // The settings were cleared just before, so a node appearing here could only come from
        // this flusher.
        ValueTreeSettingsFlusher flusher (tree, "burst");
    }
    EXPECT_EQ (written(), nullptr);
}

TEST_F (ArrangeableTreeTest, TheTreeAndItsOpenGroupsComeBackFromTheSettings)
{
    {
        makeView ("G(a) H(b)");
        // One group is closed and the other left open, so that restoring is told apart from
        // opening or closing everything.
        findItem ("H")->setOpen (false);
        view = nullptr;     // writes the tree and the openness
    }

    auto saved = services.getUserSettingNode ("testTree");
    ASSERT_NE (saved, nullptr);
    // Uses the attribute's literal name, which ties the test to the stored format and not just to
    // the constant.
    auto rootID = saved->getStringAttribute ("idString");
    EXPECT_TRUE (rootID.isNotEmpty());

    view = std::make_unique<ArrangeableTreeView> (makeOptions());
    EXPECT_EQ (describe (view->getStateTree()), "G(a) H(b)");
    // The root keeps its stored id; a new one would mean the root had been made afresh.
    EXPECT_EQ (view->getStateTree()[ArrangeableTreeItem::idStringProperty].toString(), rootID);
    EXPECT_TRUE (findItem ("G")->isOpen());
    EXPECT_FALSE (findItem ("H")->isOpen());
    // Released before the loop stores its own settings, since a later destruction would write this
    // view's tree over them.
    view = nullptr;

    // Settings that hold no tree of ours give an empty root with an id of its own.
    struct Bad { const char* name; const char* xml; };
    const Bad bad[] = {
        { "another root",       "<PLUGINS><FOLDER name=\"x\"/></PLUGINS>" },
        { "a plain value",      "<STRING value=\"hello\"/>" },
    };

    for (auto& b : bad)
    {
        SCOPED_TRACE (b.name);
        // Replaces what the view of the previous round wrote when it was destroyed.
        services.setUserSettingNode ("testTree", *juce::parseXML (b.xml));
        view = std::make_unique<ArrangeableTreeView> (makeOptions());
        EXPECT_EQ (view->getStateTree().getNumChildren(), 0);
        EXPECT_TRUE (view->getStateTree()[ArrangeableTreeItem::idStringProperty].toString().isNotEmpty());
        EXPECT_NE (view->getStateTree()[ArrangeableTreeItem::idStringProperty].toString(), rootID);
        view = nullptr;
    }

    // Without setting names nothing is read or written.
    services.clearUserSettings();
    // The settings are empty at this point, so the nodes checked below could only have been
    // written by this view.
    makeView ("a", makeOptions ({}, {}));
    view = nullptr;
    EXPECT_EQ (services.getUserSettingNode ("testTree"), nullptr);
    EXPECT_EQ (services.getUserSettingNode ("testTreeOpenness"), nullptr);
}

TEST_F (ArrangeableTreeTest, TheMessageShowsExactlyWhileTheTreeIsEmpty)
{
    auto& v = makeView ("");
    EXPECT_TRUE (v.getMessageLabel().isVisible());

    v.getRootItem()->addNewGroup();
    EXPECT_FALSE (v.getMessageLabel().isVisible());

    // Undoing the new group empties the tree again, and the label has to follow an undo as it does
    // a direct edit.
    v.getUndoManager().undo();
    EXPECT_TRUE (v.getMessageLabel().isVisible());

    // The button adds a group to the root.
    v.getAddGroupButton().triggerClick();
    // triggerClick posts the click as a message, so the group does not exist until messages are
    // delivered.
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (describe (v.getStateTree()), "New Group()");
}

TEST_F (ArrangeableTreeTest, DeleteRemovesTheSelectionAndAChildGoesWithItsGroup)
{
    auto& v = makeView ("a G(b c) d");
    // b is selected together with its own group G. Deleting must cope with b leaving along with G,
    // and a single undo must bring back the whole selection in its old places.
    select ({ "G", "b", "d" });

    EXPECT_TRUE (fervaline_test::pressKey (v.getTreeView(), juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (describe (v.getStateTree()), "a");

    v.getUndoManager().undo();
    EXPECT_EQ (describe (v.getStateTree()), "a G(b c) d");

    // Selected by name again after the undo, which put the nodes back into the tree.
    select ({ "a" });
    EXPECT_TRUE (fervaline_test::pressKey (v.getTreeView(), juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (describe (v.getStateTree()), "G(b c) d");
}

TEST_F (ArrangeableTreeTest, TheItemMenuOffersRenameOnlyForALoneGroup)
{
    struct Case
    {
        const char* name;
        const char* clicked;                // empty: the root
        juce::StringArray selected;
        // One line per menu item, with its ID in brackets. The IDs stay the same when an item is
        // left out: an entry has no Rename, yet Remove keeps 3.
        const char* expected;
    };

    const Case cases[] = {
        { "a group",                "G", { "G" },       "Add Group [1]\nRename [2]\nRemove [3]" },
        { "an entry",               "a", { "a" },       "Add Group [1]\nRemove [3]" },
        { "the root",               "",  {},            "Add Group [1]" },
        { "a group among several",  "G", { "G", "a" },  "Add Group [1]\nRemove Selected [3]" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeView ("a G(b)", makeOptions ({}, {}));
        select (c.selected);
        // The menu depends on the clicked item and on the selection. G alone can be renamed, but
        // with a selected as well it offers "Remove Selected".
        auto* item = juce::String (c.clicked).isEmpty() ? view->getRootItem() : findItem (c.clicked);

        juce::StringArray lines;
        auto menu = item->createItemMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            lines.add (it.getItem().text + " [" + juce::String (it.getItem().itemID) + "]");

        EXPECT_EQ (lines.joinIntoString ("\n"), c.expected);
    }

    // A choice is carried out: "Remove" on the selection.
    makeView ("a G(b)", makeOptions ({}, {}));
    select ({ "a" });
    // Queued before the menu is shown, which then takes 3, the ID of Remove, as the user's choice.
    services.addAnswer (3);
    findItem ("a")->showItemMenu();
    EXPECT_EQ (describe (view->getStateTree()), "G(b)");
}

TEST_F (ArrangeableTreeTest, ItemsFollowTheTreeAndGroupsTakeDrops)
{
    auto& v = makeView ("a G(b)");
    auto* group = findItem ("G");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getNumSubItems(), 1);
    // The first field of the drag details is the node type as text. A group accepts it, while an
    // entry refuses the same drag.
    EXPECT_TRUE (group->isInterestedInDragSource ({ "FOLDER", nullptr, {} }));
    EXPECT_FALSE (findItem ("a")->isInterestedInDragSource ({ "FOLDER", nullptr, {} }));
    EXPECT_EQ (findItem ("a")->getDragSourceDescription().toString(), "ENTRY");
    // JUCE's TreeView uses unique names to save and restore openness, so they come from the id and
    // not from the name, which may repeat.
    EXPECT_EQ (group->getUniqueName(), findNamed (v.getStateTree(), "G")[ArrangeableTreeItem::idStringProperty].toString());

    // A drop with nothing new in it moves the selection.
    select ({ "a" });
    // Index 1 is behind b, so the selected a ends up as the second child of G.
    group->itemDropped ({ "ENTRY", &v.getTreeView(), {} }, 1);
    EXPECT_EQ (describe (v.getStateTree()), "G(b a)");
    EXPECT_EQ (findItem ("G")->getNumSubItems(), 2);
    EXPECT_TRUE (findItem ("G")->isOpen());
}
