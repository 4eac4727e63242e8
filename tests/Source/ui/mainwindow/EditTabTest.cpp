#include "ui/mainwindow/AutoSaveTimer.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/EditTabLoadTask.h"
#include "ui/mainwindow/HoverZones.h"
#include "ui/mainwindow/RecentEditFilesList.h"
#include "ui/edit/CommandListComponent.h"
#include "ui/edit/EmptyShapeButton.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TransportComponent.h"
#include "ui/meters/LevelMeterComponentManager.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "MainWindowTest.h"
#include "../support/MouseDriver.h"

#include "support/fervaline_UnwritableFolder.h"

#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** An Edit tab over an Edit already loaded. */
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    const juce::String smallEdit ("<EDIT><TRACK name=\"One\" mediaId=\"1234/2\"/></EDIT>");

    /** A window with a listed project whose items are Edit files. */
    class EditTabTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void TearDown() override
        {
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        Project& getProject()
        {
            if (project == nullptr)
                project = fervaline_test::addListedDemoProject (appDataFolder);

            return *project;
        }

        ProjectItem::Ptr makeItem (const juce::String& name, const juce::String& text = smallEdit,
                                   const juce::String& type = "edit", const juce::String& extension = ".fervalineedit")
        {
            auto file = getProject().getDirectory().getChildFile (name + extension);
            file.replaceWithText (text);
            return getProject().createNewItem (file, type, name, {}, 1, false);
        }

        /** A loading tab, added and made current as the content does it. */
        EditTab* openTab (ProjectItem::Ptr item)
        {
            auto* tab = new EditTab (*window, item);
            content->addTab (tab, item->getName(), -1, nullptr);
            content->setCurrentTab (tab);
            return tab;
        }

        LoadedTab* addLoadedTab (ProjectItem::Ptr item)
        {
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            auto* tab = new LoadedTab (*window, item, std::move (e));
            content->addTab (tab, item->getName(), -1, nullptr);
            content->setCurrentTab (tab);
            return tab;
        }

        EditTab* findTab (ProjectItemID id) const
        {
            return dynamic_cast<EditTab*> (content->getTabs()[content->findTabIndexForEdit (id)]);
        }

        /** Waits for the tab of the item to have its Edit; the tab, or null when it went. */
        EditTab* waitForLoad (ProjectItemID id)
        {
            EditTab* tab = nullptr;
            fervaline_test::pumpUntil ([&]
            {
                tab = findTab (id);
                return tab == nullptr || tab->getEdit() != nullptr;
            }, 20000);
            return tab;
        }

        int countShown (const juce::String& kind) const
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                n += item.kind == kind ? 1 : 0;

            return n;
        }

        /** A change that can be undone, as an edit of the user makes it. */
        static void makeUndoableChange (Edit& e)
        {
            e.getUndoManager().beginNewTransaction();
            e.state.setProperty ("testChange", juce::Random::getSystemRandom().nextInt(), &e.getUndoManager());
            e.markAsChanged();
        }

        Project::Ptr project;
    };

    /** The item texts of every popup menu on screen. */
    juce::StringArray shownMenuTexts()
    {
        juce::StringArray texts;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                for (auto* item : window->getChildren())
                    if (auto* handler = item->getAccessibilityHandler())
                        if (handler->getRole() == juce::AccessibilityRole::menuItem)
                            texts.add (handler->getTitle());

        return texts;
    }
}

