/*
 * Drives the loop and marketplace settings pages through their rows: a test sends a value to a row
 * by name, then reads back the stored settings, what was shown to the user and the state of the
 * library and set-up task managers. Menus, questions and folder choosers take their answers from a
 * queue in the services object, so answers are queued before the row is set and in the order they
 * will be asked for. The fixture gives each test cleared user settings, a new set-up task manager
 * and its own loop folder, and on the way out waits for a loop scan to end.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"

#include "misc/SetupTaskManager.h"
#include "projects/LibraryManager.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/FilePropComp.h"
#include "ui/propertypanels/FilePropertyComp.h"
#include "ui/propertypanels/PathBoxPropertyComp.h"
#include "ui/propertypanels/PropertyComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/LoopSettingsPanel.h"
#include "ui/settings/MarketplaceSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Counts the change messages of a broadcaster once they are delivered. */
    struct PageChangeCounter  : public juce::ChangeListener
    {
        // Registers on construction and removes itself on destruction, so the broadcaster must
        // outlive the counter. JUCE delivers change messages asynchronously and merges those still
        // pending, so the count is of callbacks received, not of calls that sent a change.
        explicit PageChangeCounter (juce::ChangeBroadcaster& b)  : broadcaster (b)    { broadcaster.addChangeListener (this); }
        ~PageChangeCounter() override                                               { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override         { ++count; }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };
}

//==============================================================================
class LoopAndMarketplacePagesTest  : public WindowTest
{
protected:
    // The base set-up comes first, and the user settings are cleared before this fixture writes
    // its own, otherwise the clearing would take those away again. Tests that check default
    // values, such as the file type ticks, rely on the clearing.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        SettingsPanel::registerSelectableClasses (registrations);
        services.clearUserSettings();

        // The loop set-up task is the current one and not done yet.
        delete SetupTaskManager::getInstance();
        // Written while no task manager exists: the old instance is deleted just above and the
        // call below creates a new one, so tasks completed in an earlier test do not carry over.
        GlobalFunctions::setUserSetting (SettingKeys::completedTasks, juce::String());
        SetupTaskManager::getInstance()->runTask (SetupTaskManager::loopScanTask);

        loopFolder = appDataFolder.getChildFile ("Loops");
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
        // no test runs with a missing loop folder.
        ASSERT_TRUE (loopFolder.createDirectory());
        LoopLibrary::setLoopPaths (loopFolder.getFullPathName());
    }

    void TearDown() override
    {
        // A scan started by a test may still be running, and it must not outlast the fixture's
        // folders and services. The result is ignored: after 20 seconds the tear-down goes on
        // without failing the test.
        pumpUntil ([this] { return ! libraries->getLoopLibrary().isScanning(); }, 20000);
        delete SetupTaskManager::getInstance();
        WindowTest::TearDown();
    }

    // The name is the one the page gave its row, including the "<p>" that some names end with.
    static PropertyComp* row (PropertySetSettingsPanel& page, const juce::String& name)
    {
        return page.getPropertySet().findComponent (name);
    }

    // Counts what was shown since the last clearShownItems, so a test clears first when it wants
    // only the newest. The text must equal the item's text or its title as a whole, and an item
    // where both match counts once.
    int countShown (const juce::String& kind, const juce::String& text)
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.kind == kind && (item.text == text || item.title == text))
                ++n;

        return n;
    }

    SelectableClass::Registrations registrations;
    // Keeps the shared LibraryManager alive from before SetUp until after TearDown, so the test,
    // the pages and the final wait for the scan work on the same instance.
    juce::SharedResourcePointer<LibraryManager> libraries;
    juce::File loopFolder;
};

