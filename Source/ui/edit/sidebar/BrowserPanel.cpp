/*
 * Shows one of three lists in the file list: a folder's contents, the project's files or the
 * drives. Every navigation, from the up button, the browse menu, a folder opened in the list or a
 * refresh, ends in changeFolder, which picks the list by the folder text. A folder is read on a
 * background thread, and pendingRead identifies the one read whose result is still wanted; the
 * other two lists are built at once. Project changes start a short timer that refreshes the view.
 * Apart from the folder read, the work belongs on the message thread.
 */
#include "BrowserPanel.h"
#include "AudioFileList.h"
#include "BookmarkManager.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeelMethods.h"
#include "misc/FolderEntryReader.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Root i gets the id 500 + i and bookmark i gets 1000 + i, so the third bookmark is 1002. The
    // result handler must test the bookmark range before the root range, as 1002 is also above
    // 500. No item may use 0, which JUCE reports for a dismissed menu.
    enum BrowseMenuIds
    {
        projectFilesItem = 1,
        projectFolderItem = 2,
        refreshItem = 3,
        addBookmarkItem = 99,
        removeBookmarkItem = 100,
        firstRootItem = 500,
        firstBookmarkItem = 1000
    };

    constexpr int margin = 6;
    constexpr int headerHeight = 22;

    bool isEditFile (const juce::File& f)
    {
        return f.hasFileExtension (".fervalineedit") || f.hasFileExtension (".fvlnedit");
    }

    // Walks to the menu's last item and adds a line only after a real one, so an empty section,
    // such as no bookmarks, leaves no doubled or leading separator.
    void addSeparatorUnlessLast (juce::PopupMenu& m)
    {
        juce::PopupMenu::MenuItemIterator it (m);
        const juce::PopupMenu::Item* last = nullptr;

        while (it.next())
            last = &it.getItem();

        if (last != nullptr && ! last->isSeparator)
            m.addSeparator();
    }

    // The two arrays run in parallel: the name at an index belongs to the path at the same index.
    // An empty name marks a gap between groups.
    struct DefaultRoots
    {
        DefaultRoots()      { juce::FileBrowserComponent::getDefaultRoots (names, paths); }
        juce::StringArray names, paths;
    };

    // Gives null when the current look-and-feel does not implement these methods; the callers then
    // leave out the background and draw the rest.
    FervalineLookAndFeelMethods* getMethods (juce::Component& c)
    {
        return dynamic_cast<FervalineLookAndFeelMethods*> (&c.getLookAndFeel());
    }
}

//==============================================================================
BrowserPanel::BrowseButton::BrowseButton (bool isUpButton)
    : juce::Button ({})
{
    if (isUpButton)
    {
        setTooltip (TRANS ("Go up to the parent folder"));
        // The arrow head spans 10 units with its tip at (5, 0), and the stem is 4 wide from x = 3
        // to 7, so it is centred. Only the proportions matter, because painting scales the path to
        // the button.
        symbol.addTriangle (10.0f, 5.0f, 0.0f, 5.0f, 5.0f, 0.0f);
        symbol.addRectangle (3.0f, 5.0f, 4.0f, 4.0f);
    }
    else
    {
        setTooltip (TRANS ("Selects a folder to browse"));
        juce::Path outline;
        outline.startNewSubPath (0.0f, 0.0f);
        outline.lineTo (5.0f, 0.0f);
        outline.lineTo (6.0f, 3.0f);
        outline.lineTo (10.0f, 3.0f);
        outline.lineTo (10.0f, 10.0f);
        outline.lineTo (0.0f, 10.0f);
        outline.closeSubPath();
        // Turns the outline into a shape that can be filled, since paintButton fills the symbol
        // and strokes nothing.
        juce::PathStrokeType (1.3f).createStrokedPath (symbol, outline);
        setTriggeredOnMouseDown (true);
    }

    symbol.setUsingNonZeroWinding (true);
}

