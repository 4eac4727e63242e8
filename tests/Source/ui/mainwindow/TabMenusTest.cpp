/*
 * Checks the pop-up menus of the tabs without opening them by hand: a built menu is flattened into
 * one string, and item ids are passed straight to the handlers that would receive the user's
 * choice. The plain tests need no window. The fixture tests act on the window, its content and the
 * recorded services that MainWindowTest supplies. Pop-up help, the user settings and the
 * marketplace switch outlive a single call, so the tests set a known starting value or put the old
 * one back.
 */
#include "ui/mainwindow/TabWithMenu.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/mainwindow/SettingsTab.h"
#include "ui/PopupHelp.h"
#include "ui/macros/FervalineCommandManager.h"
#include "misc/SetupTaskManager.h"
#include "misc/UserSettings.h"
#include "ui/edit/CommandListComponent.h"
#include "ui/mainwindow/MainWindowHelpers.h"
#include "ui/propertypanels/GenericPropertyComp.h"
#include "MainWindowTest.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "misc/ApplicationState.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct Item { int id; juce::String text; bool ticked; };

    // Reads the top level of the menu in display order; the iterator does not enter sub-menus
    // unless asked to. It stands before the first item until next() is called, which is why next()
    // is the loop condition.
    std::vector<Item> itemsOf (const juce::PopupMenu& m)
    {
        std::vector<Item> items;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            auto& i = it.getItem();

            if (i.isSeparator)
                items.push_back ({ 0, "---", false });
            else
                items.push_back ({ i.itemID, i.text, i.isTicked });
        }

        return items;
    }

    // Joins the items into one line, so that a mismatch prints the whole menu. A ticked item 4
    // with text "Delay" followed by a separator gives "4:Delay[x]|0:---".
    juce::String describe (const std::vector<Item>& items)
    {
        juce::StringArray s;

        for (auto& i : items)
            s.add (juce::String (i.id) + ":" + i.text + (i.ticked ? "[x]" : ""));

        return s.joinIntoString ("|");
    }

    // Reads the stored setting, not the panel itself, so the tests that use it check what the menu
    // item saved.
    bool firstRunVisible()
    {
        return (bool) GlobalFunctions::getUserSetting (SettingKeys::firstRunVisible);
    }
}

