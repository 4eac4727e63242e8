/*
 * Drives the window manager through starts, closes and quits within one test process, and checks
 * which windows and tabs result. The fixture's startAgain() stands for a program start, and the
 * windowLayout setting carries the layout from one manager to the next, as XML with a WINDOW
 * element per window and an element per tab inside it. Tests either build windows by hand and let
 * a manager save them, or write a layout themselves with setLayout() after startAgain(), and then
 * compare describeWindows() with short texts. Closing goes on through the message loop, so those
 * tests queue the user's answers in services first and then pump until the windows have gone. The
 * last test needs no window and reads the order of the program's close-down from its log.
 */
#include "ui/mainwindow/AsyncCloseRetrier.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/mainwindow/SettingsTab.h"
#include "ui/mainwindow/WindowManager.h"
#include "ui/mainwindow/WindowManagerScopedApplicationInitialiser.h"
#include "ui/ColourScheme.h"
#include "../support/WindowTest.h"
#include "MainWindowTest.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include "support/fervaline_FakeReWire.h"
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** An Edit tab over an Edit made at once (no load job). */
    struct ReadyEditTab  : public EditTab
    {
        // The finished Edit goes straight to the base class, so getEdit() can be used as soon as
        // the tab exists; the refused save test marks the Edit as changed without waiting for a
        // load. The Edit is made with noPlayback, as these tests look at tabs and saving and play
        // nothing.
        ReadyEditTab (MainWindow& w, ProjectItem::Ptr item)
            : EditTab (w, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile()))
        {
        }
    };

    /** Window managers of the test's own, made and dropped as a start and a quit of the
        program would, over one settings file and one listed project. */
    class WindowManagerTest  : public fervaline_test::WindowsOnDisplayTest
    {
    protected:
        void SetUp() override
        {
            WindowsOnDisplayTest::SetUp();

            // The factory is static and so outlives the fixture: it has to be in place before a
            // test calls restoreEditTab() or restoreWindows (true), and TearDown() has to take it
            // out again for the tests that follow.
            MainWindowContent::setEditTabFactory ([] (MainWindow& w, ProjectItem::Ptr item) -> EditTab*
            {
                return new ReadyEditTab (w, item);
            });
        }

        void TearDown() override
        {
            // The manager goes first, while the things its windows use still exist: their Edit
            // tabs hold items of the project. The project reference is let go next, and the
            // project manager that lists the project is reset after that.
            manager = nullptr;
            MainWindowContent::setEditTabFactory ({});
            project = nullptr;
            ProjectManager::resetForTests();
            fervaline_engine::BackgroundJobManager::resetForTests();
            WindowTest::TearDown();
        }

        /** A new manager, as the next start makes it (the last one goes first, saving its layout). */
        WindowManager& startAgain()
        {
            // Cleared on its own line because the assignment below would build the new manager
            // before destroying the old one. The old one would then save its layout after the new
            // one had been made, and two managers would exist at once.
            manager = nullptr;
            manager = std::make_unique<WindowManager> ([this] { ++quitRequests; });
            return *manager;
        }

        // Made on first use and then shared, so that items from several makeEditItem() calls
        // belong to one project, and tests without Edits never create one.
        Project& getProject()
        {
            if (project == nullptr)
                project = fervaline_test::addListedDemoProject (appDataFolder);

            return *project;
        }

        // The file is named after the item, so each name within a test should differ or two items
        // would share one file. The extension is a parameter because restoring looks at it: an
        // item over a ".fvlnedit" file is a proper project item, yet its tab does not come back.
        ProjectItem::Ptr makeEditItem (const juce::String& name, const juce::String& extension = ".fervalineedit")
        {
            auto file = getProject().getDirectory().getChildFile (name + extension);
            file.replaceWithText ("<EDIT/>");
            auto item = getProject().createNewItem (file, "edit", name, {}, 1, false);
            EXPECT_NE (item, nullptr);
            return item;
        }

        // Text that does not parse is stored as it is, which is how a damaged setting gets as far
        // as restoreWindows(). Call this after startAgain(), since dropping the previous manager
        // saves that manager's layout over the same setting.
        void setLayout (const juce::String& xmlText)
        {
            if (auto xml = juce::parseXML (xmlText))
                GlobalFunctions::setXmlSettingValue (fervaline_engine::SettingKeys::windowLayout, *xml);
            else
                GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::windowLayout, xmlText);
        }

        /** Each window's tabs by kind and name: "P", "S", "E:<name>", one text per window. */
        juce::StringArray describeWindows() const
        {
            juce::StringArray result;

            // A window without tabs still adds an empty text, so the result has one entry per
            // window in the manager's order, and { "P S", "" } means two windows, the second one
            // empty.
            for (auto* w : manager->getWindows())
            {
                juce::StringArray tabs;

                for (auto* tab : w->getContent()->getTabs())
                {
                    // ReadyEditTab is caught by the EditTab cast. A tab of some other kind becomes
                    // "?", which matches no expected text, so it fails the comparison instead of
                    // going unnoticed.
                    if (dynamic_cast<ProjectTab*> (tab) != nullptr)         tabs.add ("P");
                    else if (dynamic_cast<SettingsTab*> (tab) != nullptr)   tabs.add ("S");
                    else if (auto* e = dynamic_cast<EditTab*> (tab))        tabs.add ("E:" + e->getProjectItem()->getName());
                    else                                                    tabs.add ("?");
                }

                result.add (tabs.joinIntoString (" "));
            }

            return result;
        }

        // The size a window gets when the layout gives no usable one; the position is left at the
        // origin, so compare sizes only. The margins come off both sides: a user area of 1280 x
        // 1024 shrinks to 1180 x 1004 and gives 1180 x 1000, while 1920 x 1080 shrinks to 1820 x
        // 1060 and gives 1400 x 1000.
        static juce::Rectangle<int> getDefaultBounds()
        {
            auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.reduced (50, 10);
            return { juce::jmin (1400, area.getWidth()), juce::jmin (1000, area.getHeight()) };
        }

        std::unique_ptr<WindowManager> manager;
        Project::Ptr project;
        // Raised by the callback that startAgain() hands to each manager, and not set back there,
        // so it counts over all the starts of one test.
        int quitRequests = 0;
    };
}

