#include "../EditWindowTestFixture.h"
#include "../../support/ComponentTestHelpers.h"
#include "ui/ColourVariables.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/edit/FilePreviewSet.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/sidebar/AudioFileList.h"
#include "ui/edit/sidebar/BookmarkManager.h"
#include "ui/edit/sidebar/BrowserPanel.h"
#include "ui/edit/sidebar/ClipboardPanel.h"
#include "ui/edit/sidebar/MarkerPanel.h"
#include "ui/edit/sidebar/NotificationPanel.h"
#include "ui/edit/sidebar/SearchPanel.h"
#include "ui/edit/sidebar/Thumbnail.h"
#include "ui/edit/sidebar/TracksPanel.h"

#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    /** An edit window over an empty Edit, and a scratch folder of files to browse. */
    class FilesPageTest  : public fervaline_test::EditWindowTest
    {
    protected:
        void SetUp() override
        {
            EditWindowTest::SetUp();
            folder = appDataFolder.getChildFile ("browse");
            folder.createDirectory();
        }

        void TearDown() override
        {
            BookmarkManager::deleteInstance();
            EditWindowTest::TearDown();
        }

        juce::File writeWav (const juce::String& name, int numSamples = 4410)
        {
            auto f = folder.getChildFile (name);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100, 1, 16, {}, 0));
            juce::AudioBuffer<float> tone (1, numSamples);

            for (int i = 0; i < numSamples; ++i)
                tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));

            EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, numSamples));
            return f;
        }

        juce::File writeText (const juce::String& name)
        {
            auto f = folder.getChildFile (name);
            f.replaceWithText ("x");
            return f;
        }

        BrowserPanel& browser()
        {
            auto* page = window->getSidePanels()[0]->findPanel<BrowserPanel>();
            EXPECT_NE (page, nullptr);
            return *page;
        }

        /** Shows a folder and waits until its read has filled the list. */
        static void showFolder (BrowserPanel& page, const juce::String& path)
        {
            page.changeFolder (path);
            waitForList (page);
        }

        static void waitForList (BrowserPanel& page)
        {
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! page.isReadingFolder(); }));
        }

        static juce::StringArray names (const juce::Array<juce::File>& files)
        {
            juce::StringArray s;

            for (auto& f : files)
                s.add (f.getFileName());

            return s;
        }

        juce::File folder;
    };

    juce::String pageNames (const StripWindow::SidePanel& panel)
    {
        juce::StringArray names;

        for (auto* p : panel.getPanels())
            names.add (p->getName());

        return names.joinIntoString (",");
    }
}

//==============================================================================
// Every slot holds the six pages in their fixed order and shows the Files page while no page is
// stored for it.
TEST_F (FilesPageTest, EverySlotHoldsTheSixPagesAndShowsFilesFirst)
{
    open ("<EDIT><VIEWSTATE sidePanelsCount='2' sidePanelsShown='1'/></EDIT>");
    ASSERT_EQ (window->getSidePanels().size(), 2);

    for (auto* panel : window->getSidePanels())
    {
        EXPECT_EQ (pageNames (*panel), "Files,Tracks,Search,Notifications,Markers,Clipboard");
        EXPECT_EQ (dynamic_cast<BrowserPanel*> (panel->getCurrentPanel()), panel->findPanel<BrowserPanel>());
        EXPECT_TRUE (panel->findPanel<BrowserPanel>()->isVisible());
    }
}

