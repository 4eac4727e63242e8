/*
 * Runs the content of a real main window through its tabs' life and its layout: adding, closing,
 * taking and opening tabs, the save questions, the Tab key, the strip along the top and the
 * sliding first-run panel. Tabs go in through small helpers that call addTab(), and the checks
 * then compare the content's list of tabs with the buttons on its bar. Answers to questions are
 * queued in the test's services before the call that asks, and what was shown is read back from
 * there afterwards. Clicks and slides finish on the message loop, so those tests pump messages
 * before they look. Removing the last tab destroys the window, so several tests keep a spare tab
 * open.
 */
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/mainwindow/ClipboardContentsComponentHolder.h"
#include "ui/mainwindow/SettingsTab.h"
#include "ui/mainwindow/TabIcon.h"
#include "ui/mainwindow/TabCloseButton.h"
#include "ui/edit/AdvancedComponentAnimator.h"
#include "ui/mainwindow/MarkerKeyDisplay.h"
#include "ui/mainwindow/TaskProgressDisplay.h"
#include "ui/mainwindow/FirstRunComponent.h"
#include "ui/mainwindow/RolloverHelpDisplay.h"
#include "ui/mainwindow/FullScreenButton.h"
#include "ui/edit/CommandListComponent.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/ProjectListComponent.h"
#include "misc/ApplicationState.h"
#include "ui/settings/SettingsPanel.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "../support/ComponentTestHelpers.h"
#include "MainWindowTest.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A tab of no particular kind: the content's bookkeeping without anything inside. */
    struct PlainTab  : public TabBase
    {
        using TabBase::TabBase;

        // Both are null because this tab has neither a selection nor a properties panel; the Tab
        // key test needs a panel and so uses a Projects tab.
        SelectionManager* getSelectionManager() override        { return nullptr; }
        DetailComponentHolder* getPropertiesHolder() override   { return nullptr; }
        void createContent() override                           {}
        void saveState (juce::XmlElement&) override             {}
        juce::Colour getTabColour() override                    { return commonTabColour(); }
    };

    /** An Edit tab over an Edit already loaded. */
    struct LoadedEditTab  : public EditTab
    {
        // Takes over the Edit: the caller's pointer is empty afterwards. The test of the factory
        // uses the constructor without an Edit instead.
        LoadedEditTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e))
        {
        }
    };

    /** Tabs of every kind in a window of the test's own, with a project for Edit items. */
    class MainWindowContentTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void TearDown() override
        {
            // The factory and the free space reader are set on the class, not on one content, so
            // they would outlive the test. One test's factory counts in a local variable held by
            // reference, which is gone by now.
            MainWindowContent::setEditTabFactory ({});
            MainWindowContent::setFreeSpaceReader ({});
            // The windows go before the project, because their Edit tabs were built from its
            // items, and both go before the project manager is reset.
            manager = nullptr;
            project = nullptr;

            // The Projects tab makes the project manager; the next test starts without one.
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        // Appends at the end (index -1). The content owns the tab from addTab() on, so the
        // returned pointer must not be deleted by the test and is good only until the tab is
        // removed.
        PlainTab* addPlainTab (const juce::String& name)
        {
            auto* tab = new PlainTab (*window);
            // getCurrentName() reads the component's own name, so it is set here besides being
            // passed to addTab().
            tab->setName (name);
            content->addTab (tab, name, -1, nullptr);
            return tab;
        }

        /** A listed project of its own for the test's items. */
        Project& getProject()
        {
            // Made on the first call and then kept, so that every item of a test lands in the same
            // project and closeEditTabsOfProject() can be given that one.
            if (project == nullptr)
                project = fervaline_test::addListedDemoProject (appDataFolder);

            return *project;
        }

        // Writes a minimal Edit file first, so that the item has a source that exists. The file
        // ending is the same for each type: a "wave" item differs from an Edit only by its type,
        // not by its file.
        ProjectItem::Ptr makeItem (const juce::String& name, const juce::String& type = "edit")
        {
            auto file = getProject().getDirectory().getChildFile (name + ".fervalineedit");
            file.replaceWithText ("<EDIT/>");
            auto item = getProject().createNewItem (file, type, name, {}, 1, false);
            EXPECT_NE (item, nullptr);
            return item;
        }

        /** An Edit with a change that is not saved, in a tab of its own. */
        LoadedEditTab* addChangedEditTab (const juce::String& name)
        {
            auto item = makeItem (name);
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile());
            // An Edit without changes gives the content nothing to ask about; the check below
            // makes sure the save questions have their cause.
            e->markAsChanged();
            EXPECT_TRUE (e->hasChangedSinceSaved());

            // The Edit moves into the tab, so from here on it can be reached only through the tab.
            auto* tab = new LoadedEditTab (*window, item, std::move (e));
            content->addTab (tab, name, -1, nullptr);
            return tab;
        }

        /** The names on the bar's buttons, and whether each matches its tab (the invariant). */
        juce::StringArray getButtonNames() const
        {
            // Read from left to right, so the result also shows the order of the tabs. Between
            // takeTab() and refreshTabButtons() the counts differ on purpose, and calling this
            // there would fail.
            juce::StringArray names;
            auto& bar = content->getTabBar();

            // Only the counts are compared here; which text belongs to which tab is for the caller
            // to check.
            EXPECT_EQ (bar.getNumTabs(), content->getTabs().size()) << "one button per tab";

            for (int i = 0; i < bar.getNumTabs(); ++i)
                names.add (bar.getTabButton (i)->getButtonText());

            return names;
        }

        // Empty when no tab is current, so a comparison with an expected name fails instead of
        // crashing.
        juce::String getCurrentName() const
        {
            auto* current = content->getCurrentTab();
            return current != nullptr ? current->getName() : juce::String();
        }

        // The texts of the save questions in the order they were asked; bubbles and other messages
        // are left out. For these questions the tests answer 2 to discard and 0 to cancel.
        juce::StringArray getSaveQuestions() const
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == "yesNoCancel")
                    texts.add (item.text);

            return texts;
        }

        // Null until getProject() is first called, and let go in TearDown().
        Project::Ptr project;
    };
}