//==============================================================================
TEST_F (EditTabTest, AnOpenedEditLoadsInTheBackgroundAndShowsItsViewAndControls)
{
    auto item = makeItem ("Song");
    auto* tab = openTab (item);

    ASSERT_NE (tab->getSpinner(), nullptr) << "a spinner turns while the Edit loads";
    EXPECT_TRUE (tab->getSpinner()->isVisible());
    EXPECT_TRUE (tab->isLoading());

    tab = waitForLoad (item->getID());
    ASSERT_NE (tab, nullptr);
    ASSERT_NE (tab->getEdit(), nullptr);
    EXPECT_EQ (tab->getSpinner(), nullptr);
    EXPECT_FALSE (tab->isLoading());
    juce::StringArray trackNames;

    for (auto* t : tab->getEdit()->getClipTracks())
        trackNames.add (t->getName());

    EXPECT_TRUE (trackNames.contains ("One")) << "the Edit was not read from its file: " << trackNames.joinIntoString (", ");
    ASSERT_NE (tab->getStripWindow(), nullptr);
    EXPECT_TRUE (tab->getStripWindow()->isVisible());
    EXPECT_NE (tab->getAutoSaveTimer(), nullptr);
    EXPECT_EQ (tab->getSelectionManager()->getEditViewState(), tab->getEditViewState());

    // The shown tab has its menu buttons; the Edit file leads the recent list.
    ASSERT_NE (tab->getMenuPanel(), nullptr);
    EXPECT_NE (tab->getMenuPanel()->findButton ("Help<p>"), nullptr);
    EXPECT_EQ (RecentEditFilesList().getPaths()[0], item->getSourceFile().getFullPathName());
}

// A load that leaves no Edit closes its tab without a question; closing a tab while its Edit
// loads (queued behind busy threads here, so that it surely has not finished) waits for nothing
// and leaves nothing behind.
TEST_F (EditTabTest, ACancelledLoadClosesTheTabAndClosingDuringTheLoadWaitsForNothing)
{
    auto& pool = BackgroundJobManager::getInstance()->getPool();
    juce::WaitableEvent release (true);
    std::atomic<int> blocking { 0 };

    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob ([&] { ++blocking; release.wait (20000); });

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return blocking == pool.getNumThreads(); }, 10000));

    auto cancelled = makeItem ("Cancelled");
    auto closed = makeItem ("Closed");
    openTab (cancelled);
    auto* closing = openTab (closed);

    // The task list's cancel: the job is told to stop.
    for (auto& info : BackgroundJobManager::getInstance()->getJobInfos())
        if (auto* task = dynamic_cast<EditTab::LoadTask*> (info.job); task != nullptr && task->itemID == cancelled->getID())
            task->signalJobShouldExit();

    auto start = juce::Time::getMillisecondCounter();
    content->closeEditTabsFor (closing->getProjectItemID(), true, false);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u) << "closing waited for the load";
    EXPECT_EQ (findTab (closed->getID()), nullptr);
    EXPECT_EQ (countShown ("yesNoCancel"), 0);

    release.signal();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return content->getFirstEditTab() == nullptr; }, 20000))
        << "the cancelled load's tab stays";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return pool.getNumJobs() == 0 && Edit::EditDeleter::getInstance()->getNumEditsWaiting() == 0; }, 20000));
    EXPECT_EQ (countShown ("yesNoCancel"), 0);
}

// The recovery question: only a temporary copy strictly newer than the Edit file raises it.
// "Open Temporary" puts the copy in the file's place in one rename; a rename that fails keeps
// the file and says so.
TEST_F (EditTabTest, ANewerTemporaryCopyIsOfferedAndReplacesTheFileInOneStep)
{
    struct Case { const char* what; int secondsNewer; int answer; bool unwritableFolder; bool asked; const char* fileAfter; };
    const Case cases[] = {
        { "same time",       0, 1, false, false, "original" },      // (an unexpected question gets Open Original)
        { "a second newer",  1, 0, false, true,  "original" },      // Open Original
        { "taken",           1, 1, false, true,  "temporary" },
        { "rename fails",    1, 1, true,  true,  "original" },
    };

    int n = 0;

    for (auto& c : cases)
    {
        auto item = makeItem ("Song" + juce::String (++n), "<EDIT note=\"original\"/>");
        auto file = item->getSourceFile();
        auto temp = Edit::getTempVersionOfFile (file);
        ASSERT_EQ (temp.getFileName(), ".tmp_" + file.getFileName());
        temp.replaceWithText ("<EDIT note=\"temporary\"/>");
        temp.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (c.secondsNewer));

        services.clearShownItems();

        if (c.asked)        // an unasked case leaves nothing queued for the next one
            services.addAnswer (c.answer);
        std::unique_ptr<fervaline_test::ScopedUnwritableFolder> locked;

        if (c.unwritableFolder)
        {
            locked = std::make_unique<fervaline_test::ScopedUnwritableFolder> (file.getParentDirectory());

            if (! locked->isUnwritable())
                GTEST_SKIP() << "the folder cannot be made unwritable here";
        }

        EditTab::LoadTask::checkForTemporaryVersion (item->getID());
        locked = nullptr;

        EXPECT_EQ (countShown ("okCancel"), c.asked ? 1 : 0) << c.what;
        EXPECT_TRUE (file.loadFileAsString().contains (c.fileAfter)) << c.what;
        EXPECT_EQ (countShown ("warning"), c.unwritableFolder ? 1 : 0) << c.what;

        if (c.asked)
        {
            auto shown = services.getShownItems();
            ASSERT_FALSE (shown.empty());
            EXPECT_EQ (shown[0].title, "Loading edit: " + item->getName()) << c.what;
            EXPECT_TRUE (shown[0].text.startsWith ("Fervaline has found a temporary copy of this edit")) << c.what;
        }
    }
}

