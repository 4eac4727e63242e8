/*
 * Drives a DetailComponentHolder from a SelectionManager and checks its panel, tabs, lock button
 * and painting. A Sheet carries the section count and lowest row that SheetClass turns into rows,
 * so a test picks the pane's shape by picking the Sheet; a Stray gives a selection with no panel.
 * The fixture's show() selects an object and then delivers the pending messages, because the pane
 * hears of a selection change through the queue. SheetClass counts the property sets it makes,
 * which tells a rebuilt panel from one that was kept.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace
{
    /** A selectable whose panel has a given number of sections and rows down to a given grid row. */
    struct Sheet  : public fervaline_engine::Selectable
    {
        Sheet (int sectionsToMake, int lowestRow) : sections (sectionsToMake), bottomRow (lowestRow) {}
        // Called from the derived destructor, while the object is still a whole Sheet; in a base
        // destructor the Sheet part would already be gone.
        ~Sheet() override                       { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Sheet"; }

        int sections, bottomRow;
    };

    /** A selectable no panel class answers for. */
    struct Stray  : public fervaline_engine::Selectable
    {
        ~Stray() override                       { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Stray"; }
    };

    // Makes one leading group of rows and then one section per count, so a Sheet with n sections
    // gets n + 1 tabs: Sheet (3, 0) gives the tab "Sheet" and three section tabs.
    struct SheetClass  : public SelectableClassWithPropertyPanel
    {
        PropertyCompSet createPropertySet (const fervaline_engine::SelectableList& selection) override
        {
            ++setsMade;
            PropertyCompSet set (selection);
            auto* sheet = dynamic_cast<Sheet*> (selection.getFirst());

            set.addButton ("First", {}, 3, 0, 0, 8, 1);

            if (sheet != nullptr)
            {
                // The last four numbers are column, row, width and height. Rows count from 0, so a
                // bottomRow of 12 needs a grid of 13 rows, while 0 puts "Low" in the same cell as
                // "First".
                set.addButton ("Low", {}, 3, 0, sheet->bottomRow, 8, 1);

                for (int i = 1; i <= sheet->sections; ++i)
                {
                    set.addSection ("Section " + juce::String (i));
                    set.addButton ("In " + juce::String (i), {}, 3, 0, 0, 8, 1);
                }
            }

            return set;
        }

        // Acts only for "First" and only while holderToClear is set, so the other tests can build
        // the same rows without this effect. The pane is then cleared from within the row's own
        // callback.
        void setProperty (const SetPropertyRequest& r) override
        {
            // A row whose action empties the pane it sits in.
            if (r.id == PropertyId ("First") && holderToClear != nullptr)
                holderToClear->clearPanel();
        }

        int setsMade = 0;
        DetailComponentHolder* holderToClear = nullptr;
    };
}

//==============================================================================
class DetailComponentHolderTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        sheetClass = &registrations.add<SheetClass, Sheet>();
        holder = std::make_unique<DetailComponentHolder> (manager);
        holder->setBounds (0, 0, 300, 200);
        holder->setVisible (true);
    }

    void TearDown() override
    {
        // The pane goes before the selection is emptied, so it does not react to the deselection.
        // The Sheets are locals of the test bodies and are already gone by now.
        holder = nullptr;
        manager.deselectAll();
        WindowTest::TearDown();
    }

    /** Selects the object and lets the pane hear of it, as the message loop would. */
    void show (fervaline_engine::Selectable* s)
    {
        manager.selectOnly (s);
        EXPECT_TRUE (deliverPendingMessages());
    }

    juce::StringArray tabNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < holder->getNumTabs(); ++i)
            names.add (holder->getTabButton (i)->getName());

        return names;
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    SheetClass* sheetClass = nullptr;
    fervaline_engine::SelectionManager manager;
    std::unique_ptr<DetailComponentHolder> holder;
};

