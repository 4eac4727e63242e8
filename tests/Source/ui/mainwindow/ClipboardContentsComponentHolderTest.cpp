/*
 * Checks the clipboard panel: its heading, its layout, the list that follows the engine's
 * Clipboard, the row menu, and the generic property row that wraps a component. Clipboard is one
 * object shared by the whole process, so the tests that count items clear it first and the fixture
 * clears it afterwards. The list picks up changes through messages, which have to be delivered
 * before its rows are counted.
 */
#include "../support/WindowTest.h"
#include "ui/mainwindow/ClipboardContentsComponentHolder.h"
#include "ui/edit/sidebar/ClipboardContentsComponent.h"
#include "ui/propertypanels/GenericPropertyComp.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    class ClipboardContentsComponentHolderTest  : public fervaline_test::WindowTest
    {
    protected:
        void TearDown() override
        {
            Clipboard::getInstance()->clear();
            WindowTest::TearDown();
        }

        static void copyClipSet (int numClips)
        {
            // Adds a single clipboard entry holding numClips children, named "clip 0" upwards. The
            // panel counts the clips, not the entry.
            juce::XmlElement set ("CLIPSET");

            for (int i = 0; i < numClips; ++i)
                set.createNewChildElement ("AUDIOCLIP")->setAttribute ("name", "clip " + juce::String (i));

            Clipboard::getInstance()->addEntry (set);
        }
    };
}

TEST_F (ClipboardContentsComponentHolderTest, TheHeadingCountsItemsInTheSingularForOne)
{
    struct Case { int items; const char* heading; };

    for (auto c : { Case { 0, "Clipboard (0 Items)" }, Case { 1, "Clipboard (1 Item)" }, Case { 2, "Clipboard (2 Items)" } })
        EXPECT_EQ (ClipboardContentsComponentHolder::getHeading (c.items), juce::String (c.heading));
}

TEST_F (ClipboardContentsComponentHolderTest, TheListFollowsTheClipboardAndFillsTheHolderBelowTheHeading)
{
    Clipboard::getInstance()->clear();
    ClipboardContentsComponentHolder holder;
    holder.setBounds (0, 0, 200, 150);
    // The list keeps 3 pixels free at the left, right and bottom and starts at 25 below the
    // heading: 200 - 6 = 194 wide and 150 - 25 - 3 = 122 high.
    EXPECT_EQ (holder.getContents().getBounds(), juce::Rectangle<int> (3, 25, 194, 122));

    auto rows = [&] { return static_cast<juce::ListBox&> (holder.getContents()).getModel()->getNumRows(); };
    EXPECT_EQ (rows(), 0);

    // A clip set counts its clips; any other entry counts one.
    copyClipSet (3);
    Clipboard::getInstance()->addEntry (juce::XmlElement ("MIDINOTES"));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // Three clips from the set and one for the notes entry.
    EXPECT_EQ (rows(), 4);
}

TEST_F (ClipboardContentsComponentHolderTest, AGenericRowOwnsAndPlacesItsComponentAndMayHoldNone)
{
    auto* inner = new juce::Component();
    // A SafePointer turns null when its component is deleted, so it can be read after the row has
    // gone.
    juce::Component::SafePointer<juce::Component> watch (inner);

    {
        // The row takes ownership of the raw pointer. Its last reference ends with this block,
        // which deletes the row and the component inside it.
        PropertyComp::Ptr row (new GenericPropertyComp ({}, inner));
        row->setBounds (0, 0, 100, 40);
        // A border of 6 pixels on each side leaves 100 - 12 = 88 by 40 - 12 = 28.
        EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (6, 6, 88, 28));
        EXPECT_EQ (inner->getParentComponent(), row.get());
        EXPECT_TRUE (row->getName().isEmpty());

        // Without a component the row must still accept a size, and it adds no child.
        PropertyComp::Ptr empty (new GenericPropertyComp ({}, nullptr));
        empty->setBounds (0, 0, 100, 40);
        EXPECT_EQ (empty->getNumChildComponents(), 0);
    }

    EXPECT_EQ (watch.getComponent(), nullptr) << "the row deletes its component";
}

// The row menu removes the row's item (one clip of a set) or clears everything; a dismissed
// menu and a row past the end change nothing.
TEST_F (ClipboardContentsComponentHolderTest, TheRowMenuRemovesTheRowsItemOrClearsTheClipboard)
{
    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    copyClipSet (2);
    clipboard->addEntry (juce::XmlElement ("MIDINOTES"));
    ASSERT_EQ (clipboard->getNumItems(), 3);

    struct Case { int result, row, itemsAfter; juce::String firstName; };
    // The cases share one clipboard and depend on their order. Dismissing (0) and row 7 of 3 leave
    // all items; removing row 0 takes only "clip 0" out of its set, leaving 2; clearing (2) leaves
    // none.
    const Case cases[] = {
        { 0, 0, 3, "'clip 0'" },
        { 1, 7, 3, "'clip 0'" },
        { 1, 0, 2, "'clip 1'" },
        { 2, 0, 0, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.result) + " on row " + juce::String (c.row));
        ClipboardContentsComponent::handleRowMenuResult (c.result, c.row);
        EXPECT_EQ (clipboard->getNumItems(), c.itemsAfter);

        if (c.itemsAfter > 0)
            EXPECT_EQ (clipboard->getItemName (0), c.firstName);
    }

    juce::StringArray texts;
    const auto menu = ClipboardContentsComponent::createRowMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);

    // These IDs are the result values that handleRowMenuResult acts on, so the two have to change
    // together. A dismissed menu gives 0, which no item may use.
    EXPECT_EQ (texts.joinIntoString ("|"), "1:Remove item from clipboard|2:Clear clipboard");
}