// Each opener shows its page in its slot and opens hidden side panels; a kind of page the slot
// does not hold gives null and leaves the stored page alone (the side panels still open).
TEST_F (FilesPageTest, OpenersShowTheirPageAndOpenTheSidePanels)
{
    struct Case { const char* name; std::function<Panel*(StripWindow&)> open; const char* stored; };
    const Case cases[] = {
        { "browser",        [] (StripWindow& w) -> Panel* { return w.showBrowserPanel (true, 0); },   "Files" },
        { "tracks",         [] (StripWindow& w) -> Panel* { return w.showTracksPanel(); },            "Tracks" },
        { "search",         [] (StripWindow& w) -> Panel* { return w.showSearchPanel(); },            "Search" },
        { "notifications",  [] (StripWindow& w) -> Panel* { return w.showNotificationPanel(); },      "Notifications" },
        { "markers",        [] (StripWindow& w) -> Panel* { return w.showMarkerPanel(); },            "Markers" },
        { "clipboard",      [] (StripWindow& w) -> Panel* { return w.showClipboardPanel(); },         "Clipboard" },
        { "presets",        [] (StripWindow& w) -> Panel* { return w.showPresetsPanel(); },           nullptr },
        { "marketplace",    [] (StripWindow& w) -> Panel* { return w.showMarketplaceBrowserPanel(); }, nullptr },
    };

    auto& w = open ("<EDIT/>");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view().currentSidePanel = "Markers";
        view().sidePanelsShown = false;
        w.getSidePanels()[0]->setSlotIndex (0);

        auto* page = c.open (w);

        EXPECT_TRUE (view().sidePanelsShown.get());
        EXPECT_EQ (page != nullptr, c.stored != nullptr);
        EXPECT_EQ (view().getSidePanelPageName (0), juce::String (c.stored != nullptr ? c.stored : "Markers"));

        if (page != nullptr)
        {
            EXPECT_EQ (page->getName(), juce::String (c.stored));
            EXPECT_TRUE (page->isVisible());
        }
    }

    // Not showing: the page is found but nothing changes.
    view().sidePanelsShown = false;
    EXPECT_NE (w.showBrowserPanel (false, 0), nullptr);
    EXPECT_FALSE (view().sidePanelsShown.get());
    EXPECT_EQ (view().getSidePanelPageName (0), "Markers");
}

//==============================================================================
// A folder lists its sub-folders first, then its supported files by name ignoring case; other
// files are left out. The folder is remembered as "browserDirectory".
TEST_F (FilesPageTest, AFolderListsSubFoldersFirstThenItsSupportedFiles)
{
    writeWav ("b.WAV");
    writeWav ("A.wav");
    writeText ("c.txt");
    writeText ("d.mid");
    folder.getChildFile ("x").createDirectory();
    folder.getChildFile ("Y").createDirectory();

    open ("<EDIT/>");
    showFolder (browser(), folder.getFullPathName());

    EXPECT_EQ (names (browser().getFileList().getFiles()).joinIntoString (","), "x,Y,A.wav,b.WAV,d.mid");
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::browserDirectory).toString(), folder.getFullPathName());
    EXPECT_EQ (browser().getCurrentFolder(), folder);
}

// The same folder again reads nothing (a file added since stays unseen); Refresh reads it again.
TEST_F (FilesPageTest, TheSameFolderIsReadOnceAndRefreshReadsItAgain)
{
    writeWav ("a.wav");
    open ("<EDIT/>");
    auto& page = browser();
    showFolder (page, folder.getFullPathName());
    page.getFileList().getListBox().selectRow (0);

    writeWav ("b.wav");
    page.changeFolder (folder.getFullPathName());
    EXPECT_FALSE (page.isReadingFolder());
    EXPECT_EQ (page.getFileList().getFiles().size(), 1);
    EXPECT_EQ (page.getFileList().getListBox().getSelectedRow(), 0) << "nothing reloaded";

    page.handleBrowseMenuResult (3);
    waitForList (page);
    EXPECT_EQ (names (page.getFileList().getFiles()).joinIntoString (","), "a.wav,b.wav");
    EXPECT_EQ (page.getFileList().getListBox().getSelectedRow(), -1);
}