void BrowserPanel::BrowseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (auto* methods = getMethods (*this))
        methods->drawPlainButtonBackground (g, getLocalBounds(), isMouseOver, isButtonDown);

    g.setColour (textColour);
    // The true argument keeps the symbol's proportions when it is scaled into the area.
    const auto area = getLocalBounds().reduced (2, 0).toFloat();
    g.fillPath (symbol, symbol.getTransformToScaleToFit (area, true));
}

//==============================================================================
BrowserPanel::BrowserPanel (Edit& e, FilePreviewSet& previewSet)
    : Panel (pageName), edit (e)
{
    upButton = std::make_unique<BrowseButton> (true);
    browseButton = std::make_unique<BrowseButton> (false);

    for (auto* b : { upButton.get(), browseButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    fileList = std::make_unique<AudioFileList> (previewSet);
    addAndMakeVisible (*fileList);
    fileList->addActionListener (this);

    // A relative or empty text resolves against the working folder; anything that is not a
    // folder now (a file, a deleted folder, the project marker) opens the documents folder.
    const auto stored = GlobalFunctions::getSettingValue (SettingKeys::browserDirectory).toString();
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (stored);

    if (! folder.isDirectory())
        folder = UserFolders::get (UserFolders::Kind::documents);

    // currentFolder is still empty here, so the call is not mistaken for a repeat. It may run
    // before the project is looked up, because the text is a full path and not the project marker.
    changeFolder (folder.getFullPathName());

    // The pointer stays null for an edit without a project, so its users test it first.
    project = edit.findOwningProject();

    if (project != nullptr)
        project->addSelectableListener (this);
}

BrowserPanel::~BrowserPanel()
{
    // The timer and the read are stopped before any member goes. The reading thread is not waited
    // for: it sees its flag at the next entry, and a result already posted finds the panel gone.
    stopTimer();
    stopReading();

    if (project != nullptr)
        project->removeSelectableListener (this);

    fileList->removeActionListener (this);
    fileList = nullptr;
    upButton = nullptr;
    browseButton = nullptr;
}

//==============================================================================
void BrowserPanel::changeFolder (const juce::String& text)
{
    if (text == currentFolder)
        return;

    currentFolder = text;
    // Drops the last folder's read before a new list is chosen; otherwise its late result could
    // replace the files shown for this text.
    stopReading();
    juce::Array<juce::File> files;

    if (text == projectMarker)
    {
        files = findProjectFiles();
    }
    else if (juce::File::isAbsolutePath (text) && juce::File (text).isDirectory())
    {
        startReading (juce::File (text));
    }
    else
    {
        // The question is asked only when the missing folder is bookmarked. Whatever the answer,
        // the drives are listed.
        if (juce::File::isAbsolutePath (text) && BookmarkManager::getInstance()->isBookmarked (juce::File (text)))
            if (GlobalFunctions::showOkCancelBox (TRANS ("Folder not found"),
                                                  TRANS ("Folder not found: do you want to delete this bookmark?"),
                                                  TRANS ("Delete"), TRANS ("Cancel")))
                BookmarkManager::getInstance()->removeBookmark (juce::File (text));

        files = findDrives();
    }

    // A folder's list stays empty until its read ends, so no row of the last folder is acted on.
    fileList->setFiles (files);

    repaint (getHeaderArea());
    repaint (getLocalBounds().removeFromBottom (54));

    // The text is stored for all three views, so it can be the project marker or a missing path.
    // The constructor checks it again when the next panel opens.
    GlobalFunctions::setSettingValue (SettingKeys::browserDirectory, text);
}

//==============================================================================
/** One folder's read on a thread of its own: the panel drops it (cancelled) when it changes
    folder or goes, and takes its files on the message thread only while it still waits for it. */
struct BrowserPanel::FolderRead
{
    explicit FolderRead (const juce::File& f)  : folder (f) {}

    const juce::File folder;
    // Set on the message thread and read on the reading thread, hence atomic.
    std::atomic<bool> cancelled { false };
};

void BrowserPanel::startReading (const juce::File& folder)
{
    // The panel, the thread and the posted callback share the read, so its folder and flag live
    // until the last of them lets go.
    auto read = std::make_shared<FolderRead> (folder);
    pendingRead = read;
    juce::Component::SafePointer<BrowserPanel> safe (this);

    // The thread uses nothing of the panel itself; safe is just carried along and is tested on the
    // message thread.
    const bool launched = juce::Thread::launch ([read, safe]
    {
        bool readable = true;
        auto files = findFolderContents (read->folder, &read->cancelled, &readable);

        if (read->cancelled)
            return;

        juce::MessageManager::callAsync ([read, safe, readable, files = std::move (files)]
        {
            // The read may have been replaced after its result was posted. Comparing the read
            // objects, not their folders, also tells apart two reads of the same folder, as after
            // a refresh.
            if (safe != nullptr && safe->pendingRead == read)
                safe->readingFinished (files, readable);
        });
    });

    if (! launched)
    {
        // Without a thread no result will come, so the panel must not go on reporting that it is
        // reading. The list stays empty.
        pendingRead = nullptr;
        logError ("no thread could be started to read the folder " + folder.getFullPathName().quoted());
    }
}

void BrowserPanel::stopReading()
{
    // Only raises the flag and returns without waiting. With no read pending it does nothing, so
    // callers need not check first.
    if (pendingRead != nullptr)
        pendingRead->cancelled = true;

    pendingRead = nullptr;
}

void BrowserPanel::readingFinished (const juce::Array<juce::File>& files, bool readable)
{
    // Taken before pendingRead is cleared, as the folder is reached through that pointer. Clearing
    // it also ends isReadingFolder.
    const auto folder = pendingRead->folder;
    pendingRead = nullptr;

    // A folder that went (also while its list was on its way) or cannot be listed gives way to
    // the documents folder, as one stored that is no folder does at start.
    const auto documents = UserFolders::get (UserFolders::Kind::documents);

    // The documents folder is exempt because it is the fallback itself: if it cannot be read, the
    // files found, perhaps none, are shown. For another folder changeFolder starts a new read, and
    // the return keeps this result out of the list.
    if ((! readable || ! folder.isDirectory()) && folder != documents)
    {
        logError ("the folder " + folder.getFullPathName().quoted() + " could not be read, so the Files page shows the documents folder");
        changeFolder (documents.getFullPathName());
        return;
    }

    fileList->setFiles (files);
    repaint();
}

void BrowserPanel::refresh()
{
    // changeFolder ignores a text equal to currentFolder, so the text is copied and the member
    // emptied first. The repeated call then runs in full.
    const auto previous = currentFolder;
    currentFolder = {};
    changeFolder (previous);
}

// A missing folder's path is still returned while the drives are listed, so a caller that needs a
// real folder must also test isDirectory.
juce::File BrowserPanel::getCurrentFolder() const
{
    if (currentFolder == projectMarker || ! juce::File::isAbsolutePath (currentFolder))
        return {};

    return juce::File (currentFolder);
}

void BrowserPanel::sortForBrowser (juce::Array<juce::File>& files)
{
    // Each file's kind is asked once, not once per comparison: a large folder sorts in
    // n log n comparisons of plain data.
    struct Entry
    {
        juce::File file;
        juce::String name;
        bool isFolder;
    };

    std::vector<Entry> entries;
    entries.reserve ((size_t) files.size());

    for (auto& f : files)
        entries.push_back ({ f, f.getFileName(), f.isDirectory() });

    // Folder "z" with files "b.wav" and "A.wav" gives z, A.wav, b.wav. The sort is stable, so
    // names that differ only in case keep their incoming order.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.isFolder != b.isFolder)
            return a.isFolder;

        return a.name.compareIgnoreCase (b.name) < 0;
    });

    files.clearQuick();

    for (auto& e : entries)
        files.add (e.file);
}