//==============================================================================
// The row shows the stored words capitalised; a new order gets the missing library names
// appended and is announced once; the same order again stores and announces nothing.
TEST_F (LoopAndMarketplacePagesTest, TheLibraryOrderAppendsMissingNamesAndAnnouncesOnlyAChange)
{
    LoopSettingsPanel page;
    auto* order = row (page, "Library Order");
    ASSERT_NE (order, nullptr);
    EXPECT_EQ (order->getValue().toString(), "Loop Preset Plugin");

    PageChangeCounter changes (libraries.get());

    // The cases depend on their order, since each starts from what the one before stored. "Plugin
    // Loop" becomes "plugin loop", the missing "preset" is appended, and that is a change from the
    // default: one message. Typed again it gives the same stored text, so none.
    struct Case { const char* typed; const char* stored; int messages; };
    const Case cases[] = {
        { "Plugin Loop",            "plugin loop preset",           1 },
        { "Plugin Loop",            "plugin loop preset",           0 },    // the same again
        { "Plugin Loop Preset",     "plugin loop preset",           0 },    // what is stored already
        { "Preset",                 "preset loop plugin",           1 },
        { "Foo Bar",                "foo bar loop preset plugin",   1 },    // unknown words are kept
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        changes.count = 0;
        order->setValue (juce::String (c.typed));
        // Without this the change message would still be queued and the count below would read 0
        // even for a changed order.
        deliverPendingMessages();

        EXPECT_EQ (GlobalFunctions::getUserSetting (LibraryManager::libraryOrderSetting).toString(), c.stored);
        EXPECT_EQ (changes.count, c.messages);
    }

    // The last case is still stored; the unknown words are capitalised like the library names.
    EXPECT_EQ (order->getValue().toString(), "Foo Bar Loop Preset Plugin");
}

// What the search page takes of a stored order: each library once, in the order's sequence,
// whatever else the setting holds.
TEST_F (LoopAndMarketplacePagesTest, TheSearchPageTakesEveryLibraryOnceFromAnyStoredOrder)
{
    // "plugin" stands in this list 50 times, which shows that repeats are dropped as well as
    // unknown words.
    juce::StringArray hundred;

    for (int i = 0; i < 100; ++i)
        hundred.add (i % 2 == 0 ? "plugin" : "words");

    struct Case { const char* what; juce::StringArray stored; juce::StringArray shown; };
    const Case cases[] = {
        { "the default",        { "loop", "preset", "plugin" },     { "loop", "preset", "plugin" } },
        { "unknown words only", { "foo", "bar", "baz" },            { "loop", "preset", "plugin" } },
        { "unknown first",      { "foo", "plugin", "bar" },         { "plugin", "loop", "preset" } },
        { "100 words",          hundred,                            { "plugin", "loop", "preset" } },
        { "empty",              {},                                 { "loop", "preset", "plugin" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Traced for "foo plugin bar": foo is dropped, plugin is taken, bar is dropped, then the
        // libraries not yet named follow in default order, giving plugin, loop, preset. Unlike the
        // setting, the result holds no unknown words.
        EXPECT_EQ (LibraryManager::getLibrariesInOrder (c.stored), c.shown);
    }
}

// The fifth file type, never stored, starts off; choosing it turns it on and the next menu
// ticks it. No scan starts.
TEST_F (LoopAndMarketplacePagesTest, AFileTypeChosenInTheMenuSwitchesAndShowsTickedNextTime)
{
    LoopSettingsPanel page;
    // Gives one digit per menu item, in menu order, so the digit's place is also the item's result
    // number: the last digit of "11110" is item 5.
    auto ticks = [] (const juce::PopupMenu& menu)
    {
        juce::String t;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            t << (it.getItem().isTicked ? "1" : "0");

        return t;
    };

    EXPECT_EQ (ticks (LoopSettingsPanel::createFileTypeMenu()), "11110");

    // The result the menu will return when the row opens it, that is, its fifth item.
    services.addAnswer (5);
    row (page, "File Types to Add<p>")->setValue (true);
    deliverPendingMessages();

    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::mp3OggEtcLoops).toString(), "1");
    EXPECT_EQ (ticks (LoopSettingsPanel::createFileTypeMenu()), "11111");
    EXPECT_FALSE (libraries->getLoopLibrary().isScanning());

    // Each item switches its own setting; a dismissed menu switches none.
    LoopSettingsPanel::applyFileTypeMenuResult (3);
    LoopSettingsPanel::applyFileTypeMenuResult (0);
    // Item 3 went from on to off and result 0 changed nothing, so "11111" becomes "11011".
    EXPECT_EQ (ticks (LoopSettingsPanel::createFileTypeMenu()), "11011");
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::rexLoops).toString(), "0");
}