//==============================================================================
TEST_F (MainWindowContentTest, TabNamesLongerThan24CharactersAreCut)
{
    struct Case { const char* name; const char* shown; };

    // The third name has 20 letters, 2 blanks and 6 letters, 28 in all. Its first 22 characters
    // end in the two blanks, so 20 letters remain before the dots.
    const Case cases[] =
    {
        { "abcdefghijklmnopqrstuvwx",       "abcdefghijklmnopqrstuvwx" },        // 24: whole
        { "abcdefghijklmnopqrstuvwxy",      "abcdefghijklmnopqrstuv..." },       // 25: 22 and "..."
        { "abcdefghijklmnopqrst  uvwxyz",   "abcdefghijklmnopqrst..." },         // the cut's trailing blanks go
        { "",                               " " }                                // a button needs some text
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (MainWindowContent::cutTabName (c.name), juce::String (c.shown));

        // And the bar shows what the cut makes, one button per tab.
        auto* tab = addPlainTab (c.name);
        // The tabs of the earlier cases are still open, so the button is found by the new tab's
        // index and not by a fixed one.
        EXPECT_EQ (getButtonNames()[content->getTabs().indexOf (tab)], juce::String (c.shown));
    }
}

TEST_F (MainWindowContentTest, ClosingATabSelectsAsTheBarSays)
{
    // Both indices count in the row A B C as it is before anything closes.
    struct Case { const char* what; int current; int closed; const char* expectedCurrent; const char* expectedButtons; };

    const Case cases[] =
    {
        { "the current middle tab: the one that took its place", 1, 1, "C", "A C" },
        { "the current last tab: the new last one",              2, 2, "B", "A B" },
        { "a tab before the current one: the current one stays", 2, 0, "C", "B C" },
        { "a tab after the current one: the current one stays",  0, 2, "A", "A B" }
    };

    // With B current and closed (1, 1), C moves from index 2 to 1 and becomes current. With C
    // current and A closed (2, 0), C moves to index 1 but must stay current, so keeping the old
    // index would be wrong.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with an empty window. The fixture's two pointers are moved to it
        // because addPlainTab() works on them; the earlier windows stay with the manager until
        // TearDown().
        window = manager->createNewWindow (nullptr, false);
        content = window->getContent();

        juce::Array<PlainTab*> added { addPlainTab ("A"), addPlainTab ("B"), addPlainTab ("C") };
        content->setCurrentTab (added[c.current]);
        content->removeTab (added[c.closed]);
        // Lets the messages already posted run, so that the checks see the settled state.
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());

        EXPECT_EQ (getCurrentName(), juce::String (c.expectedCurrent));
        EXPECT_EQ (getButtonNames().joinIntoString (" "), juce::String (c.expectedButtons));

        for (auto* tab : content->getTabs())
            EXPECT_EQ (tab->isVisible(), tab == content->getCurrentTab()) << "only the current tab shows";
    }
}