juce::Array<juce::File> BrowserPanel::findFolderContents (const juce::File& folder, const std::atomic<bool>* shouldStop, bool* readable)
{
    const auto supported = getSupportedAudioFileExtensions();
    FolderEntryReader reader (folder.getFullPathName().toStdString(), FolderEntryReader::Links::followAll);

    // Set before the first entry is read, so the caller gets an answer even if the read is then
    // stopped. An empty result with true means a folder that opened but held nothing to list.
    if (readable != nullptr)
        *readable = reader.isOpen();

    // The reader gives each entry's kind, so sorting asks the file system nothing more.
    struct Entry
    {
        juce::File file;
        juce::String name;
        bool isFolder;
    };

    std::vector<Entry> entries;
    // Avoids a doubled slash at the root: "/" stays "/", while "/home/me" becomes "/home/me/".
    const auto prefix = folder.getFullPathName() + (folder.getFullPathName().endsWithChar ('/') ? "" : "/");
    const char* name = nullptr;
    auto kind = FolderEntryReader::Kind::file;

    while (reader.next (name, kind))
    {
        // Checked at each entry, so a cancelled read of a large folder ends soon. Relaxed order is
        // enough because the flag guards no other data; seeing it late costs a few more entries.
        if (shouldStop != nullptr && shouldStop->load (std::memory_order_relaxed))
            return {};

        auto text = juce::String::fromUTF8 (name);
        juce::File file (prefix + text);

        // The kind is tested first, so a folder is listed whatever its name ends in, while a file
        // needs a supported extension.
        if (kind == FolderEntryReader::Kind::folder || file.hasFileExtension (supported))
            entries.push_back ({ std::move (file), std::move (text), kind == FolderEntryReader::Kind::folder });
    }

    // Must keep the same order as sortForBrowser, which applies this comparison to a plain list of
    // files.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.isFolder != b.isFolder)
            return a.isFolder;

        return a.name.compareIgnoreCase (b.name) < 0;
    });

    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) entries.size());

    for (auto& e : entries)
        files.add (std::move (e.file));

    return files;
}