//==============================================================================
TEST_F (WindowManagerTest, TwoWindowsWithMixedTabsComeBackAsTheyWereAtTheNextStart)
{
    auto song = makeEditItem ("Song");
    auto demo = makeEditItem ("Demo tune");

    auto& first = startAgain();
    auto* a = first.createNewWindow (nullptr, true);
    a->getContent()->createProjectsTab();
    a->getContent()->restoreEditTab (song);
    a->getContent()->createSettingsTab();
    a->setBounds (60, 40, 900, 700);

    auto* b = first.createNewWindow (nullptr, true);
    b->getContent()->restoreEditTab (demo);
    b->setBounds (200, 120, 800, 600);

    first.saveWindowLayout();
    auto saved = GlobalFunctions::getXmlSettingValue (fervaline_engine::SettingKeys::windowLayout);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "WINDOWS");
    ASSERT_EQ (saved->getNumChildElements(), 2);
    // Child 1 of the first window is its second tab, the Edit between Projects and Settings, so
    // this checks the tab order in the saved layout as well as the id.
    EXPECT_EQ (saved->getChildElement (0)->getChildElement (1)->getStringAttribute ("id"), song->getID().toString());
    EXPECT_TRUE (saved->getChildElement (0)->getStringAttribute ("bounds").isNotEmpty());

    startAgain().restoreWindows (true);
    EXPECT_EQ (describeWindows(), juce::StringArray ({ "P E:Song S", "E:Demo tune" }));
    ASSERT_EQ (manager->getWindows().size(), 2);
    // One window's width and the other's height are enough to notice a swap: exchanged windows
    // would give 800 and 700 here instead of 900 and 600.
    EXPECT_EQ (manager->getWindows()[0]->getBounds().getWidth(), 900);
    EXPECT_EQ (manager->getWindows()[1]->getBounds().getHeight(), 600);

    // Without reopening, the same windows come back without their Edits.
    startAgain().restoreWindows (false);
    EXPECT_EQ (describeWindows(), juce::StringArray ({ "P S", "" }));
}