TEST_F (MainWindowContentTest, ClosingTheOnlyTabRemovesTheWindowAndATabRemovedTwiceIsIgnored)
{
    auto* only = addPlainTab ("Only");
    // The content never owns this one, so the test deletes it itself. If removeTab() deleted tabs
    // it does not hold, that would be a second delete.
    auto* other = new PlainTab (*window);    // never added

    content->removeTab (other);
    EXPECT_EQ (content->getTabs().size(), 1) << "a tab of no content is not removed";
    delete other;

    // A tab with a close button of its own (the marketplace kind) goes with a click on it.
    auto* closable = addPlainTab ("Closable");
    content->getTabBar().getTabButton (1)->setExtraComponent (new ComponentTabCloseButton (*closable),
                                                             juce::TabBarButton::afterText);
    content->getTabBar().getTabButton (1)->getExtraComponent()->setVisible (true);
    // triggerClick() only posts the click, so the tab is still there when it returns; the pump
    // below lets it arrive.
    dynamic_cast<juce::Button*> (content->getTabBar().getTabButton (1)->getExtraComponent())->triggerClick();
    EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return content->getTabs().size() == 1; }));
    EXPECT_EQ (content->getTabBar().getNumTabs(), 1);

    // The content is destroyed along with its window, and a SafePointer turns null when that
    // happens. No messages run in between, so it must happen inside removeTab() itself. Afterwards
    // the fixture's window and content pointers may not be used, only the manager and the counter.
    juce::Component::SafePointer<MainWindowContent> safeContent (content);
    content->removeTab (only);

    EXPECT_EQ (safeContent.getComponent(), nullptr) << "the window went with its last tab";
    EXPECT_TRUE (manager->getWindows().isEmpty());
    EXPECT_EQ (quitRequests, 1) << "the last window gone asks to quit";
}

TEST_F (MainWindowContentTest, AddingAtAnIndexAndTakingATabKeepTheButtonsInStep)
{
    addPlainTab ("A");
    addPlainTab ("C");
    auto* b = new PlainTab (*window);
    b->setName ("B");
    // Index 1 puts B between the two: A C becomes A B C, in the list of tabs as well as on the
    // bar.
    content->addTab (b, "B", 1, nullptr);
    EXPECT_EQ (getButtonNames().joinIntoString (" "), "A B C");
    EXPECT_EQ (content->getTabs()[1], b);

    // A drag takes the tab; its button stays until the refresh.
    content->setCurrentTab (b);
    // Gives the tab back to the caller, who owns it from here and deletes it at the end. The
    // current index falls from 1 to 0, which is A.
    auto* taken = content->takeTab (1);
    EXPECT_EQ (taken, b);
    EXPECT_EQ (getCurrentName(), "A") << "the tab before the taken current one becomes current";
    // Three buttons for two tabs: the one moment where the counts may differ, so the bar is asked
    // directly and not through getButtonNames().
    EXPECT_EQ (content->getTabBar().getNumTabs(), 3);

    content->refreshTabButtons();
    EXPECT_EQ (content->getTabBar().getNumTabs(), 2);
    delete taken;
}