// The files come in the order of the project's items and are not sorted. Without a project or a
// project manager the list is empty.
juce::Array<juce::File> BrowserPanel::findProjectFiles() const
{
    juce::Array<juce::File> files;

    if (project == nullptr)
        return files;

    const auto supported = getSupportedAudioFileExtensions();
    auto* manager = ProjectManager::getInstance();

    if (manager == nullptr)
        return files;

    for (auto& id : project->getAllItemIDs())
    {
        const auto f = manager->findSourceFile (id);

        // Leaves out items whose source file cannot be found and those that point to a folder.
        if (f == juce::File() || f.isDirectory())
            continue;

        // Other edits of the project are listed beside the audio files, but the edit this panel
        // belongs to is left out, by path and ignoring case.
        if (f.hasFileExtension (supported)
             || (isEditFile (f) && ! f.getFullPathName().equalsIgnoreCase (edit.getFile().getFullPathName())))
            files.add (f);
    }

    return files;
}

juce::Array<juce::File> BrowserPanel::findDrives() const
{
    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);

    juce::Array<juce::File> drives;

    for (auto& r : roots)
        if (r.getFullPathName().isNotEmpty() && r.exists())
            drives.add (r);

    // Inserted after the filter, so the documents folder comes first whether or not it exists.
    drives.insert (0, UserFolders::get (UserFolders::Kind::documents));
    return drives;
}