// A missing folder shows the drives behind the documents folder; when it was bookmarked the
// user is asked whether to delete the bookmark.
TEST_F (FilesPageTest, AMissingBookmarkedFolderAsksToDeleteTheBookmark)
{
    open ("<EDIT/>");
    const auto gone = folder.getChildFile ("gone");
    auto& bookmarks = *BookmarkManager::getInstance();

    struct Case { bool bookmarked; int answer; bool asked; bool kept; };
    const Case cases[] = {
        { true,  1, true,  false },
        { true,  0, true,  true },
        { false, 1, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bookmarked ? "bookmarked" : "plain") + " answer " + juce::String (c.answer));
        services.clearShownItems();

        while (bookmarks.getNumBookmarks() > 0)
            bookmarks.removeBookmark (bookmarks.getBookmark (0));

        if (c.bookmarked)
        {
            bookmarks.addBookmark (gone);
            services.addAnswer (c.answer);
        }
        browser().changeFolder (folder.getFullPathName());
        browser().changeFolder (gone.getFullPathName());

        int asked = 0;

        for (auto& item : services.getShownItems())
            asked += item.kind == "okCancel" && item.title == "Folder not found" ? 1 : 0;

        // The first folder's read, dropped, never replaces the drives.
        fervaline_test::pumpFor (50);

        EXPECT_EQ (asked, c.asked ? 1 : 0);
        EXPECT_EQ (bookmarks.isBookmarked (gone), c.kept);
        EXPECT_EQ (browser().getTitle(), "Drives");

        const auto files = browser().getFileList().getFiles();
        ASSERT_GE (files.size(), 2);
        EXPECT_EQ (files[0], UserFolders::get (UserFolders::Kind::documents));
        EXPECT_TRUE (files.contains (juce::File ("/")));
    }
}

// Up goes to the parent folder and does nothing at the root (its own parent).
TEST_F (FilesPageTest, UpGoesToTheParentAndStopsAtTheRoot)
{
    open ("<EDIT/>");
    auto& page = browser();
    const auto inner = folder.getChildFile ("inner");
    inner.createDirectory();

    struct Case { juce::File from, to; };
    const Case cases[] = {
        { inner, folder },
        { juce::File ("/"), juce::File ("/") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.from.getFullPathName());
        page.changeFolder (c.from.getFullPathName());
        page.goUp();
        EXPECT_EQ (page.getCurrentFolder(), c.to);
    }

    // The button goes up as the call does.
    page.changeFolder (inner.getFullPathName());
    page.getUpButton().triggerClick();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return page.getCurrentFolder() == folder; }));
    {
    }
}

// What "browserDirectory" opens at the next start: a folder itself; anything that is no folder
// now (a file, a deleted folder, the project marker, an empty text resolved to the working
// folder is one) opens the documents folder.
TEST_F (FilesPageTest, TheStoredFolderOpensAtTheNextStartUnlessItIsNoFolder)
{
    const auto documents = UserFolders::get (UserFolders::Kind::documents);
    const auto file = writeText ("plain.txt");

    struct Case { juce::String stored; juce::File opened; };
    const Case cases[] = {
        { folder.getFullPathName(),                         folder },
        { file.getFullPathName(),                           documents },
        { folder.getChildFile ("deleted").getFullPathName(), documents },
        { BrowserPanel::projectMarker,                      documents },
        { "",                                               juce::File::getCurrentWorkingDirectory() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        GlobalFunctions::setSettingValue (SettingKeys::browserDirectory, c.stored);
        open ("<EDIT/>");
        EXPECT_EQ (browser().getCurrentFolder(), c.opened);
    }
}

// The page is built at once whatever its folder holds (200,000 empty files; a small folder is
// the control) and its list fills when the read on a thread of its own ends. Before, the build
// read the folder: a stored big folder froze every start for seconds.
TEST_F (FilesPageTest, APageOverABigFolderIsBuiltAtOnceAndItsListFillsWhenTheReadEnds)
{
    writeWav ("a.wav");
    writeText ("b.mid");
    const auto big = appDataFolder.getChildFile ("big");
    big.createDirectory();

    for (int i = 0; i < 200000; ++i)
    {
        const auto fd = ::open ((big.getFullPathName() + "/t" + juce::String (i) + ".wav").toRawUTF8(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);
    }

    open ("<EDIT/>");

    struct Case { juce::File folder; int numFiles; const char* first; };
    const Case cases[] = {
        { folder, 2,      "a.wav" },
        { big,    200000, "t0.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFileName());
        GlobalFunctions::setSettingValue (SettingKeys::browserDirectory, c.folder.getFullPathName());

        const auto start = fervaline_test::getThreadCpuMilliseconds();
        auto page = std::make_unique<BrowserPanel> (*edit, window->getFilePreviewSet());
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 100.0);
        EXPECT_EQ (page->getCurrentFolder(), c.folder);

        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! page->isReadingFolder(); }, 120000));
        ASSERT_EQ (page->getFileList().getFiles().size(), c.numFiles);
        EXPECT_EQ (page->getFileList().getFiles()[0].getFileName(), c.first);
    }
}