// The two cases invert all three inputs. Pop-up help changes both id and text (2 to turn off, 3 to
// turn on), the delay changes the tick of item 4, and the first-run flag changes just the wording
// of item 9.
TEST (TabMenus, TheHelpMenuFollowsThePopupHelpTheDelayAndTheFirstRunPanel)
{
    struct Case { bool popupOn, longDelay, firstRun; const char* expected; };

    const Case cases[] = {
        { true, false, true,
          "1:Visit the Fervaline Help Website...|11:Show the quick start guide|0:---"
          "|2:Turn off pop-up help|4:Use longer delay before popup help appears|0:---"
          "|9:Hide First Run Setup|0:---|6:Show the Fervaline log file|0:---|7:Check for updates|8:About" },
        { false, true, false,
          "1:Visit the Fervaline Help Website...|11:Show the quick start guide|0:---"
          "|3:Turn on pop-up help|4:Use longer delay before popup help appears[x]|0:---"
          "|9:Show First Run Setup|0:---|6:Show the Fervaline log file|0:---|7:Check for updates|8:About" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (describe (itemsOf (TabWithMenu::createHelpMenu (c.popupOn, c.longDelay, c.firstRun))),
                   juce::String (c.expected));
    }
}

TEST (TabMenus, TheHelpMenuShowsTheKeysOfItsCommands)
{
    // Lists id and key for the items that have a key, so items without one do not have to be
    // spelled out in the expected strings.
    auto shortcuts = [] (const juce::PopupMenu& m)
    {
        juce::StringArray s;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            if (it.getItem().shortcutKeyDescription.isNotEmpty())
                s.add (juce::String (it.getItem().itemID) + ":" + it.getItem().shortcutKeyDescription);

        return s.joinIntoString ("|");
    };

    // Control: without a command manager there are no keys to show.
    EXPECT_EQ (shortcuts (TabWithMenu::createHelpMenu (true, false, false)), "");

    // The menu finds the commands without being handed this object, so it is enough that it exists
    // while the menus are built. The control above has to come before it.
    FervalineCommandManager commands;
    EXPECT_EQ (shortcuts (TabWithMenu::createHelpMenu (true, false, false)), "1:[F12]|2:[F11]");
    // Items 2 and 3 carry the same key: whichever of the two is in the menu shows F11.
    EXPECT_EQ (shortcuts (TabWithMenu::createHelpMenu (false, false, false)), "1:[F12]|3:[F11]");
}

TEST (TabMenus, HelpMenuItemsSwitchThePopupHelpAndItsDelayAndADismissedMenuDoesNothing)
{
    // The help object is a shared instance that may hold state from elsewhere, so both options are
    // set before anything is checked.
    auto* help = PopupHelp::getInstance();
    help->setPopupHelpEnabled (true);
    help->setLongPopupDelay (false);

    // A JUCE menu reports 0 when it is dismissed without a choice, so 0 must leave both options as
    // they were.
    TabWithMenu::handleHelpMenuResult (0);
    EXPECT_TRUE (help->isPopupHelpEnabled());
    EXPECT_FALSE (PopupHelp::isLongPopupDelay());

    // Turning off and turning on are separate ids, not one toggle; each sets a definite state.
    TabWithMenu::handleHelpMenuResult (2);
    EXPECT_FALSE (help->isPopupHelpEnabled());
    TabWithMenu::handleHelpMenuResult (3);
    EXPECT_TRUE (help->isPopupHelpEnabled());

    // The delay item inverts the option each time, and the delay starts again from it.
    TabWithMenu::handleHelpMenuResult (4);
    EXPECT_TRUE (PopupHelp::isLongPopupDelay());
    EXPECT_EQ (help->getDelayMs(), 1500);
    TabWithMenu::handleHelpMenuResult (4);
    EXPECT_FALSE (PopupHelp::isLongPopupDelay());
    EXPECT_EQ (help->getDelayMs(), 100);

    // The quick-start guide turns the pop-up help off.
    TabWithMenu::handleHelpMenuResult (11);
    EXPECT_FALSE (help->isPopupHelpEnabled());
    // Puts the shared instance back to enabled; the delay is already short again after its two
    // inversions.
    help->setPopupHelpEnabled (true);
}

using TabMenusInAWindowTest = fervaline_test::MainWindowTest;

TEST_F (TabMenusInAWindowTest, TheFirstRunItemTogglesThePanelOfTheActiveWindowOnly)
{
    // The item inverts the stored value, so the expected sequence of true then false holds from a
    // known false.
    GlobalFunctions::setUserSetting (SettingKeys::firstRunVisible, false);

    if (manager->getActiveMainWindow() == nullptr)
    {
        // With no active main window the item has nothing to act on.
        TabWithMenu::handleHelpMenuResult (9);
        EXPECT_FALSE (firstRunVisible());
        manager->mainWindowActivated (*window);
    }

    // Stops here if the window is not the active one, because item 9 would then change nothing and
    // the checks below would mislead.
    ASSERT_EQ (manager->getActiveMainWindow(), window);
    TabWithMenu::handleHelpMenuResult (9);
    EXPECT_TRUE (firstRunVisible());
    TabWithMenu::handleHelpMenuResult (9);
    EXPECT_FALSE (firstRunVisible());
}

TEST_F (TabMenusInAWindowTest, TheMarketplaceSettingsItemMakesTheSettingsTabCurrent)
{
    EXPECT_EQ (describe (itemsOf (TabWithMenu::createMarketplaceMenu())),
               juce::String ("1:Show the Marketplace tab|4:Show the Marketplace settings"));

    // Without a Settings tab the item has nothing to show.
    TabWithMenu::handleMarketplaceMenuResult (4);
    EXPECT_EQ (content->getSettingsTab(), nullptr);

    content->createProjectsTab();
    content->createSettingsTab();
    content->showWorkspace();
    // Guards the final check: if the Settings tab were already current, that check would pass
    // without the menu item doing anything.
    ASSERT_NE (content->getCurrentTab(), content->getSettingsTab());

    TabWithMenu::handleMarketplaceMenuResult (0);
    EXPECT_NE (content->getCurrentTab(), content->getSettingsTab());

    TabWithMenu::handleMarketplaceMenuResult (4);
    EXPECT_EQ (content->getCurrentTab(), content->getSettingsTab());
}

// A dismissed menu says nothing.
TEST_F (TabMenusInAWindowTest, DismissedMenusSayNothing)
{
    // A null bubble means that no bubble may appear; otherwise it is the exact text of the one
    // expected.
    struct Case { const char* bubble; std::function<void()> choose; };
    const Case cases[] =
    {
        { nullptr,                                      [] { TabWithMenu::handleHelpMenuResult (0); } },
        { nullptr,                                      [] { TabWithMenu::handleMarketplaceMenuResult (0); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bubble != nullptr ? c.bubble : "dismissed");
        // Drops what the fixture or the previous case has shown, so that the list read below
        // belongs to this choice alone.
        services.clearShownItems();
        c.choose();

        juce::StringArray bubbles;

        // Other kinds of shown item are ignored; the test is about bubbles.
        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                bubbles.add (item.text);

        EXPECT_EQ (bubbles, c.bubble != nullptr ? juce::StringArray (c.bubble) : juce::StringArray());
    }
}

// The Marketplace entry shows the one Marketplace tab (made once); with the marketplace off
// there is none to show.
TEST_F (TabMenusInAWindowTest, TheMarketplaceEntryShowsTheOneMarketplaceTab)
{
    content->createProjectsTab();
    auto countMarketplaceTabs = [&]
    {
        int n = 0;

        for (auto* t : content->getTabs())
            n += t == content->getMarketplaceTab() ? 1 : 0;

        return n;
    };

    TabWithMenu::handleMarketplaceMenuResult (1);
    EXPECT_EQ (content->getMarketplaceTab(), nullptr) << "a Marketplace tab while the marketplace is off";

    // The switch is global to the application. It is turned off again before the assertions, since
    // a failing ASSERT leaves the test at once and would carry the setting into later tests.
    ApplicationState::setMarketplaceEnabled (true);
    TabWithMenu::handleMarketplaceMenuResult (1);
    // Leaves the Marketplace tab, so the second choice has to bring the existing one back to the
    // front.
    content->setCurrentTab (content->getProjectTab());
    TabWithMenu::handleMarketplaceMenuResult (1);
    ApplicationState::setMarketplaceEnabled (false);

    ASSERT_NE (content->getMarketplaceTab(), nullptr);
    EXPECT_EQ (countMarketplaceTabs(), 1);
    EXPECT_EQ (content->getCurrentTab(), content->getMarketplaceTab());
}

// The result of handleMenuButton tells whether the name was recognised. Names are matched with
// their "<p>" ending, as passed here.
TEST_F (TabMenusInAWindowTest, TheHelpAndMarketplaceButtonsAreHandledAndOthersAreNot)
{
    auto* projects = content->createProjectsTab();

    EXPECT_FALSE (projects->handleMenuButton ("No Such Button"));
    EXPECT_TRUE (projects->handleMenuButton ("Help<p>"));
    EXPECT_TRUE (projects->handleMenuButton ("Marketplace<p>"));
    // Closes the menus the two buttons may have opened, so that none stays up after the test.
    juce::PopupMenu::dismissAllActiveMenus();
}

// A refresh of the interface builds every tab's content again and shows the property rows'
// values again, on the next turn of the message loop (never inside the caller's own callback).
TEST_F (TabMenusInAWindowTest, RefreshingTheInterfaceRebuildsTheTabsAndRefreshesThePropertyRows)
{
    // Stands in for a real property row and counts how often it is asked to show its value again.
    struct CountingRow  : public GenericPropertyComp
    {
        CountingRow() : GenericPropertyComp ({}, nullptr) {}
        void refresh() override     { ++refreshes; }
        int refreshes = 0;
    };

    auto* projects = content->createProjectsTab();
    // A SafePointer turns null when its component is deleted, which is how the test sees that the
    // old panel was replaced.
    juce::Component::SafePointer<juce::Component> oldPanel (projects->getMenuPanel());
    // The Ptr keeps the row alive, as adding a child component does not take ownership. The row is
    // therefore removed from the content by hand at the end.
    PropertyComp::Ptr row (new CountingRow());
    content->addChildComponent (row.get());

    refreshUserInterface();
    EXPECT_NE (oldPanel.getComponent(), nullptr) << "rebuilt at once, inside the caller";
    EXPECT_EQ (static_cast<CountingRow&> (*row).refreshes, 0);

    // Runs the queued refresh. The checks above come first because they must see the state before
    // the message loop has turned.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (oldPanel.getComponent(), nullptr) << "the Projects tab kept its old menu panel";
    EXPECT_NE (projects->getMenuPanel(), nullptr);
    EXPECT_EQ (static_cast<CountingRow&> (*row).refreshes, 1);
    content->removeChildComponent (row.get());
}

// "Get Demo Songs..." is the control the first-run task of the demo songs points at (the
// rebuilt tab's button alone), and it opens the dialog, which goes when its modal state ends.
TEST_F (TabMenusInAWindowTest, TheDemoSongsButtonIsTheTasksControlAndOpensADialogThatDeletesItself)
{
    auto* projects = content->createProjectsTab();
    // Builds the content a second time, so that a control left registered by the first build would
    // make the list below longer than one.
    projects->createContent();
    auto controls = SetupTaskManager::getInstance()->getTaskComponents (SetupTaskManager::demoSongsTask);
    ASSERT_EQ (controls.size(), 1);
    EXPECT_EQ (controls[0], projects->getMenuPanel()->findButton ("Get Demo Songs..."));

    // Looks through the top-level desktop components, newest index first, for the dialog's name;
    // null means that it is not open.
    auto findDialog = []() -> juce::Component*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "Get Demo Songs")
                return c;

        return nullptr;
    };

    ASSERT_EQ (findDialog(), nullptr);
    EXPECT_TRUE (projects->handleMenuButton ("Get Demo Songs..."));
    // The dialog deletes itself, so a raw pointer would dangle by the time of the last check.
    juce::Component::SafePointer<juce::Component> dialog (findDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());

    // As the close-down dismisses what is modal.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // The deletion follows the end of the modal state through the message loop, so the test pumps
    // messages, for up to 5000 ms, instead of checking at once.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return dialog == nullptr; }, 5000)) << "the dialog was left behind";
}