TEST_F (MainWindowContentTest, ProjectsAndSettingsTabsCarryTheirNamesIconsAndTheCommonColour)
{
    auto* projects = content->createProjectsTab();
    // The second tab is added behind the first and does not come forward by itself.
    auto* settings = content->createSettingsTab();

    EXPECT_EQ (getButtonNames().joinIntoString (","), "Projects,Settings");
    EXPECT_EQ (content->getCurrentTab(), projects) << "the first tab added becomes current";

    for (int i = 0; i < 2; ++i)
    {
        auto* button = content->getTabBar().getTabButton (i);
        auto* icon = dynamic_cast<TabIcon*> (button->getExtraComponent());
        ASSERT_NE (icon, nullptr);
        // The cast gives both sides of the choice one type, as pointers to two sibling tab classes
        // have none in common.
        EXPECT_EQ (&icon->getTab(), i == 0 ? static_cast<TabBase*> (projects) : settings);
        EXPECT_EQ (button->getExtraComponentPlacement(), juce::TabBarButton::beforeText);
        EXPECT_EQ (button->getTabBackgroundColour(), containerBackground);
    }

    // A refresh keeps the icons it made (no new component each time).
    auto* iconBefore = content->getTabBar().getTabButton (0)->getExtraComponent();
    content->refreshTabButtons();
    EXPECT_EQ (content->getTabBar().getTabButton (0)->getExtraComponent(), iconBefore);

    // One call does two things: it brings the existing Settings tab forward and turns it to the
    // named page.
    EXPECT_TRUE (content->showSettingsTab ("Plugins"));
    EXPECT_EQ (content->getCurrentTab(), settings);
    ASSERT_NE (settings->getSettingsPanel().getCurrentPage(), nullptr);
    EXPECT_EQ (settings->getSettingsPanel().getCurrentPage()->getName(), "Plugins");

    // Rebuilding the Settings tab keeps its page.
    settings->createContent();
    EXPECT_EQ (settings->getSettingsPanel().getCurrentPage()->getName(), "Plugins");
}

TEST_F (MainWindowContentTest, TheWindowAsksAboutItsEditsRightToLeftAndStopsAtTheFirstCancel)
{
    addChangedEditTab ("First");
    addChangedEditTab ("Second");
    addChangedEditTab ("Third");

    // Answers are used up in the order the questions come. Third is asked first and gets the 2,
    // Second gets the 0, and that cancel ends the asking before First.
    services.addAnswer (2);     // "Discard changes" for the rightmost
    services.addAnswer (0);     // cancel for the middle one

    EXPECT_FALSE (content->askUserToSaveIfNeeded());

    auto questions = getSaveQuestions();
    // Exactly two questions, so First was not asked; the assert also guards the two index reads
    // below.
    ASSERT_EQ (questions.size(), 2) << questions.joinIntoString ("\n");
    EXPECT_TRUE (questions[0].contains ("Third")) << questions[0];
    EXPECT_TRUE (questions[1].contains ("Second")) << questions[1];
    EXPECT_EQ (content->getTabs().size(), 3) << "asking closes nothing";
}

TEST_F (MainWindowContentTest, AForcedRemovalRemovesTheTabButStillReportsTheRefusal)
{
    // Takes index 0, with Forced at 1 and Asked at 2. It keeps the window alive when the last Edit
    // tab is closed further down.
    addPlainTab ("Keeps the window");
    auto* forced = addChangedEditTab ("Forced");
    auto* asked = addChangedEditTab ("Asked");

    // Not forced: the cancel keeps the tab.
    services.addAnswer (0);
    // The second argument is the force flag. Without it the cancel wins: the result is false and
    // all three tabs stay.
    EXPECT_FALSE (content->removeEditTab (2, false, true));
    EXPECT_EQ (content->getTabs().size(), 3);

    // Forced: the cancel still removes it, and the answer is still false.
    services.addAnswer (0);
    // Forced leaves index 1, so Asked moves down from 2 to 1, as the lookup by item ID shows
    // below. The result tells the user's answer, not whether the tab went.
    EXPECT_FALSE (content->removeEditTab (1, true, true));
    EXPECT_EQ (content->getTabs().size(), 2);
    auto askedID = asked->getProjectItemID();
    // The removed tab may be deleted already, so its pointer is only compared here and never
    // followed.
    EXPECT_EQ (content->getTabs().indexOf (forced), -1);
    EXPECT_EQ (content->findTabIndexForEdit (askedID), 1);

    // Discarding through the tab's close button closes it.
    services.addAnswer (2);
    // Nothing in the test put this button there: the content gives an Edit's tab button its own
    // close button, which carries the ID of the item.
    auto* close = dynamic_cast<EditTabCloseButton*> (content->getTabBar().getTabButton (1)->getExtraComponent());
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getItemID(), askedID);
    close->triggerClick();
    EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return content->getTabs().size() == 1; }));

    // Closing a project's Edits: a cancel keeps the tab and says so; discarding closes it.
    addChangedEditTab ("Of the project");
    services.addAnswer (0);
    // The same tab is asked about twice: false while the user cancels, true once its Edit may be
    // discarded.
    EXPECT_FALSE (content->closeEditTabsOfProject (getProject()));
    EXPECT_NE (content->getFirstEditTab(), nullptr);
    services.addAnswer (2);
    EXPECT_TRUE (content->closeEditTabsOfProject (getProject()));
    EXPECT_EQ (content->getFirstEditTab(), nullptr);
}