// "Clear database and rescan all loops" asks first: Cancel starts nothing and leaves the set-up
// task open; the other item (and OK) starts a scan and completes the task.
TEST_F (LoopAndMarketplacePagesTest, TheScanMenuAsksBeforeClearingAndCompletesTheSetupTask)
{
    LoopSettingsPanel page;
    auto& tasks = *SetupTaskManager::getInstance();
    auto* scanRow = row (page, "Scan for Loops<p>");
    ASSERT_NE (scanRow, nullptr);
    EXPECT_TRUE (tasks.getTaskComponents (SetupTaskManager::loopScanTask).contains (scanRow)) << "the guide points at the button";

    // Compared as a whole by countShown, so a change of wording in the page has to be made here
    // too.
    const juce::String started ("Loop scan started (see task list for progress)");

    // Two answers for two questions, in the order asked: the row's menu takes the first, the
    // confirmation it leads to takes the second.
    services.addAnswer (LoopSettingsPanel::clearAndRescanAll);
    services.addAnswer (0);     // Cancel
    scanRow->setValue (true);
    deliverPendingMessages();

    EXPECT_EQ (countShown ("okCancel", "Rescan loops"), 1);
    EXPECT_EQ (countShown ("bubble", started), 0);
    EXPECT_FALSE (libraries->getLoopLibrary().isScanning());
    EXPECT_FALSE (tasks.isTaskCompleted (SetupTaskManager::loopScanTask));

    // A dismissed menu asks nothing.
    services.clearShownItems();
    // Called directly, so no menu opens and the list of shown items stays empty unless the result
    // itself causes something.
    page.applyScanMenuResult (0);
    EXPECT_TRUE (services.getShownItems().empty());

    // One answer is enough, because this item starts the scan without a confirmation.
    services.addAnswer (LoopSettingsPanel::scanNewAndChanged);
    scanRow->setValue (true);
    deliverPendingMessages();

    EXPECT_EQ (countShown ("okCancel", "Rescan loops"), 0) << "only clearing asks";
    EXPECT_EQ (countShown ("bubble", started), 1);
    EXPECT_TRUE (tasks.isTaskCompleted (SetupTaskManager::loopScanTask));

    // The first scan has to be over before the next is started, so that the two do not overlap.
    ASSERT_TRUE (pumpUntil ([this] { return ! libraries->getLoopLibrary().isScanning(); }, 20000));
    services.clearShownItems();
    services.addAnswer (1);     // OK
    // The menu is bypassed, so the single queued answer goes to the confirmation. The bubble is
    // counted right after the call, without delivering messages: it must be shown before the call
    // returns.
    page.applyScanMenuResult (LoopSettingsPanel::clearAndRescanAll);
    EXPECT_EQ (countShown ("bubble", started), 1);

    page.setBounds (0, 0, 800, 600);
}

// Only the chooser changes the user loop folder: a typed name is not taken, a cancelled chooser
// keeps the folder.
TEST_F (LoopAndMarketplacePagesTest, TheUserLoopFolderChangesOnlyThroughTheChooser)
{
    LoopSettingsPanel page;
    auto* folderRow = row (page, "User Loops Path");
    const auto before = folderRow->getValue().toString();
    const auto chosen = appDataFolder.getChildFile ("Mine");
    ASSERT_TRUE (chosen.createDirectory());

    // A plain path is what typing into the row would send; the row goes on showing the old folder.
    folderRow->setValue (chosen.getFullPathName());
    deliverPendingMessages();
    EXPECT_EQ (folderRow->getValue().toString(), before);

    folderRow->setValue ("$browse");        // no answer queued: cancelled
    EXPECT_EQ (folderRow->getValue().toString(), before);

    services.clearShownItems();
    services.addFileAnswer (chosen);
    // The command word works in capitals too, as "$browse" did above. The folder is expected to be
    // stored by the time setValue returns, since no messages are delivered before the checks.
    folderRow->setValue ("$BROWSE");
    EXPECT_EQ (countShown ("folder", "Select the directory to use..."), 1);
    EXPECT_EQ (folderRow->getValue().toString(), chosen.getFullPathName());
    EXPECT_EQ (LoopLibrary::getUserLoopPaths (false), chosen);

    // The other rows: the new-loop mode, the preview mode and the sync switch.
    row (page, "Add Loops")->setValue ("Add path");
    EXPECT_EQ (LoopLibrary::getNewLoopMode(), 1);
    // An unknown choice is not ignored: it replaces the mode 1 set just before with -1, and the
    // row then shows no text.
    row (page, "Add Loops")->setValue ("no such choice");
    EXPECT_EQ (LoopLibrary::getNewLoopMode(), -1);
    EXPECT_EQ (row (page, "Add Loops")->getValue().toString(), "");

    EXPECT_EQ (row (page, "Loop Previewing")->getValue().toString(), "Match tempo and pitch");
    row (page, "Loop Previewing")->setValue ("Match pitch");
    // The mode is a number behind the row's text; "Match pitch" reads back as 2.
    EXPECT_EQ (LoopSettingsPanel::getLoopPreviewMode(), 2);

    EXPECT_TRUE ((bool) row (page, "Sync Loop Previews to Edit")->getValue());
    row (page, "Sync Loop Previews to Edit")->setValue (false);
    EXPECT_FALSE (LoopSettingsPanel::isLoopPreviewSynced());
}