TEST_F (EditTabTest, TheUndoDepthIsClampedAndTheStripHeightFollowsTheTab)
{
    struct UndoCase { juce::var setting; int levels; };
    const UndoCase undoCases[] = { { juce::var(), 30 }, { 2, 5 }, { 5000, 1000 }, { 200, 200 } };

    for (auto& c : undoCases)
    {
        if (! c.setting.isVoid())
            GlobalFunctions::setSettingValue (SettingKeys::maxUndoLevels, c.setting);

        EXPECT_EQ (EditTab::getMaxUndoLevels(), c.levels) << c.setting.toString();
    }

    auto* tab = addLoadedTab (makeItem ("Song"));
    auto& view = *tab->getEditViewState();

    struct StripCase { bool minimal; int tabHeight; int strip; };
    const StripCase stripCases[] = { { true, 1200, 60 }, { false, 300, 100 }, { false, 1200, 250 }, { false, 600, 150 } };

    for (auto& c : stripCases)
    {
        view.minimalTransportBar = c.minimal;
        tab->setBounds (0, 0, 1000, c.tabHeight);
        tab->layoutComponents (1.0f);

        // The edit view gets what the strip leaves; the hover zone's hold area is the strip.
        EXPECT_EQ (tab->getStripWindow()->getBottom(), c.tabHeight - c.strip) << c.tabHeight;
        EXPECT_EQ (tab->getHoverZones().getHoldArea (EditTab::controlsZone), juce::Rectangle<int> (0, c.tabHeight - c.strip, 1000, c.strip + 10));
        EXPECT_EQ (tab->getMenuPanel()->isVisible(), ! c.minimal);
        EXPECT_EQ (tab->getTransportComponent()->isVisible(), ! c.minimal);
        EXPECT_EQ (tab->getTransportBar()->isVisible(), c.minimal);

        if (c.minimal)
            EXPECT_EQ (tab->getTransportBar()->getBounds(), juce::Rectangle<int> (4, c.tabHeight - 60 + 4, 992, 52));
        else
            EXPECT_EQ (tab->getTransportComponent()->getRight(), 1000 - 2 - 2);
    }

    // Half hidden: the strip is moved down by half its height; fully hidden the view is whole.
    view.minimalTransportBar = false;
    tab->setBounds (0, 0, 1000, 600);
    tab->layoutComponents (0.5f);
    EXPECT_EQ (tab->getMenuPanel()->getY(), 600 - 150 + 75 + 4);
    tab->layoutComponents (0.0f);
    EXPECT_FALSE (tab->getMenuPanel()->isVisible());
    EXPECT_FALSE (tab->getTransportComponent()->isVisible());
    EXPECT_EQ (tab->getStripWindow()->getBottom(), 600);
}