TEST_F (WindowManagerTest, ATinyWindowIsLeftOutAndAnEmptyLayoutGivesOneDefaultWindow)
{
    auto& first = startAgain();
    auto* w = first.createNewWindow (nullptr, false);
    w->getContent()->createSettingsTab();
    w->setSize (30, 600);
    ASSERT_EQ (w->getWidth(), 30);

    first.saveWindowLayout();
    auto saved = GlobalFunctions::getXmlSettingValue (fervaline_engine::SettingKeys::windowLayout);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "WINDOWS");
    EXPECT_EQ (saved->getNumChildElements(), 0);

    // Control: a window of 41 pixels is kept.
    w->setSize (41, 600);
    // Asks for the layout without storing it. Together with the 30 pixel window above, this places
    // the limit somewhere from 30 to 40 pixels of width, as the height is 600 both times.
    EXPECT_EQ (first.createWindowLayout()->getNumChildElements(), 1);
    // Made tiny again because startAgain() drops this manager, which saves its layout once more;
    // at 41 pixels the window would be saved and come back in place of the default one.
    w->setSize (30, 600);

    startAgain().restoreWindows (false);
    EXPECT_EQ (describeWindows(), juce::StringArray ({ "P S" }));
    EXPECT_EQ (manager->getWindows()[0]->getBounds().getWidth(), getDefaultBounds().getWidth());
}

TEST_F (WindowManagerTest, BadLayoutsGiveWindowsOfTheirOwnAndNeverLoseTheProjectsOrSettingsTab)
{
    // In windows, each entry is one window's text as describeWindows() gives it. The flag
    // defaultSize says whether the first window has the default width, and logsError whether
    // restoring must write an error to the log; bad bounds or unknown tab elements alone do not
    // count as one.
    struct Case { const char* name; juce::String layout; juce::StringArray windows; bool defaultSize; bool logsError; };

    juce::String hundreds ("<WINDOWS>");

    for (int i = 0; i < 300; ++i)
        hundreds << "<WINDOW bounds=\"" << (10 + i) << " 10 800 600\"/>";

    hundreds << "</WINDOWS>";
    juce::StringArray capped;
    capped.add ("P S");

    for (int i = 1; i < WindowManager::maxRestoredWindows; ++i)
        capped.add ("");

    const Case cases[] = {
        { "not XML at all",         "<<<WINDOWS", { "P S" }, true, true },
        { "another root",           "<LAYOUT><WINDOW><SETTINGS/></WINDOW></LAYOUT>", { "P S" }, true, true },
        { "bad bounds, tabs kept",  "<WINDOWS><WINDOW bounds=\"garbage\"><SETTINGS/><PROJECTS/></WINDOW></WINDOWS>", { "S P" }, true, false },
        { "tags in any case",       "<windows><Window bounds=\"20 20 800 600\"><settings/><Projects/><MARKETPLACE/><WHATEVER/></Window></windows>", { "S P" }, false, false },
        { "tabs moved to the first", "<WINDOWS><WINDOW bounds=\"20 20 800 600\"/><WINDOW bounds=\"40 40 800 600\"><PROJECTS/></WINDOW></WINDOWS>", { "S", "P" }, false, false },
        { "hundreds of windows",    hundreds, capped, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fervaline_test::LogCapture log;
        startAgain();
        setLayout (c.layout);
        manager->restoreWindows (false);

        EXPECT_EQ (describeWindows(), c.windows);
        // Compares widths only. The layouts with good bounds ask for windows 800 wide, so the
        // check tells the two apart as long as the default is not 800 too, which a user area 900
        // wide would give (900 less twice 50).
        EXPECT_EQ (manager->getWindows()[0]->getWidth() == getDefaultBounds().getWidth(), c.defaultSize);
        EXPECT_EQ (log.hasError(), c.logsError) << log.getLines().joinIntoString ("\n");
        manager = nullptr;
    }
}

TEST_F (WindowManagerTest, SavedEditsReopenOnlyWhenAskedAndOnlyFromTheirEditFile)
{
    auto song = makeEditItem ("Song");
    auto mixer = makeEditItem ("Mixed");
    auto old = makeEditItem ("Old", ".fvlnedit");
    auto gone = makeEditItem ("Gone");
    // Deleted after the item was made, so the project still lists the item and its file alone is
    // missing, unlike the "7/7" case, where there is no item at all.
    ASSERT_TRUE (gone->getSourceFile().deleteFile());

    struct Case { const char* name; juce::String element; bool reopen; juce::String expected; };
    const Case cases[] = {
        { "an Edit",                "<EDIT id=\"" + song->getID().toString() + "\"/>",   true,  "E:Song" },
        { "reopening off",          "<EDIT id=\"" + song->getID().toString() + "\"/>",   false, "" },
        { "a mixer reads as an Edit", "<MIXER id=\"" + mixer->getID().toString() + "\"/>", true, "E:Mixed" },
        { "the old extension",      "<EDIT id=\"" + old->getID().toString() + "\"/>",    true,  "" },
        { "a file that has gone",   "<EDIT id=\"" + gone->getID().toString() + "\"/>",   true,  "" },
        { "an item nobody has",     "<EDIT id=\"7/7\"/>",                                true,  "" },
        { "an id in a bad form",    "<EDIT id=\"not an id\"/><EDIT/>",                   true,  "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        setLayout ("<WINDOWS><WINDOW bounds=\"20 20 800 600\"><PROJECTS/><SETTINGS/>" + c.element + "</WINDOW></WINDOWS>");
        manager->restoreWindows (c.reopen);
        // With nothing expected the text would be "P S " with a space at its end, which joining
        // the tab names never produces, hence the trim.
        EXPECT_EQ (describeWindows(), juce::StringArray ((juce::String ("P S ") + c.expected).trimEnd()));
        manager = nullptr;
    }
}

TEST_F (WindowManagerTest, TheLaunchModeChoosesTheFirstTab)
{
    for (auto [mode, expectSettings] : { std::pair (0, false), std::pair (1, true), std::pair (2, false) })
    {
        SCOPED_TRACE (mode);
        GlobalFunctions::setUserSetting (SettingKeys::appLaunchMode, mode);
        startAgain().restoreWindows (false);
        // Delivers what the restore may have posted to the message queue before the current tab is
        // read.
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());

        auto* current = manager->getWindows()[0]->getContent()->getCurrentTab();
        EXPECT_EQ (dynamic_cast<SettingsTab*> (current) != nullptr, expectSettings);
        EXPECT_EQ (dynamic_cast<ProjectTab*> (current) != nullptr, ! expectSettings);
        manager = nullptr;
    }
}