// A folder that went before its list arrived gives way to the documents folder with an error
// line, as a stored one that is no folder does; the control, left in place, is listed.
TEST_F (FilesPageTest, AFolderThatWentBeforeItsListArrivedGivesWayToTheDocumentsFolder)
{
    open ("<EDIT/>");
    auto& page = browser();
    const auto documents = UserFolders::get (UserFolders::Kind::documents);
    const auto doomed = folder.getChildFile ("doomed");

    for (bool removed : { false, true })
    {
        SCOPED_TRACE (removed ? "removed" : "kept");
        showFolder (page, folder.getFullPathName());
        doomed.createDirectory();
        doomed.getChildFile ("a.wav").create();
        fervaline_test::LogCapture log;

        page.changeFolder (doomed.getFullPathName());

        if (removed)
            doomed.deleteRecursively();

        waitForList (page);
        const auto shown = removed ? documents : doomed;
        EXPECT_EQ (page.getCurrentFolder(), shown);
        EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::browserDirectory).toString(), shown.getFullPathName());
        EXPECT_EQ (log.hasError(), removed);

        if (! removed)
            EXPECT_EQ (names (page.getFileList().getFiles()).joinIntoString (","), "a.wav");
    }

    bool readable = true;
    EXPECT_TRUE (BrowserPanel::findFolderContents (doomed, nullptr, &readable).isEmpty());
    EXPECT_FALSE (readable);
    BrowserPanel::findFolderContents (folder, nullptr, &readable);
    EXPECT_TRUE (readable);
}

//==============================================================================
TEST_F (FilesPageTest, OnlyAudioMidiAndEditFilesAreDragged)
{
    const juce::Array<juce::File> files {
        writeWav ("tone.wav"),
        writeText ("empty.wav"),
        writeText ("song.mid"),
        writeText ("other.fvlnedit"),
        writeText ("notes.txt"),
        folder.getChildFile ("sub"),
        writeText ("old.fervalineedit"),
        folder.getChildFile ("missing.wav"),
    };
    folder.getChildFile ("sub").createDirectory();

    juce::SparseSet<int> all;
    all.addRange ({ 0, files.size() + 2 });     // rows past the end are skipped
    EXPECT_EQ (names (AudioFileList::filterDraggableFiles (files, all)).joinIntoString (","),
               "tone.wav,song.mid,other.fvlnedit,old.fervalineedit");

    juce::SparseSet<int> some;
    some.addRange ({ 4, 7 });
    EXPECT_EQ (names (AudioFileList::filterDraggableFiles (files, some)).joinIntoString (","), "old.fervalineedit");
}

// The selection of the Files pages is what the edit window gathers and what a drag carries; a
// slot on another page adds nothing.
TEST_F (FilesPageTest, TheEditWindowGathersTheSelectedFilesOfEachSlotsPage)
{
    writeWav ("a.wav");
    writeWav ("b.wav");
    writeText ("c.txt.wav");
    open ("<EDIT><VIEWSTATE sidePanelsCount='2' sidePanelsShown='1'/></EDIT>");

    for (auto* panel : window->getSidePanels())
        showFolder (*panel->findPanel<BrowserPanel>(), folder.getFullPathName());

    auto& first = window->getSidePanels()[0]->findPanel<BrowserPanel>()->getFileList();
    auto& second = window->getSidePanels()[1]->findPanel<BrowserPanel>()->getFileList();
    first.getListBox().selectRangeOfRows (0, 2);
    second.getListBox().selectRow (1);

    EXPECT_EQ (names (window->getSelectedFilesInPanels()).joinIntoString (","), "a.wav,b.wav,b.wav");

    auto drag = FileDragList::getFromVar (first.getDragSourceDescription (first.getListBox().getSelectedRows()));
    ASSERT_NE (drag, nullptr);
    EXPECT_EQ (names (drag->files).joinIntoString (","), "a.wav,b.wav");
    EXPECT_EQ (drag->tag, 0);

    view().currentSidePanel = "Files,Clipboard";
    window->getSidePanels()[1]->setSlotIndex (1);
    EXPECT_EQ (names (window->getSelectedFilesInPanels()).joinIntoString (","), "a.wav,b.wav");
}