TEST_F (MainWindowContentTest, ClosingTheLastEditTabBringsTheProjectsTabForward)
{
    auto* projects = content->createProjectsTab();
    auto* editTab = addChangedEditTab ("Edit");
    // The first tab added becomes current, so without this step Projects would be in front already
    // and the last check would prove nothing.
    content->setCurrentTab (editTab);

    // Queued before the click, because the question comes up only while the messages are pumped.
    services.addAnswer (2);
    auto* close = dynamic_cast<EditTabCloseButton*> (content->getTabBar().getTabButton (1)->getExtraComponent());
    ASSERT_NE (close, nullptr);
    close->triggerClick();

    EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return content->getFirstEditTab() == nullptr; }));
    EXPECT_EQ (content->getCurrentTab(), projects);
}

TEST_F (MainWindowContentTest, TheTemporaryDriveWarningStartsBelow80MB)
{
    struct Case { juce::int64 freeMB; bool warns; };

    for (auto c : { Case { 80, false }, Case { 79, true }, Case { 0, true }, Case { 10000, false } })
    {
        SCOPED_TRACE (c.freeMB);
        // Shown items pile up in the services. Without this the 10000 MB case would find the
        // warning left by the 0 MB case before it.
        services.clearShownItems();
        // The reader answers in bytes. 79 MB gives 82,838,504, which warns, and 80 MB gives
        // 83,887,080, which does not. The case is captured by value because the reader stays set
        // on the class after this round of the loop.
        MainWindowContent::setFreeSpaceReader ([c] (const juce::File&) { return c.freeMB * 1048576 + 1000; });

        content->checkTemporaryDriveSpace();

        bool warned = false;

        for (auto& item : services.getShownItems())
            warned = warned || (item.kind == "bubble" && item.text.startsWith ("WARNING: The drive that Fervaline is using"));

        EXPECT_EQ (warned, c.warns);
    }
}

TEST_F (MainWindowContentTest, EditsOpenThroughTheFactoryOnceAndAMissingFileOpensNothing)
{
    // Takes index 0, so the Edit's button is the one at index 1 below.
    content->createProjectsTab();
    int made = 0;

    // Counts how often a tab is really made, which tells a tab that was built anew from one that
    // was only brought forward.
    MainWindowContent::setEditTabFactory ([&made] (MainWindow& w, ProjectItem::Ptr item) -> EditTab*
    {
        ++made;
        return new EditTab (w, item);
    });

    auto item = makeItem ("Song");
    auto missing = makeItem ("Gone");
    // The item stays in the project and only its file is gone. The wave item below is the
    // opposite: its file exists, but its type is not an Edit.
    ASSERT_TRUE (missing->getSourceFile().deleteFile());
    auto wave = makeItem ("Take", "wave");

    content->openEdit (missing);
    content->openEdit (wave);
    // Both are turned down before the factory is asked, so no tab was made and thrown away again.
    EXPECT_EQ (made, 0);
    EXPECT_EQ (content->getFirstEditTab(), nullptr);

    bool toldMissing = false;

    for (auto& shown : services.getShownItems())
        toldMissing = toldMissing || shown.text == "Can't find the source file for this edit";

    EXPECT_TRUE (toldMissing);

    content->openEdit (item);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    ASSERT_NE (content->getFirstEditTab(), nullptr);
    EXPECT_EQ (content->getCurrentTab(), content->getFirstEditTab());
    EXPECT_EQ (getButtonNames()[1], "Song");
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (SettingKeys::hasEverOpenedAnEdit));

    // Opened again, from another window: the tab that exists comes forward, no second one.
    content->showWorkspace();
    // The Projects tab was brought forward in the first window just before, so finding the Edit
    // current there afterwards shows that showEdit() in the second window reached across to it.
    auto* second = manager->createNewWindow (nullptr, false);
    second->getContent()->createProjectsTab();
    second->getContent()->showEdit (item);
    EXPECT_EQ (made, 1);
    EXPECT_EQ (second->getContent()->getFirstEditTab(), nullptr);
    EXPECT_EQ (content->getCurrentTab(), content->getFirstEditTab());

    // And the last Edit tab comes back after the Projects tab was shown.
    content->showWorkspace();
    EXPECT_EQ (content->getCurrentTab(), content->getProjectTab());
    content->showLastEditTab();
    EXPECT_EQ (content->getCurrentTab(), content->getFirstEditTab());
}