//==============================================================================
// What a folder row of the marketplace page stores for what it is sent.
TEST_F (LoopAndMarketplacePagesTest, DownloadFolderRowsStoreAWritableFolderOrTheDefault)
{
    using Kind = MarketplaceSettingsPanel::Kind;
    MarketplaceSettingsPanel page;

    const auto folder = appDataFolder.getChildFile ("Downloads");
    const auto locked = appDataFolder.getChildFile ("Locked");
    const auto file = folder.getChildFile ("plugin.so");
    ASSERT_TRUE (locked.createDirectory());
    // Creating the file also creates its parent folder Downloads, which is why that folder has no
    // createDirectory of its own.
    ASSERT_TRUE (file.create().wasOk());
    const auto defaultFolder = MarketplaceSettingsPanel::getDefaultDownloadFolder (Kind::vst);
    // The value stored before each case. A case that expects this folder therefore says that
    // nothing was changed, as when browsing is cancelled.
    const auto earlier = appDataFolder.getChildFile ("Earlier");
    ASSERT_TRUE (earlier.createDirectory());

    // Made after the folder exists and kept to the end of the test, so that it covers the whole
    // loop.
    ScopedUnwritableFolder unwritable (locked);

    // The answers go to the menu that "$browse" opens: 1 browses, 2 resets to the default, 0
    // dismisses it. An empty chosen file means the chooser gets no answer and counts as cancelled.
    // For a path that is a file or does not exist, the folder above it is stored: Downloads/New
    // gives Downloads.
    struct Case { const char* what; juce::String sent; std::vector<int> answers; juce::File chosen; juce::File stored; bool warns; };
    const Case cases[] = {
        { "a folder",                   folder.getFullPathName(),               {},     {},     folder,         false },
        { "a file in a folder",         file.getFullPathName(),                 {},     {},     folder,         false },
        { "a missing folder",           folder.getChildFile ("New").getFullPathName(), {}, {},  folder,         false },
        { "a relative text",            "..",                                   {},     {},     earlier,        false },
        { "a folder without access",    locked.getFullPathName(),               {},     {},     defaultFolder,  true },
        { "browse, chosen",             "$browse",                              { 1 },  folder, folder,         false },
        { "browse, cancelled",          "$browse",                              { 1 },  {},     earlier,        false },
        { "browse, dismissed",          "$browse",                              { 0 },  {},     earlier,        false },
        { "reset to default",           "$Browse",                              { 2 },  {},     defaultFolder,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Only the case without access is skipped, and only where the folder could not be made
        // unwritable; the other cases still run.
        if (c.warns && ! unwritable.isUnwritable())
            continue;       // a file system that lets root write anywhere

        GlobalFunctions::setUserSetting (MarketplaceSettingsPanel::downloadPathSetting, earlier.getFullPathName());
        services.clearShownItems();

        for (auto a : c.answers)
            services.addAnswer (a);

        if (c.chosen != juce::File())
            services.addFileAnswer (c.chosen);

        // The cases whose description starts with "b", the three that browse, go through the VST3
        // row and the rest through the VST row, so both rows are exercised by one table.
        page.setProperty (c.what[0] == 'b' ? "VST3 Download Path" : "VST Download Path", c.sent);
        deliverPendingMessages();

        EXPECT_EQ (MarketplaceSettingsPanel::getDownloadFolder (Kind::vst), c.stored);
        EXPECT_EQ (countShown ("warning", "Unable to Write to Folder"), c.warns ? 1 : 0);

        // One setting behind both rows.
        EXPECT_EQ (page.getProperty ("VST Download Path").toString(), c.stored.getFullPathName());
        EXPECT_EQ (page.getProperty ("VST3 Download Path").toString(), c.stored.getFullPathName());
    }

    EXPECT_EQ (defaultFolder, GlobalFunctions::getAppDataFolder().getChildFile ("Marketplace Downloads"));
    // Asking for an unknown row gives a void value rather than an empty text.
    EXPECT_TRUE (page.getProperty ("no such row").isVoid());
}

// The scan-path button adds the download folder to both formats' scan paths, once.
TEST_F (LoopAndMarketplacePagesTest, TheDownloadFolderIsAddedToTheScanPathsOnce)
{
    MarketplaceSettingsPanel page;
    const auto folder = appDataFolder.getChildFile ("Downloads");
    ASSERT_TRUE (folder.createDirectory());
    GlobalFunctions::setUserSetting (MarketplaceSettingsPanel::downloadPathSetting, folder.getFullPathName());

    const auto vst3 = MarketplaceSettingsPanel::getScanPathSetting ("VST3"), lv2 = MarketplaceSettingsPanel::getScanPathSetting ("LV2");
    GlobalFunctions::setSettingValue (vst3, "/opt/vst3");
    // The two lists start differently on purpose: the LV2 one already holds the folder, the VST3
    // one does not.
    GlobalFunctions::setSettingValue (lv2, "/opt/lv2;" + folder.getFullPathName());

    // The first pass appends the folder to the VST3 list after a semicolon and leaves the LV2 list
    // alone; the second pass must change neither.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        page.setProperty ("Ensure Marketplace Downloads are Added to Plugin Scan Paths", true);
        EXPECT_EQ (GlobalFunctions::getSettingValue (vst3).toString(), "/opt/vst3;" + folder.getFullPathName());
        EXPECT_EQ (GlobalFunctions::getSettingValue (lv2).toString(), "/opt/lv2;" + folder.getFullPathName());
    }

    // A folder that is not there is not added.
    GlobalFunctions::setUserSetting (MarketplaceSettingsPanel::downloadPathSetting, folder.getChildFile ("gone").getFullPathName());
    page.setProperty ("Ensure Marketplace Downloads are Added to Plugin Scan Paths", true);
    // Still the list from the loop above, without the "gone" folder.
    EXPECT_EQ (GlobalFunctions::getSettingValue (vst3).toString(), "/opt/vst3;" + folder.getFullPathName());
}