//==============================================================================
TEST_F (FilesPageTest, LongPathsLoseLeadingFoldersUntilTheyFit)
{
    const juce::Font font (14.0f);
    const auto widthOf = [&] (const char* s) { return font.getStringWidthFloat (s); };

    struct Case { const char* path; float width; const char* shortened; };
    const Case cases[] = {
        { "/home/me/Music",         1000.0f,                "/home/me/Music" },
        { "/home/me/Music",         widthOf ("...me/Music"), "...me/Music" },
        { "/home/me/Music",         widthOf ("...Music"),   "...Music" },
        { "/home/me/Music",         1.0f,                   "Music" },          // nothing left to drop: the dots go too
        { "C:\\Users\\me\\Music",   widthOf ("...me\\Music"), "...me\\Music" },
        { "Music",                  1.0f,                   "Music" },
    };

    for (auto& c : cases)
        EXPECT_EQ (BrowserPanel::shortenPathToFit (c.path, font, c.width), juce::String (c.shortened)) << c.path;
}

// The stored text puts "|" before every path; empty pieces (a text of "|" alone) give nothing, a
// folder given twice is listed twice and deleting it removes the first.
TEST_F (FilesPageTest, BookmarksRoundTripThroughTheirSetting)
{
    struct Case { const char* text; int count; };
    const Case cases[] = {
        { "",                   0 },
        { "|",                  0 },
        { "||/a||",             1 },
        { "|/a|/b",             2 },
        { "|/a|relative|/A",    2 },
    };

    for (auto& c : cases)
        EXPECT_EQ (BookmarkManager::fromSettingText (c.text).size(), c.count) << c.text;

    GlobalFunctions::setUserSetting (SettingKeys::folderBookmarks, "|/srv/Loops|/srv/Samples|/srv/Loops");
    auto& bookmarks = *BookmarkManager::getInstance();
    ASSERT_EQ (bookmarks.getNumBookmarks(), 3);
    EXPECT_EQ (bookmarks.getBookmark (3), juce::File());

    bookmarks.removeBookmark (juce::File ("/SRV/loops"));
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::folderBookmarks).toString(), "|/srv/Samples|/srv/Loops");

    bookmarks.addBookmark (juce::File ("/tmp"));
    BookmarkManager::deleteInstance();
    EXPECT_EQ (BookmarkManager::getInstance()->getNumBookmarks(), 3) << "read back from the setting";
}

// The browse menu offers to bookmark a folder that is not yet bookmarked, to delete the bookmark
// of one that is, and neither in the project view.
TEST_F (FilesPageTest, TheBrowseMenuOffersTheBookmarkItemThatFits)
{
    open ("<EDIT/>");
    auto& page = browser();
    page.changeFolder (folder.getFullPathName());

    const auto hasItem = [&] (int id)
    {
        juce::PopupMenu::MenuItemIterator it (page.createBrowseMenu());

        while (it.next())
            if (it.getItem().itemID == id)
                return true;

        return false;
    };

    EXPECT_TRUE (hasItem (99));
    EXPECT_FALSE (hasItem (100));
    EXPECT_TRUE (hasItem (3));
    EXPECT_TRUE (hasItem (500));

    page.handleBrowseMenuResult (99);
    EXPECT_TRUE (BookmarkManager::getInstance()->isBookmarked (folder));
    EXPECT_FALSE (hasItem (99));
    EXPECT_TRUE (hasItem (100));
    EXPECT_TRUE (hasItem (1000));

    const auto other = folder.getChildFile ("other");
    other.createDirectory();
    page.changeFolder (other.getFullPathName());
    page.handleBrowseMenuResult (1000);
    EXPECT_EQ (page.getCurrentFolder(), folder) << "the bookmark opens";

    page.changeFolder (BrowserPanel::projectMarker);
    EXPECT_FALSE (hasItem (99));
    EXPECT_FALSE (hasItem (100));
    EXPECT_EQ (page.getTitle(), "Project files");

    page.changeFolder (folder.getFullPathName());
    page.handleBrowseMenuResult (100);
    EXPECT_FALSE (BookmarkManager::getInstance()->isBookmarked (folder));
}