TEST_F (MainWindowContentTest, TheTabKeyGivesTheFocusToTheFirstProperty)
{
    auto* projects = content->createProjectsTab();
    // A component that is not showing cannot take the keyboard focus, so nothing below could work
    // before this.
    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return content->isShowing(); }));

    // A label row first, then a row that takes the focus.
    struct Row  : public PropertyComp
    {
        // One flag drives both what the row answers in wantsFocus() and JUCE's own focus setting.
        // The label refuses in both ways, so the Tab key has to pass over the first row.
        Row (const char* name, bool focus) : PropertyComp (name, {}, {}), takesFocus (focus)
        {
            setWantsKeyboardFocus (focus);
        }

        bool wantsFocus() override      { return takesFocus; }
        bool takesFocus;
    };

    PropertyCompSet set ({});
    PropertyComp::Ptr label (new Row ("Label", false)), field (new Row ("Field", true));
    set.addComponent (label.get(), 0, 0, 8, 1);
    set.addComponent (field.get(), 8, 0, 8, 1);
    // The reference held by the field's Ptr keeps the row alive to the end of the test, so the
    // plain pointer stays valid throughout.
    auto* fieldPointer = field.get();
    projects->getPropertiesHolder()->setPanel (std::make_unique<UIPropertyPanel> (set, 32, 8, 1));

    // Other test programs share the display and may take the window's focus at any moment, and a
    // window without it gives none to its controls: a press that leaves the field unfocused is
    // tried again, so that only a press that never focuses it reads as one that does not.
    auto pressFocusesTheField = [&] (const juce::KeyPress& key)
    {
        auto* peer = content->getPeer();

        // Ten tries with up to 2 seconds each for the window's focus. The case that expects no
        // focus goes through all ten, so it can take about 20 seconds on a busy display.
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            // The focus is asked for again at each poll, not once. The outcome is not checked
            // here, because the check on the content below covers it.
            fervaline_test::pumpUntil ([peer] { peer->grabFocus(); return peer->isFocused(); }, 2000);
            content->grabKeyboardFocus();

            // The press must start from the content itself, not from a child (false leaves
            // children out). Otherwise this try is dropped without pressing anything.
            if (! content->hasKeyboardFocus (false))
                continue;

            content->keyPressed (key);
            EXPECT_TRUE (fervaline_test::deliverPendingMessages());

            if (fieldPointer->hasKeyboardFocus (false))
                return true;
        }

        return false;
    };

    struct Case { juce::KeyPress key; bool focuses; };

    // Tab with Shift runs first, while the field has not had the focus yet, and must leave it
    // without.
    for (auto c : { Case { juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), false },
                    Case { juce::KeyPress (juce::KeyPress::tabKey), true } })
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (pressFocusesTheField (c.key), c.focuses);
    }

    // The panel was built from rows and a set that are locals of this test, so it is taken down
    // while they still exist.
    projects->getPropertiesHolder()->clearPanel();
}