//==============================================================================
void BrowserPanel::goUp()
{
    // Empty in the project view, where going up therefore does nothing.
    const auto folder = getCurrentFolder();

    if (folder == juce::File())
        return;

    const auto parent = folder.getParentDirectory();

    // The parent must exist as a folder, so going up from a missing folder works only while its
    // parent is still there.
    if (parent.isDirectory() && ! parent.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
        changeFolder (parent.getFullPathName());
}

juce::PopupMenu BrowserPanel::createBrowseMenu() const
{
    juce::PopupMenu m;
    // Without a project both items stay in the menu but are disabled.
    m.addItem (projectFilesItem, TRANS ("Project files"), project != nullptr);
    m.addItem (projectFolderItem, TRANS ("Project folder"), project != nullptr);
    m.addSeparator();

    const DefaultRoots roots;

    // The index counts the blank names too: names "A", "", "B" give the ids 500 and 502, and the
    // handler finds B's path at 502 - 500 = 2.
    for (int i = 0; i < roots.names.size(); ++i)
    {
        if (roots.names[i].isEmpty())
            addSeparatorUnlessLast (m);
        else
            m.addItem (firstRootItem + i, roots.names[i]);
    }

    addSeparatorUnlessLast (m);
    m.addItem (refreshItem, TRANS ("Refresh"));
    addSeparatorUnlessLast (m);

    auto& bookmarks = BookmarkManager::getInstance()->getBookmarks();

    for (int i = 0; i < bookmarks.size(); ++i)
        m.addItem (firstBookmarkItem + i, bookmarks.getReference (i).getFullPathName());

    addSeparatorUnlessLast (m);

    if (currentFolder != projectMarker)
    {
        const auto folder = getCurrentFolder();

        // The bookmark test comes before the folder test, so the bookmark of a folder that has
        // gone can still be deleted here.
        if (folder != juce::File() && BookmarkManager::getInstance()->isBookmarked (folder))
            m.addItem (removeBookmarkItem, TRANS ("Delete bookmark for current folder"));
        else if (folder.isDirectory())
            m.addItem (addBookmarkItem, TRANS ("Bookmark current folder"));
    }

    return m;
}

void BrowserPanel::handleBrowseMenuResult (int result)
{
    auto& bookmarks = *BookmarkManager::getInstance();

    if (result == projectFilesItem)
    {
        changeFolder (projectMarker);
    }
    else if (result == projectFolderItem)
    {
        if (project != nullptr)
            changeFolder (project->getDirectory().getFullPathName());
    }
    else if (result == refreshItem)
    {
        refresh();
    }
    else if (result == addBookmarkItem)
    {
        bookmarks.addBookmark (getCurrentFolder());
    }
    else if (result == removeBookmarkItem)
    {
        bookmarks.removeBookmark (getCurrentFolder());
    }
    else if (result >= firstBookmarkItem)
    {
        // An index past the end gives an empty file, which the next test ignores.
        const auto bookmark = bookmarks.getBookmark (result - firstBookmarkItem);

        if (bookmark != juce::File())
            changeFolder (bookmark.getFullPathName());
    }
    else if (result >= firstRootItem)
    {
        // The roots are asked for again rather than kept from the menu. An index past the end
        // gives an empty path and changes nothing.
        const DefaultRoots roots;
        const auto path = roots.paths[result - firstRootItem];

        if (path.isNotEmpty())
            changeFolder (path);
    }
}

void BrowserPanel::buttonClicked (juce::Button* b)
{
    if (b == upButton.get())
    {
        goUp();
    }
    else if (b == browseButton.get())
    {
        // The menu returns at once and reports later, when the panel may already be deleted, so
        // the callback holds a pointer that turns null with it.
        juce::Component::SafePointer<BrowserPanel> safe (this);
        createBrowseMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (browseButton.get()),
                                          [safe] (int result)
                                          {
                                              if (safe != nullptr)
                                                  safe->handleBrowseMenuResult (result);
                                          });
    }
}

// The panel listens to its file list alone and takes the message text as the folder to open.
void BrowserPanel::actionListenerCallback (const juce::String& folderPath)
{
    changeFolder (folderPath);
}

//==============================================================================
void BrowserPanel::selectableObjectChanged (Selectable*)
{
    if (project == nullptr)
        return;

    // The project view depends on any change of the project. A folder view is refreshed only when
    // at least one project item has its source file directly in that folder.
    bool affected = currentFolder == projectMarker;
    auto* manager = ProjectManager::getInstance();

    if (! affected && manager != nullptr)
    {
        const auto shown = getCurrentFolder().getFullPathName();

        for (auto& id : project->getAllItemIDs())
            if (manager->findSourceFile (id).getParentDirectory().getFullPathName().equalsIgnoreCase (shown))
            {
                affected = true;
                break;
            }
    }

    // Each further change restarts the 333 ms countdown, so a burst of changes leads to one
    // refresh after the last of them.
    if (affected)
        startTimer (333);
}

void BrowserPanel::selectableObjectAboutToBeDeleted (Selectable*)
{
    // Lets go of the project, so the destructor no longer unregisters from it and the project menu
    // items become disabled.
    project = nullptr;
}