TEST_F (WindowManagerTest, ClosingAWindowMovesTheProjectsAndSettingsTabsToASurvivor)
{
    auto& m = startAgain();
    auto* holder = m.createNewWindow (nullptr, false);
    holder->getContent()->createProjectsTab();
    holder->getContent()->createSettingsTab();
    auto* other = m.createNewWindow (nullptr, false);
    other->getContent()->restoreEditTab (makeEditItem ("Song"));

    m.userTryingToCloseWindow (*holder);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return m.getWindows().size() == 1; }));
    // The moved tabs are added behind the survivor's own, so "E:Song" stays in front. From here on
    // holder points to a window that has gone.
    EXPECT_EQ (describeWindows(), juce::StringArray ({ "E:Song P S" }));
    EXPECT_EQ (quitRequests, 0);

    // The last window's close is everyone's close: then the quit ("No" to saving the new Edit).
    services.addAnswer (2);
    m.userTryingToCloseWindow (*other);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return m.getWindows().isEmpty(); }));
    EXPECT_EQ (quitRequests, 1);
}

TEST_F (WindowManagerTest, AModalDialogIsDismissedAndTheCloseTriedAgainHalfASecondLater)
{
    auto& m = startAgain();
    m.createNewWindow (nullptr, false)->getContent()->createProjectsTab();

    juce::Component dialog;
    dialog.setSize (200, 100);
    dialog.addToDesktop (0);
    // Modal without taking the keyboard focus. The dialog is a local that the test owns, so being
    // dismissed ends its modal state and must not delete it.
    dialog.enterModalState (false);
    ASSERT_TRUE (dialog.isCurrentlyModal());

    auto started = juce::Time::getMillisecondCounter();
    m.closeAllWindows();
    EXPECT_FALSE (dialog.isCurrentlyModal()) << "dismissed at once";
    EXPECT_FALSE (AsyncCloseRetrier::dismissAllModalComponents()) << "nothing left to dismiss";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return m.getWindows().isEmpty(); }));
    // The count starts before closeAllWindows(), so it covers the whole wait, less 20 ms of
    // tolerance. The subtraction is unsigned and stays right when the counter wraps: from
    // 4294967290 to 494 is 500 ms.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, (juce::uint32) AsyncCloseRetrier::afterModalDismissedMs - 20)
        << "a timer never fires early";
    EXPECT_EQ (quitRequests, 1);
}