TEST_F (MainWindowContentTest, TheStripIsLaidOutFromTheRight)
{
    window->setSize (1200, 800);
    content->setBounds (0, 0, 1000, 500);
    // The argument is how much of the first-run panel is in view, from 0 (hidden) to 1 (fully in).
    content->positionComponents (0.0f);

    // Counted from the right edge at 1000: the full screen button starts at 1000 - 30 = 970, the
    // task display ends at 910, and the help display starts at 880 - 250 = 630. The tabs get the
    // 630 left over, and the drop target bar covers the other 370.
    EXPECT_EQ (content->getFullScreenButton().getBounds(), juce::Rectangle<int> (970, 0, 30, 30));
    EXPECT_EQ (content->getTaskProgressDisplay().getBounds(), juce::Rectangle<int> (880, 0, 30, 30));
    EXPECT_EQ (content->getRolloverHelpDisplay().getBounds(), juce::Rectangle<int> (630, 0, 250, 30));
    EXPECT_EQ (content->getMarkerKeyDisplay().getBounds(), juce::Rectangle<int> (820, 0, 60, 30))
        << "over the right 60 pixels of the help display";
    EXPECT_EQ (content->getTabBar().getBounds(), juce::Rectangle<int> (0, 0, 630, 30));
    EXPECT_EQ (content->getDropTargetBar().getBounds(), juce::Rectangle<int> (630, 0, 370, 30));

    auto* tab = addPlainTab ("A");
    content->positionComponents (0.0f);
    EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (0, 30, 1000, 470)) << "no first-run panel: full width";

    content->positionComponents (1.0f);
    // The panel has a margin of 4 around it under the 30 pixel strip: y is 30 + 4 = 34 and the
    // height 500 - 30 - 8 = 462. The tab starts where the panel ends, at 4 + 221 = 225, and keeps
    // 1000 - 225 = 775.
    EXPECT_EQ (content->getFirstRunComponent().getBounds(), juce::Rectangle<int> (4, 34, 221, 462));
    EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (225, 30, 775, 470));

    content->positionComponents (0.5f);
    // Half way, the panel is moved left by half its width and margin, in whole pixels: 225 / 2 =
    // 112, so x is -108.
    EXPECT_EQ (content->getFirstRunComponent().getX(), 4 - (221 + 4) / 2);

    // A content lower than the strip: no negative sizes.
    content->setBounds (0, 0, 0, 0);
    // Taking the 30 pixel strip from a height of 0 would give -30, so the layout has to stop at 0.
    content->positionComponents (1.0f);
    EXPECT_GE (tab->getHeight(), 0);
}

TEST_F (MainWindowContentTest, TheFrontTabsIconIsDrawnStrongerThanTheOthers)
{
    // Two tabs of one kind, so that the same point of the same icon is compared.
    content->createProjectsTab();
    content->createProjectsTab();
    content->getTabBar().setCurrentTabIndex (0);

    auto alphaOfIcon = [this] (int tabIndex)
    {
        auto* icon = content->getTabBar().getTabButton (tabIndex)->getExtraComponent();
        auto image = fervaline_test::paintToImage (*icon);
        return image.getPixelAt (icon->getWidth() - 8, icon->getHeight() / 2).getFloatAlpha();   // inside the folder
    };

    auto front = alphaOfIcon (0);
    auto back = alphaOfIcon (1);
    // Measured against the text colour's own alpha, so the check holds for any text colour; the
    // tolerance takes up rounding to 8 bits.
    EXPECT_NEAR (front, textColour.getFloatAlpha() * 0.75f, 0.02f);
    EXPECT_NEAR (back, textColour.getFloatAlpha() * 0.5f, 0.02f);

    // Without a tab button around it an icon draws nothing.
    TabIcon loose (*content->getTabs()[0], TabIcon::createProjectsIcon());
    // No tab button lays this icon out, so it is sized by hand. The point read is the same as
    // above: 24 - 8 = 16 and 30 / 2 = 15.
    loose.setSize (24, 30);
    EXPECT_EQ (fervaline_test::paintToImage (loose).getPixelAt (16, 15).getAlpha(), 0);
}