void BrowserPanel::timerCallback()
{
    // The timer would repeat; stopping it first makes this a single refresh for each burst.
    stopTimer();
    refresh();
}

//==============================================================================
void BrowserPanel::stopPreview()
{
    fileList->stopPreview();
}

juce::Array<juce::File> BrowserPanel::getSelectedFiles()
{
    return fileList->getSelectedDraggableFiles();
}

void BrowserPanel::setSlotIndex (int slot)
{
    fileList->setSlotIndex (slot);
}

juce::String BrowserPanel::getTooltip()
{
    return TRANS ("Audio file browser") + "$filebrowser";
}

void BrowserPanel::stopPreviewWhenHidden()
{
    // fileList is null before the constructor makes it and after the destructor drops it, so it is
    // tested first. isShowing looks at the parents too, so a panel visible in itself but off
    // screen with its parent counts as hidden.
    if (fileList != nullptr && ! isShowing())
        fileList->stopPreview();
}

void BrowserPanel::visibilityChanged()          { stopPreviewWhenHidden(); }
void BrowserPanel::parentHierarchyChanged()     { stopPreviewWhenHidden(); }

//==============================================================================
juce::String BrowserPanel::shortenPathToFit (const juce::String& path, const juce::Font& font, float width)
{
    auto text = path;

    // Each round drops one leading folder: "/home/me/Music" becomes "...me/Music", then
    // "...Music". The dots of the last round are trimmed first so they do not pile up, and the
    // search from index 1 passes over a leading slash.
    while (font.getStringWidthFloat (text) > width)
    {
        text = text.trimCharactersAtStart (".");
        auto separator = text.indexOfChar (1, '/');

        if (separator < 0)
            separator = text.indexOfChar ('\\');

        // Only the last name is left, now without dots. It is returned even if still too wide, and
        // paint cuts it with an ellipsis.
        if (separator < 0)
            break;

        text = "..." + text.substring (separator + 1);
    }

    return text;
}

juce::String BrowserPanel::getTitle() const
{
    if (currentFolder == projectMarker)
        return TRANS ("Project files");

    // Asks the file system at each call, so a folder deleted while shown gets the drives title at
    // the next repaint.
    if (getCurrentFolder().isDirectory())
        return currentFolder;

    return TRANS ("Drives");
}

juce::Rectangle<int> BrowserPanel::getHeaderArea() const
{
    // In a panel 200 wide this is x = 6, y = 6, 188 wide and 22 high. resized cuts its header with
    // the same two constants, so the buttons stay inside the painted box.
    return getLocalBounds().reduced (margin).removeFromTop (headerHeight);
}

void BrowserPanel::paint (juce::Graphics& g)
{
    const auto header = getHeaderArea();

    if (auto* methods = getMethods (*this))
        methods->drawPanelBox (g, header);

    const juce::Font font (14.0f);
    // Relies on resized having placed the up button. In a panel 200 wide the button starts at x =
    // 160, so the text runs from 9 to 158.
    const auto textArea = header.withTrimmedLeft (3).withRight (upButton->getX() - 2);
    auto title = getTitle();

    // Only a real path is shortened; the other titles are left to drawText.
    if (getCurrentFolder().isDirectory())
        title = shortenPathToFit (title, font, (float) textArea.getWidth());

    g.setColour (textColour);
    g.setFont (font);
    g.drawText (title, textArea, juce::Justification::centredLeft, true);
}

void BrowserPanel::resized()
{
    auto r = getLocalBounds().reduced (margin);
    // The buttons are cut from the right, so the browse button goes outermost. In a panel 200 wide
    // the trimmed header ends at 192, which puts browse at 176 to 192 and up at 160 to 176.
    auto header = r.removeFromTop (headerHeight).withTrimmedTop (2).withTrimmedBottom (1).withTrimmedRight (2);

    browseButton->setBounds (header.removeFromRight (16));
    upButton->setBounds (header.removeFromRight (16));
    fileList->setBounds (r.withTrimmedTop (4));
}