// A folder row opens the folder (the list sends its path, the page follows).
TEST_F (FilesPageTest, OpeningAFolderRowShowsThatFolder)
{
    const auto inner = folder.getChildFile ("inner");
    inner.createDirectory();
    open ("<EDIT/>");
    auto& page = browser();
    showFolder (page, folder.getFullPathName());

    page.getFileList().returnKeyPressed (0);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return page.getCurrentFolder() == inner; }));
}

//==============================================================================
// Paint facts: a selected row is filled with the highlight colour, an unselected one is not; the
// badge of a shift-drag shows its count.
TEST_F (FilesPageTest, ASelectedRowIsHighlightedAndTheBadgeShowsItsCount)
{
    writeWav ("a.wav");
    writeWav ("b.wav");
    open ("<EDIT/>");
    auto& list = browser().getFileList();
    showFolder (browser(), folder.getFullPathName());
    list.getListBox().selectRow (1);

    juce::Image image (juce::Image::RGB, 200, 36, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        list.paintListBoxItem (0, g, 200, 18, false);
        g.setOrigin (0, 18);
        list.paintListBoxItem (1, g, 200, 18, true);
    }

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    const auto highlightOnBlack = juce::Colours::black.overlaidWith (mediaListHighlight);
    EXPECT_TRUE (near (image.getPixelAt (190, 26), highlightOnBlack)) << image.getPixelAt (190, 26).toString();
    EXPECT_TRUE (near (image.getPixelAt (190, 8), juce::Colours::black)) << "an unselected row has no background";

    const auto countInk = [] (const juce::Image& badge)
    {
        int n = 0;

        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                n += badge.getPixelAt (x, y).getARGB() != glow.getARGB() ? 1 : 0;

        return n;
    };

    const auto two = SidePanelListBoxWithRowCountBadge::createBadge (2);
    const auto twelve = SidePanelListBoxWithRowCountBadge::createBadge (12);
    EXPECT_EQ (two.getWidth(), 20);
    EXPECT_EQ (two.getPixelAt (0, 0).getAlpha(), 0) << "round, on a clear image";
    EXPECT_GT (countInk (two), 5) << "the count is written";

    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_TRUE (sameImage (two, SidePanelListBoxWithRowCountBadge::createBadge (2))) << "control";
    EXPECT_FALSE (sameImage (two, twelve)) << "another count, another badge";
}

//==============================================================================
namespace
{
    /** A file list whose player really loads previews (headless: the transport runs without a
        device), over a one-second tone. */
    class FileListPreviewTest  : public FilesPageTest
    {
    protected:
        void SetUp() override
        {
            FilesPageTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
            tone = writeWav ("tone.wav", 44100);
        }

        void TearDown() override
        {
            window = nullptr;
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            FilesPageTest::TearDown();
        }

        juce::File tone;
    };

    /** Whether the pixel at an angle (clockwise from 12 o'clock) and distance from a centre is inked. */
    bool inkedAt (const juce::Image& image, juce::Point<float> centre, float angle, float distance)
    {
        const auto p = centre + juce::Point<float> (distance * std::sin (angle), -distance * std::cos (angle));
        return image.getPixelAt ((int) p.x, (int) p.y).getAlpha() > 128;
    }
}

// The ring's arc runs clockwise from 1.2 pi over 1.6 pi times the preview's progress.
TEST_F (FileListPreviewTest, TheRingShowsThePreviewsProgress)
{
    open ("<EDIT/>");
    waitForList (browser());
    auto& list = browser().getFileList();
    auto& player = list.getPlayer();
    player.loadFile (tone, false, nullptr, 0);
    ASSERT_NE (player.getPreviewEdit(), nullptr);
    player.stop();

    auto& ring = list.getTransportControl();
    ring.setBounds (0, 0, 100, 40);
    const juce::Point<float> centre (78.0f, 20.0f);     // the square (60, 0, 40, 40) less 1, 2 to the left
    const auto radius = 19.0f * 0.9f;                   // between the inner (0.8) and outer edge
    const auto pi = juce::MathConstants<float>::pi;

    struct Case { double progress; float angle; bool inked; };
    const Case cases[] = {
        { 0.25, 1.3f * pi,  true },
        { 0.25, 1.7f * pi,  false },     // past 1.2 pi + 0.4 pi
        { 0.25, 0.5f * pi,  false },
        { 0.9,  0.5f * pi,  true },      // control: a later progress reaches the right side
        { 0.0,  1.3f * pi,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.progress) + " at " + juce::String (c.angle / pi) + " pi");
        player.setPositionAsProportion (c.progress);
        ASSERT_NEAR (player.getProportion(), c.progress, 0.01);
        EXPECT_EQ (inkedAt (fervaline_test::paintToImage (ring), centre, c.angle, radius), c.inked);
    }

    EXPECT_FALSE (ring.hitTest (50, 20)) << "the left of the row selects it";
    EXPECT_TRUE (ring.hitTest (70, 20));
}