TEST_F (MainWindowContentTest, TheProjectsTabLaysOutItsColumnsAndBottomStrip)
{
    auto* tab = content->createProjectsTab();

    struct Case { int height; int strip; };

    // The strip is a quarter of the height, kept between 100 and 250: 600 gives 150, 300 would
    // give 75 and gets 100, 1200 would give 300 and gets 250, and 404 gives 101.
    for (auto c : { Case { 600, 150 }, Case { 300, 100 }, Case { 1200, 250 }, Case { 404, 101 } })
    {
        SCOPED_TRACE (c.height);
        EXPECT_EQ (ProjectTab::getBottomStripHeight (c.height), c.strip);

        tab->setBounds (0, 0, 1000, c.height);
        // Margins and gaps are 4 pixels each, so the strip's three parts fill the width: 4 + 194 +
        // 4 + 596 + 4 + 194 + 4 = 1000.
        EXPECT_EQ (tab->getMenuPanel()->getBounds(), juce::Rectangle<int> (4, c.height - c.strip + 4, 194, c.strip - 8));
        EXPECT_EQ (tab->getPropertiesHolder()->getBounds(), juce::Rectangle<int> (202, c.height - c.strip + 4, 596, c.strip - 8));
    }

    tab->setBounds (0, 0, 1000, 600);
    EXPECT_EQ (tab->getClipboardHolder()->getBounds(), juce::Rectangle<int> (802, 454, 194, 142));
    // The lists end 4 pixels above the strip's panels: the strip starts at 600 - 150 = 450, so the
    // lists are 450 - 4 = 446 high. The media list spans the middle and right columns, 596 + 4 +
    // 194 = 794.
    EXPECT_EQ (tab->getProjectList()->getBounds(), juce::Rectangle<int> (4, 4, 194, 446));
    EXPECT_EQ (tab->getMediaList()->getBounds(), juce::Rectangle<int> (202, 4, 794, 446));

    // The buttons, in their cells, the marketplace left out while it is off.
    juce::StringArray cells;

    // Written as name@column,row, so one comparison covers the order, the names and the cells.
    for (auto* b : tab->getMenuPanel()->getButtons())
        cells.add (b->getName() + "@" + juce::String (b->getColumn()) + "," + juce::String (b->getGridRow()));

    EXPECT_EQ (cells.joinIntoString (" | "),
               "New Project...@0,1 | Open Project...@0,2 | Create Folder...@0,3 | Get Demo Songs...@0,4"
               " | Help<p>@0,8 | Run Script<p>@1,8");
    EXPECT_TRUE (tab->getMenuPanel()->findButton ("New Project...")->getTooltip().endsWith ("$createnewproject"));

    // Control: with the marketplace on, its button is there too.
    ApplicationState::setMarketplaceEnabled (true);
    tab->createContent();
    // Switched off again at once, since the flag is not part of the tab and TearDown() does not
    // reset it. The buttons made while it was on stay: the six above and the marketplace's.
    ApplicationState::setMarketplaceEnabled (false);
    EXPECT_NE (tab->getMenuPanel()->findButton ("Marketplace<p>"), nullptr);
    EXPECT_EQ (tab->getMenuPanel()->getButtons().size(), 7);
}

TEST_F (MainWindowContentTest, TheFirstRunPanelSlidesInAndOutAndAStateItHasAlreadyChangesNothing)
{
    auto* tab = addPlainTab ("A");
    content->setBounds (0, 0, 1000, 500);
    // Set before resized(), which places the panel by this setting. The slide cases thus start
    // from a panel that is fully in view.
    GlobalFunctions::setUserSetting (SettingKeys::firstRunVisible, true);
    content->resized();
    ASSERT_EQ (content->getFirstRunComponent().getX(), 4);

    // Hidden, the panel keeps the place of the slide's last step, under the tabs.
    struct Case { bool show; int tabX; };

    // The first and third cases ask for the state that is already there, and the second and fourth
    // change it, so both directions and both repeats are covered.
    for (auto c : { Case { true, 225 }, Case { false, 0 }, Case { false, 0 }, Case { true, 225 } })
    {
        SCOPED_TRACE (c.show);
        content->setFirstRunPanelShown (c.show);
        // The setting changes at once, while the panel may still be moving; the positions are read
        // only when the animator has finished.
        EXPECT_EQ ((bool) GlobalFunctions::getUserSetting (SettingKeys::firstRunVisible), c.show);

        auto* animator = AdvancedComponentAnimator::getInstance();
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! animator->isAnimating (content); }));
        EXPECT_EQ (tab->getX(), c.tabX);

        if (c.show)
        {
            EXPECT_EQ (content->getFirstRunComponent().getBounds(), juce::Rectangle<int> (4, 34, 221, 462));
        }
        else
        {
            // Only that it lies left of its shown place is required, not an exact position.
            EXPECT_LT (content->getFirstRunComponent().getX(), 4);
        }
    }
}