//==============================================================================
TEST_F (DetailComponentHolderTest, TheRememberedTabFollowsWhatEachSelectionOffers)
{
    Sheet three (3, 0), otherThree (3, 0), one (1, 0), none (0, 0);
    Stray stray;

    show (&three);
    ASSERT_NE (holder->getPanel(), nullptr);
    EXPECT_EQ (tabNames().joinIntoString ("|"), "Sheet|Section 1|Section 2|Section 3");
    EXPECT_TRUE (holder->getLockButton().isVisible());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int expectedTab;
        bool expectsPanel;
    };

    // The cases run in order on one holder, each starting from the tab the last one left. Tab 2
    // survives a change to another Sheet with tabs 0 to 3; a Sheet with one section has just tabs
    // 0 and 1, and the pane then falls back to 0, not to the nearest tab.
    const Case cases[] =
    {
        { "choosing tab 2", [&] { holder->setCurrentTab (2); }, 2, true },
        { "another object with three sections opens on tab 2", [&] { show (&otherThree); }, 2, true },
        { "an object with one section", [&] { show (&one); }, 0, true },
        { "a set without sections", [&] { holder->setCurrentTab (1); show (&none); }, 0, true },
        { "tab 2, then a class with no panel", [&] { show (&three); holder->setCurrentTab (2); show (&stray); }, 0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        EXPECT_EQ (holder->getCurrentTab(), c.expectedTab);
        EXPECT_EQ (holder->getPanel() != nullptr, c.expectsPanel);

        if (auto* panel = holder->getPanel())
            EXPECT_EQ (panel->getCurrentSection(), c.expectedTab);
    }

    show (&three);
    holder->setCurrentTab (1);

    // The front tab takes no clicks; the others do.
    bool selfClicks = false, otherClicks = false;
    holder->getTabButton (1)->getInterceptsMouseClicks (selfClicks, otherClicks);
    EXPECT_FALSE (selfClicks);
    holder->getTabButton (2)->getInterceptsMouseClicks (selfClicks, otherClicks);
    EXPECT_TRUE (selfClicks);

    // Nothing selected: an empty pane.
    manager.deselectAll();
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (holder->getPanel(), nullptr);
    EXPECT_EQ (holder->getNumTabs(), 0);
    EXPECT_FALSE (holder->getLockButton().isVisible());
}

// A selection can hold a null first object. The panel goes, but the tab number stays at 2, unlike
// the selection of a Stray, which resets it to 0.
TEST_F (DetailComponentHolderTest, ANullFirstObjectKeepsTheTabAndShowsNothing)
{
    Sheet three (3, 0);
    show (&three);
    holder->setCurrentTab (2);

    manager.selectItems ({ nullptr });
    holder->refreshFromSelection();

    EXPECT_EQ (holder->getPanel(), nullptr);
    EXPECT_EQ (holder->getCurrentTab(), 2);

    manager.deselectAll();
}