// Hiding a tab whose Edit changed writes its temporary version once; showing it again writes
// nothing (an unchanged Edit hidden again is the control: nothing to write).
TEST_F (EditTabTest, SwitchingAwayWritesTheTemporaryVersionOnceAndSwitchingBackNothing)
{
    content->createProjectsTab();
    auto* tab = addLoadedTab (makeItem ("Song"));
    auto temp = tab->getEdit()->getTempVersionFile();
    ASSERT_EQ (temp.getFileName(), ".tmp_Song.fervalineedit");

    content->showWorkspace();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_FALSE (temp.exists()) << "an unchanged Edit wrote its temporary version";

    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    makeUndoableChange (*tab->getEdit());

    content->showWorkspace();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return temp.existsAsFile(); }));
    auto written = temp.getLastModificationTime();
    temp.setLastModificationTime (written - juce::RelativeTime::seconds (10));
    written = temp.getLastModificationTime();

    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_TRUE (tab->isVisible());
    EXPECT_EQ (temp.getLastModificationTime(), written) << "showing the tab wrote again";
}

// The timeline of a change with the default 5-minute interval, on a clock the test moves in
// 3-second ticks: noted at the first tick, held off by the transport, by a held mouse button and
// by a progress-bar task, autosaved at the first free tick after 5 minutes, then again one
// interval later while the Edit stays unsaved; a save in between returns to idle.
TEST_F (EditTabTest, AutosaveComesOneIntervalAfterTheChangeUnlessSomethingHoldsItOff)
{
    auto* tab = addLoadedTab (makeItem ("Song"));
    auto& e = *tab->getEdit();
    auto& timer = *tab->getAutoSaveTimer();
    timer.stopTimer();

    auto start = juce::Time::getCurrentTime();
    double seconds = 0.0;
    timer.setClock ([&] { return start + juce::RelativeTime::seconds (seconds); });
    auto temp = e.getTempVersionFile();

    auto tickUntil = [&] (double untilSeconds)
    {
        std::vector<double> saves;

        for (; seconds <= untilSeconds; seconds += 3.0)
        {
            temp.deleteFile();
            timer.attemptAutoSave (e);

            if (temp.existsAsFile())
                saves.push_back (seconds);
        }

        return saves;
    };

    // Nothing undoable: never noted.
    e.markAsChanged();
    EXPECT_TRUE (tickUntil (400.0).empty());
    EXPECT_EQ (timer.lastChangeTime, juce::Time());

    seconds = 0.0;
    makeUndoableChange (e);
    EXPECT_TRUE (tickUntil (297.0).empty());
    EXPECT_EQ (timer.lastChangeTime, start);

    // At 300 s the mouse is held; at 303 s the transport asks for a hold-off (until 308 s).
    services.setMouseButtonDown (true);
    EXPECT_TRUE (tickUntil (300.0).empty());
    services.setMouseButtonDown (false);
    timer.postpone();
    EXPECT_EQ (tickUntil (308.0), std::vector<double>());
    EXPECT_EQ (tickUntil (311.0), std::vector<double> { 309.0 });

    // Still unsaved: noted again after the reset and saved once more an interval later.
    EXPECT_EQ (tickUntil (700.0), std::vector<double> { 612.0 });

    // A real save returns the timer to idle: no autosave follows.
    seconds = 0.0;
    timer.reset();
    timer.lastChangeTime = {};
    start = juce::Time::getCurrentTime();
    timer.setClock ([&] { return start + juce::RelativeTime::seconds (seconds); });
    makeUndoableChange (e);
    tickUntil (0.0);
    ASSERT_NE (timer.lastChangeTime, juce::Time());
    ASSERT_TRUE (e.save ({}));
    e.markAsChanged();       // a flag left set, nothing new to note at first
    auto afterSave = tickUntil (3.0);
    EXPECT_TRUE (afterSave.empty());
    EXPECT_EQ (timer.lastChangeTime, juce::Time()) << "the save did not return the timer to idle";

    // Interval 0: changes are noted, nothing is written.
    GlobalFunctions::setUserSetting (SettingKeys::autoSaveInterval, 0);
    EXPECT_TRUE (tickUntil (1000.0).empty());
    EXPECT_NE (timer.lastChangeTime, juce::Time());
}