// The play head stands at the progress times the width; it shows only while the shown file
// plays (the transport does not run headless: the hidden case is the one seen here).
TEST_F (FileListPreviewTest, ThePlayHeadStandsAtTheProgressAndHidesWhileNothingPlays)
{
    struct Case { double progress; float centreX; };
    const Case cases[] = { { 0.0, 0.0f }, { 0.25, 50.0f }, { 1.0, 200.0f } };

    for (auto& c : cases)
    {
        const auto area = Thumbnail::getPlayHeadArea (c.progress, 200, 30);
        EXPECT_FLOAT_EQ (area.getCentreX(), c.centreX) << c.progress;
        EXPECT_FLOAT_EQ (area.getWidth(), 1.5f);
        EXPECT_FLOAT_EQ (area.getHeight(), 29.0f);
    }

    open ("<EDIT/>");
    waitForList (browser());     // its list, filled later, would reset the thumbnail
    auto& list = browser().getFileList();
    auto& thumbnail = list.getThumbnail();
    thumbnail.setBounds (0, 0, 200, 30);
    thumbnail.setFile (AudioFile (tone));
    list.getPlayer().loadFile (tone, false, nullptr, 0);
    list.getPlayer().stop();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_FALSE (thumbnail.getPlayHead().isVisible());
    EXPECT_EQ (thumbnail.getFile().getFile(), tone);

    thumbnail.setFile ({});
    EXPECT_EQ (thumbnail.getFile().getHash(), 0);
}

// Auto-play waits 100 ms after a selection (only the last selection plays); the end watch
// unloads a preview at its end unless it loops; the ring goes with the previewed row.
TEST_F (FileListPreviewTest, AutoPlayWaitsAndTheEndOfAPreviewUnloadsIt)
{
    writeWav ("second.wav", 44100);
    open ("<EDIT/>");
    auto& list = browser().getFileList();
    showFolder (browser(), folder.getFullPathName());
    ASSERT_EQ (list.getFiles().size(), 2);

    list.getListBox().selectRow (0);
    list.getListBox().selectRow (1);
    EXPECT_TRUE (list.isTimerRunning (AudioFileList::autoPlayTimer));
    EXPECT_EQ (list.getTimerInterval (AudioFileList::autoPlayTimer), 100);
    EXPECT_FALSE (list.hasPreview()) << "nothing loads before the wait";
    EXPECT_TRUE (list.getPlayButton().isEnabled());

    // The list is not on screen here: the wait's end plays nothing.
    list.timerCallback (AudioFileList::autoPlayTimer);
    EXPECT_FALSE (list.hasPreview());
    EXPECT_FALSE (list.isTimerRunning (AudioFileList::autoPlayTimer));

    auto& player = list.getPlayer();

    for (bool looping : { false, true })
    {
        SCOPED_TRACE (looping ? "looping" : "not looping");
        player.loadFile (list.getFiles()[1], looping, nullptr, 0);
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_TRUE (list.getStopButton().isVisible());
        EXPECT_FALSE (list.getPlayButton().isVisible());
        EXPECT_NE (list.getListBox().getComponentForRowNumber (1), nullptr) << "the ring is in the previewed row";
        EXPECT_EQ (list.getListBox().getComponentForRowNumber (0), nullptr);

        player.setPosition (0.9995);
        list.timerCallback (AudioFileList::endWatchTimer);
        EXPECT_EQ (list.hasPreview(), looping);
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_EQ (list.getPlayButton().isVisible(), ! looping);
    }

    // A new folder stops the preview.
    browser().changeFolder (folder.getParentDirectory().getFullPathName());
    EXPECT_FALSE (list.hasPreview());
}