TEST_F (DetailComponentHolderTest, LockingKeepsTheRowsAndUnlockingShowsTheSelectionAtOnce)
{
    Sheet first (0, 0), second (0, 0);
    show (&first);
    // The same pointer later shows that the panel was not replaced, and the same count that no set
    // was even built for the second object.
    auto* panelShown = holder->getPanel();
    const auto setsBefore = sheetClass->setsMade;

    // Through the button, as the user does it.
    MouseDriver (holder->getLockButton(), &services).click (holder->getLockButton().getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (holder->isLocked());

    show (&second);
    EXPECT_EQ (holder->getPanel(), panelShown);
    EXPECT_EQ (sheetClass->setsMade, setsBefore);
    EXPECT_EQ (holder->getPanel()->getPropertySet().getSelection().getFirst(), &first);

    // No messages are delivered between unlocking and the checks, so setLocked itself has to
    // rebuild the pane.
    holder->setLocked (false);
    ASSERT_NE (holder->getPanel(), nullptr);
    EXPECT_EQ (holder->getPanel()->getPropertySet().getSelection().getFirst(), &second);
}

TEST_F (DetailComponentHolderTest, ManySelectionChangesInOneTurnRebuildOnce)
{
    Sheet a (0, 0), b (0, 0);
    const auto before = sheetClass->setsMade;

    // One hundred changes are made before any message is delivered; the last, i = 99, selects b. A
    // single new set shows that they were merged into one rebuild.
    for (int i = 0; i < 100; ++i)
        manager.selectOnly (i % 2 == 0 ? &a : &b);

    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (sheetClass->setsMade, before + 1);
}

// The expected row count is the larger of 8 and the lowest row + 1: row 2 keeps the grid at 8, row
// 12 makes it 13.
TEST_F (DetailComponentHolderTest, TheGridHasAtLeastEightRowsAndGrowsForLowRows)
{
    struct Case { int lowestRow; int expectedGridRows; };

    for (auto c : { Case { 2, 8 }, Case { 12, 13 } })
    {
        SCOPED_TRACE (c.lowestRow);
        Sheet sheet (0, c.lowestRow);
        show (&sheet);
        auto* panel = holder->getPanel();
        ASSERT_NE (panel, nullptr);

        // The panel is 188 high (6 off each side); with the top offset the grid has rows + 1 rows.
        const auto rowHeight = (float) panel->getHeight() / (float) (c.expectedGridRows + 1);
        auto* first = panel->getPropertySet().findComponent ("First");
        // With 8 rows the height is 188 / 9 = 20.89, so the row runs from 21 to 42; with 13 rows
        // it is 188 / 14 = 13.43, from 13 to 27. Each edge is rounded from the unrounded height,
        // so rounding errors do not add up down the grid.
        EXPECT_EQ (first->getY(), (int) std::nearbyint (rowHeight));
        EXPECT_EQ (first->getBottom(), (int) std::nearbyint (2.0f * rowHeight));

        manager.deselectAll();
        EXPECT_TRUE (deliverPendingMessages());
    }
}

TEST_F (DetailComponentHolderTest, AClickInThePanelsTopBandReachesTheTabUnderIt)
{
    Sheet three (2, 0);
    show (&three);
    auto* tab = holder->getTabButton (1);
    ASSERT_NE (tab, nullptr);

    const auto inTab = tab->getBounds().getCentre();
    EXPECT_EQ (holder->getComponentAt (inTab), tab);

    MouseDriver (*tab, &services).click (tab->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (holder->getCurrentTab(), 1);

    // Control: below the band the panel's rows take the click.
    auto* panel = holder->getPanel();
    EXPECT_TRUE (panel->isParentOf (holder->getComponentAt (20, 40)) || holder->getComponentAt (20, 40) == panel);
}

TEST_F (DetailComponentHolderTest, TabsShareTheWidthRightOfTheLockButton)
{
    Sheet sheet (2, 0);
    show (&sheet);
    ASSERT_EQ (holder->getNumTabs(), 3);

    EXPECT_EQ (holder->getTabButton (0)->getX(), DetailComponentHolder::lockButtonWidth);
    EXPECT_EQ (holder->getTabButton (2)->getRight(), 300);
    EXPECT_EQ (holder->getTabButton (0)->getWidth(), holder->getTabButton (2)->getWidth());

    // The strip shades the tabs behind the front one, out to the right edge.
    holder->setCurrentTab (0);
    auto image = paintToImage (*holder);
    const auto plain = image.getPixelAt (holder->getTabButton (0)->getBounds().getCentreX(), 2);
    const auto shaded = image.getPixelAt (298, 2);
    EXPECT_EQ (plain, containerBackground);
    EXPECT_NE (shaded, plain);
}

TEST_F (DetailComponentHolderTest, TheLockIconIsDrawnInTheLockColourOnlyWhileLocked)
{
    Sheet sheet (0, 0);
    show (&sheet);
    auto& lock = holder->getLockButton();

    // Counts the pixels that equal the lock colour exactly. Blended edge pixels differ from it and
    // are left out, so the check below asks for more than a few and not for an exact number.
    auto countGlow = [&]
    {
        auto image = paintToImage (lock);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == glow)
                    ++n;

        return n;
    };

    EXPECT_EQ (countGlow(), 0);
    holder->setLocked (true);
    EXPECT_GT (countGlow(), 3);
}

TEST_F (DetailComponentHolderTest, ARowWhoseActionClearsThePaneLeavesItEmpty)
{
    Sheet sheet (1, 0);
    show (&sheet);
    sheetClass->holderToClear = holder.get();

    auto* button = dynamic_cast<juce::Button*> (holder->getPanel()->getPropertySet().findComponent ("First")->getChildComponent (0));
    ASSERT_NE (button, nullptr);
    // triggerClick posts the click and returns, so the row's action runs while the messages are
    // delivered.
    button->triggerClick();
    EXPECT_TRUE (deliverPendingMessages());

    EXPECT_EQ (holder->getPanel(), nullptr);
    EXPECT_EQ (holder->getNumTabs(), 0);

    // The pane builds again at the next change.
    sheetClass->holderToClear = nullptr;
    // The Sheet is still selected, because clearPanel emptied the pane and not the selection, so a
    // refresh is enough to build the panel again.
    holder->refreshFromSelection();
    EXPECT_NE (holder->getPanel(), nullptr);
}

TEST_F (DetailComponentHolderTest, EveryHolderIsListedWhileItLives)
{
    EXPECT_TRUE (DetailComponentHolder::getAllHolders().contains (holder.get()));
    // Kept for its value alone: once the holder is gone it is compared with the list's entries and
    // not dereferenced.
    auto* old = holder.get();
    holder = nullptr;
    EXPECT_FALSE (DetailComponentHolder::getAllHolders().contains (old));
}

} // namespace fervaline_test