TEST_F (WindowManagerTest, ARefusedSaveCancelsTheWholeCloseButTheLayoutIsSaved)
{
    auto& m = startAgain();
    auto* w = m.createNewWindow (nullptr, false);
    w->getContent()->createProjectsTab();
    w->getContent()->restoreEditTab (makeEditItem ("Song"));
    auto* tab = w->getContent()->getFirstEditTab();
    ASSERT_NE (tab, nullptr);
    tab->getEdit()->markAsChanged();

    services.addAnswer (0);     // "Cancel" on the save question
    m.closeAllWindows();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return services.getShownItems().size() > 0; }));
    // The question being shown is not yet the end of the close. What its answer sets off gets a
    // chance to run here, so that a window closed in spite of "Cancel" would be missed by the
    // count below.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    EXPECT_EQ (m.getWindows().size(), 1);
    EXPECT_EQ (quitRequests, 0);
    auto saved = GlobalFunctions::getXmlSettingValue (fervaline_engine::SettingKeys::windowLayout);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 1);

    // Control: "No" (close without saving) lets it go.
    services.addAnswer (2);
    m.closeAllWindows();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return m.getWindows().isEmpty(); }));
    EXPECT_EQ (quitRequests, 1);
}

//==============================================================================
namespace
{
    // Matches whole lines and gives -1 when there is none. The caller checks that "Saving.." is at
    // 0 or later and that each further line comes after the one before, so a missing line fails
    // its check too.
    int indexOfLine (const juce::StringArray& lines, const juce::String& text, int start = 0)
    {
        for (int i = start; i < lines.size(); ++i)
            if (lines[i] == text)
                return i;

        return -1;
    }
}

TEST_F (WindowManagerTest, TheCloseDownRunsInOrderAndAsksWhileReWireRefuses)
{
    // The process's device manager is not this test's to shut down.
    DeviceManager::resetForTests();

    // The library refuses twice. Answering 1 both times shows a box after each refusal and the
    // third attempt succeeds: two boxes, and the system is gone. Answering 0 at the first refusal
    // stops the asking: one box, and the system is still open.
    for (auto [answerAfterFirstRefusal, boxesExpected] : { std::pair (1, 2), std::pair (0, 1) })
    {
        SCOPED_TRACE (answerAfterFirstRefusal == 1 ? "try again twice" : "quit anyway");
        // A library that refuses to close twice.
        fervaline_test::FakeReWire fake;
        fake.setCloseRefusals (2);
        ASSERT_NE (ReWireSystem::getInstance(), nullptr);
        ASSERT_TRUE (ReWireSystem::getInstance()->isOpen());

        // Creates the controller manager, so that the close-down has one to delete; otherwise the
        // null check further down would hold without showing anything.
        ExternalControllerManager::getInstance();
        // Forgets the boxes of the previous round, which would otherwise be counted again in this
        // one.
        services.clearShownItems();
        services.addAnswer (answerAfterFirstRefusal);
        services.addAnswer (1);

        fervaline_test::LogCapture log;
        WindowManager::ScopedApplicationInitialiser::closeDown();
        auto lines = log.getLines();

        auto saving = indexOfLine (lines, "Saving..");
        auto controllers = indexOfLine (lines, "Closing controllers..");
        auto devices = indexOfLine (lines, "Closing devices..");
        auto firstAsk = indexOfLine (lines, "ReWire - closing system");
        EXPECT_GE (saving, 0);
        EXPECT_GT (controllers, saving);
        EXPECT_GT (devices, controllers);
        EXPECT_GT (firstAsk, devices);
        EXPECT_EQ (ExternalControllerManager::getInstanceWithoutCreating(), nullptr);

        int boxes = 0;

        for (auto& shown : services.getShownItems())
            if (shown.kind == "okCancel" && shown.text.contains ("ReWire device is still in use"))
                ++boxes;

        EXPECT_EQ (boxes, boxesExpected);
        EXPECT_EQ (ReWireSystem::getInstanceWithoutCreating() == nullptr, answerAfterFirstRefusal == 1)
            << "quitting anyway leaves it open";

        // A system left open goes with the fake's scope.
    }
}