TEST_F (EditTabTest, TheRecentListKeepsTheTwentyNewestExistingEditsAndItsMenuShowsEditsOnly)
{
    juce::StringArray paths;

    for (int i = 0; i < 25; ++i)
        paths.add (makeItem ("Edit" + juce::String (i))->getSourceFile().getFullPathName());

    GlobalFunctions::setSettingValue (SettingKeys::recentEditFilesList, paths.joinIntoString ("\n"));

    {
        RecentEditFilesList recent;
        EXPECT_EQ (recent.getPaths().size(), 20);
        EXPECT_EQ (recent.getPaths()[19], paths[19]);

        recent.addFile (juce::File (paths[5]));
        EXPECT_EQ (recent.getPaths()[0], paths[5]);
        EXPECT_EQ (recent.getPaths()[5], paths[4]);
        EXPECT_EQ (recent.getPaths().size(), 20);
    }

    // A file deleted on disk leaves the list, and the setting once the list is written back.
    ASSERT_TRUE (juce::File (paths[3]).deleteFile());

    {
        RecentEditFilesList recent;
        EXPECT_EQ (recent.getPaths().size(), 19);
        EXPECT_FALSE (recent.getPaths().contains (paths[3]));
    }

    auto stored = juce::StringArray::fromLines (GlobalFunctions::getSettingValue (SettingKeys::recentEditFilesList).toString());
    EXPECT_EQ (stored.size(), 19);
    EXPECT_FALSE (stored.contains (paths[3]));

    // An audio file between two Edits: skipped, the next Edit keeps its own id.
    auto wave = makeItem ("Take", "RIFF", "wave", ".wav");
    GlobalFunctions::setSettingValue (SettingKeys::recentEditFilesList,
                                      paths[0] + "\n" + wave->getSourceFile().getFullPathName() + "\n" + paths[1]);
    RecentEditFilesList recent;
    juce::PopupMenu menu;
    recent.addToMenu (menu, [this] (const juce::File& f) { return getProject().getProjectItemForFile (f); });

    juce::Array<int> ids;
    juce::StringArray names;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ids.add (it.getItem().itemID);
        names.add (it.getItem().text);
    }

    EXPECT_EQ (ids, juce::Array<int> ({ 1, 3 }));
    EXPECT_EQ (names, juce::StringArray ({ "Edit0", "Edit1" }));
}

TEST_F (EditTabTest, TheLevelMetersFollowTheTransportsPlayStateBroadcaster)
{
    auto* tab = addLoadedTab (makeItem ("Song"));
    ASSERT_NE (tab->getEdit(), nullptr);
    auto& transport = tab->getEdit()->getTransport();
    LevelMeterComponentManager::setPlaying (true);

    // Another broadcaster the tab hears (its undo manager) leaves the meters alone.
    tab->getEdit()->getUndoManager().sendSynchronousChangeMessage();
    EXPECT_TRUE (LevelMeterComponentManager::isPlaying());

    // The transport's announcement carries its state: stopped.
    ASSERT_FALSE (transport.isPlaying());
    transport.sendSynchronousChangeMessage();
    EXPECT_FALSE (LevelMeterComponentManager::isPlaying());
}

// A right-click on the time bar shows the tab's fullest time menu, with the zoom commands that
// the Timecode button's menu leaves out.
TEST_F (EditTabTest, ARightClickOnTheTimeBarShowsTheTimeMenuWithItsZoomItems)
{
    auto* tab = addLoadedTab (makeItem ("Song"));
    ASSERT_NE (tab->getStripWindow(), nullptr);
    auto& bar = tab->getStripWindow()->getTimeBar();
    const auto zoomItem = juce::String ("Zoom to show the entire length of the edit on-screen");

    struct Case { const char* name; bool timeBar; bool expectZoom; };

    for (auto& c : { Case { "Timecode button", false, false }, Case { "time bar", true, true } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (shownMenuTexts().isEmpty());

        if (c.timeBar)
            fervaline_test::MouseDriver (bar, &services).click ({ 300.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        else
            EXPECT_TRUE (tab->handleMenuButton ("Timecode<p>"));

        // The menu is a window of its own, shown once the display has mapped it.
        fervaline_test::pumpUntil ([&] { return shownMenuTexts().contains ("Show bars/beats"); }, 5000);
        auto texts = shownMenuTexts();
        EXPECT_TRUE (texts.contains ("Show bars/beats")) << texts.joinIntoString (" | ");
        EXPECT_EQ (texts.contains (zoomItem), c.expectZoom) << texts.joinIntoString (" | ");

        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    }
}