// Besides the help texts this pins the number of rows, 8 on the loop page and 4 on the marketplace
// page, so adding or removing a row means changing the count here. The layout check needs
// setBounds first, since the boxes get their positions only when the page is laid out.
TEST_F (LoopAndMarketplacePagesTest, ThePagesHaveTheirHelpTexts)
{
    LoopSettingsPanel loops;
    MarketplaceSettingsPanel marketplace;

    EXPECT_EQ (loops.getHelpText(), "Loop Database:\r\n\r\nHere you can add any folders where you have audio loop files and then click "
                                    "'Scan for Loops' to make them available from the loop-browser.");
    EXPECT_EQ (marketplace.getHelpText(), "Marketplace:\r\n\r\nHere you can set Marketplace preferences and login information.");
    EXPECT_EQ (loops.getPropertySet().getNumComponents(), 8);

    // The folder list stands right of its label, as the other labelled rows do.
    loops.setBounds (0, 0, 800, 600);
    // The cast gives null if the row is missing or of another type, and the check below stops the
    // test before it is used.
    auto* folders = dynamic_cast<PathBoxPropertyComp*> (row (loops, "Loop Directories"));
    ASSERT_NE (folders, nullptr);
    EXPECT_GT (folders->getPathBox().getX(), 100);
    // Both boxes must start at the same x, so the folder list lines up with the path box of
    // another labelled row, whatever the label width is.
    EXPECT_EQ (folders->getPathBox().getX(), dynamic_cast<FilePropertyComp*> (row (loops, "User Loops Path"))->getPathBox().getX());
    EXPECT_EQ (marketplace.getPropertySet().getNumComponents(), 4);
}

} // namespace fervaline_test
