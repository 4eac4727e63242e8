/*
 * Finds replacements for a project's lost files by name and points the items at the picks.
 * refreshItemsToFind gets the entries from LostFileSearch, hands their names to the filter and
 * rebuilds the rows; meanwhile the scanner walks the chosen folder on the search thread and keeps
 * the paths the filter accepts. Its change messages arrive on the message thread, where
 * updateSearchResults merges a copy of the finds into the entries. Rows hold an index into the
 * entries and no data of their own, so entries and rows must be replaced together.
 */
#include "RelinkLostFilesComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // The file limit counts turns of the scan loop, so opening a folder or skipping an entry uses
    // one up too. Slices are short because the folder tree's contents list shares this thread and
    // would otherwise wait for the whole walk.
    constexpr int maxFilesPerSlice = 100, maxMillisecondsPerSlice = 150, idleInterval = 500;

    juce::String firstHelpText()
    {
        return TRANS ("This tool helps you find lost files by searching your computer to find matching file names. "
                      "To use it, select a directory from the Search Location list. This will then be displayed in the Searching field.")
                 + "\r\n" + TRANS ("To change the directory displayed in the in the list, change the Root Directory path.")
                 + "\r\n" + TRANS ("To include sub-directories in the search ensure Search Recursively is checked.")
                 + "\r\n" + TRANS ("If you want to list all project files, not only those that are missing check Search All Files.");
    }

    juce::String secondHelpText()
    {
        return TRANS ("Any missing files will appear in red below, non-missing files will appear in white. "
                      "Once suitable matches have been found they will appear as a list under the file name. "
                      "Select the required file to match, you can preview the file to right to ensure it is correct.")
                 + "\r\n" + TRANS ("Once you have finished, click either the Associate Selected Files or Associate All Files buttons to complete the match.")
                 + "\r\n" + TRANS ("You cannot undo this command.") + "\r\n";
    }

    bool isLightScheme()
    {
        return getPerceivedBrightness (background) > 0.6f;
    }
}

//==============================================================================
RelinkLostFilesComponent::MissingFileFilter::MissingFileFilter()  : juce::FileFilter (TRANS ("Relink Files Filter")) {}

void RelinkLostFilesComponent::MissingFileFilter::setFileList (const juce::StringArray& newNames)
{
    // The set is built before the lock is taken. After the swap it holds the old names, which are
    // freed once the lock, declared later, has been released, so the scan thread waits no longer
    // than a swap takes.
    std::unordered_set<juce::String> set (newNames.begin(), newNames.end());
    const juce::SpinLock::ScopedLockType sl (lock);
    names.swap (set);
}

bool RelinkLostFilesComponent::MissingFileFilter::isFileSuitable (const juce::File& f) const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Compares the whole name, extension and letter case included: "Kick.wav" matches neither
    // "kick.wav" nor "Kick.aif".
    return names.count (f.getFileName()) > 0;
}

//==============================================================================
RelinkLostFilesComponent::FileScanner::FileScanner (const MissingFileFilter& f, juce::TimeSliceThread& t)
    : filter (f), thread (t)
{
}

RelinkLostFilesComponent::FileScanner::~FileScanner()
{
    thread.removeTimeSliceClient (this);
}

void RelinkLostFilesComponent::FileScanner::stop()
{
    // Returns once a slice in progress has finished. From then on the walk's fields belong to the
    // calling thread, so they can be reset without the lock; resetting them earlier could delete
    // the iterator while the scan uses it.
    thread.removeTimeSliceClient (this);
    iterator = nullptr;
    foldersToVisit.clear();
    scanning = false;
    bool hadFiles = false;

    {
        const juce::ScopedLock sl (lock);
        hadFiles = ! found.isEmpty();
        found.clear();
        foundPaths.clear();
    }

    if (hadFiles)
        sendChangeMessage();
}

void RelinkLostFilesComponent::FileScanner::setDirectory (const juce::File& newFolder, bool shouldRecurse)
{
    // A repeated request keeps the running scan and its finds, while a change of the recursion
    // flag alone starts afresh. The empty file is excluded so that passing it still reaches
    // stop().
    if (newFolder == folder && shouldRecurse == recursive && newFolder != juce::File())
        return;

    stop();
    folder = newFolder;
    recursive = shouldRecurse;

    if (folder.isDirectory() && ! LostFileSearch::isNeverScanned (folder))
    {
        foldersToVisit.add (folder);
        scanning = true;
        thread.addTimeSliceClient (this);
    }
}

juce::StringArray RelinkLostFilesComponent::FileScanner::getFoundFiles() const
{
    const juce::ScopedLock sl (lock);
    return found;
}

// One step of a breadth-first walk whose state stays in members between calls: sub-folders go to
// the end of foldersToVisit, and its first folder is opened when the current one runs out. The
// result is the delay in milliseconds before the next call, 0 while there is more to walk.
int RelinkLostFilesComponent::FileScanner::useTimeSlice()
{
    if (! scanning)
        return idleInterval;

    const auto start = juce::Time::getMillisecondCounter();
    bool added = false;

    for (int n = 0; n < maxFilesPerSlice && juce::Time::getMillisecondCounter() - start <= (juce::uint32) maxMillisecondsPerSlice; ++n)
    {
        if (iterator == nullptr || *iterator == juce::RangedDirectoryIterator())
        {
            if (foldersToVisit.isEmpty())
            {
                iterator = nullptr;
                scanning = false;

                if (added)
                    sendChangeMessage();

                sendChangeMessage();    // the scan is over
                return idleInterval;
            }

            // Opened without the iterator's own recursion, so sub-folders are entered through the
            // queue alone, after the isNeverScanned test further down.
            iterator = std::make_unique<juce::RangedDirectoryIterator> (foldersToVisit.removeAndReturn (0), false, "*",
                                                                        juce::File::findFilesAndDirectories,
                                                                        juce::File::FollowSymlinks::no);
            continue;
        }

        // The entry is taken before the iterator moves on, because advancing replaces what it
        // refers to. Advancing here also means that none of the continues below can leave the walk
        // stuck on one entry.
        auto entry = **iterator;
        ++(*iterator);
        auto f = entry.getFile();

        if (f.isSymbolicLink())
            continue;

        if (entry.isDirectory())
        {
            if (recursive && ! LostFileSearch::isNeverScanned (f))
                foldersToVisit.add (f);

            continue;
        }

        if (! filter.isFileSuitable (f))
            continue;

        // Taken after the filter has released its own lock, so this thread never holds both.
        // foundPaths refuses a path already listed, which keeps found free of duplicates without
        // searching it.
        const juce::ScopedLock sl (lock);

        if (foundPaths.insert (f.getFullPathName()).second)
        {
            found.add (f.getFullPathName());
            added = true;
        }
    }

    if (added)
        sendChangeMessage();

    return 0;
}

//==============================================================================
RelinkLostFilesComponent::ResultItem::ResultItem (RelinkLostFilesComponent& o, int index)
    : owner (o), entryIndex (index)
{
}

bool RelinkLostFilesComponent::ResultItem::isShown() const
{
    return LostFileSearch::isShown (owner.getEntries().getReference (entryIndex),
                                    owner.searchAll.getToggleState(), owner.showUnlocated.getToggleState());
}

bool RelinkLostFilesComponent::ResultItem::mightContainSubItems()
{
    // No sub-items are added to a row; answering true gives it an open/close button, and paintItem
    // draws the candidates inside the row itself.
    return ! owner.getEntries().getReference (entryIndex).candidates.isEmpty();
}

int RelinkLostFilesComponent::ResultItem::getItemHeight() const
{
    // Hidden rows stay in the tree with no height instead of being removed, so a row's position
    // keeps matching its entry's index, which performRelink relies on.
    if (! isShown())
        return 0;

    auto& e = owner.getEntries().getReference (entryIndex);
    // An open row with three candidates is 18 * (1 + 3) = 72 pixels high, a closed one 18.
    return isOpen() ? lineHeight * (1 + e.candidates.size()) : lineHeight;
}

int RelinkLostFilesComponent::ResultItem::getItemWidth() const
{
    auto& e = owner.getEntries().getReference (entryIndex);
    juce::Font font (13.0f);

    if (! isShown() || e.candidates.isEmpty())
        return -1;

    if (! isOpen())
        return font.getStringWidth (e.fileName);

    int widest = 0;

    for (auto& c : e.candidates)
        widest = juce::jmax (widest, font.getStringWidth (c));

    return widest + 12;
}

void RelinkLostFilesComponent::ResultItem::paintItem (juce::Graphics& g, int width, int)
{
    auto& e = owner.getEntries().getReference (entryIndex);
    const bool light = isLightScheme();
    g.setFont (juce::Font (13.0f));

    g.setColour (e.candidates.isEmpty() ? (light ? warning.darker (0.4f) : warning) : textColour.withAlpha (0.9f));
    g.drawText (e.fileName, 0, 0, width, lineHeight, juce::Justification::centredLeft, true);

    if (! isOpen())
        return;

    for (int i = 0; i < e.candidates.size(); ++i)
    {
        // The name takes the first line, so candidate 0 starts at 18 and candidate 1 at 36.
        // itemClicked reverses this sum and getItemHeight reserves the room, so the three must
        // change together.
        juce::Rectangle<int> line (10, lineHeight * (i + 1), width - 10, lineHeight);

        if (i == e.picked)
        {
            g.setColour ((light ? mediaListHighlight.darker (0.4f) : mediaListHighlight).withAlpha (0.5f));
            g.fillRect (line);
        }

        g.setColour (light ? textColourDim : textColourSoft);
        g.drawText (e.candidates[i], line, juce::Justification::centredLeft, true);
    }
}

void RelinkLostFilesComponent::ResultItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                                juce::Colour background, bool isMouseOver)
{
    // The box stands beside the name line, not in the middle of an open row.
    juce::TreeViewItem::paintOpenCloseButton (g, area.withHeight ((float) lineHeight), background, isMouseOver);
}

void RelinkLostFilesComponent::ResultItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.y < lineHeight)
        return;

    auto& entry = owner.getEntry (entryIndex);
    // A click at y = 40 gives (40 - 18) / 18 = 1, the second candidate. The early return above
    // matters: y = 5 would otherwise round towards zero, to 0, and pick the first candidate.
    auto index = (e.y - lineHeight) / lineHeight;

    if (juce::isPositiveAndBelow (index, entry.candidates.size()))
    {
        entry.picked = index;
        repaintItem();
        owner.getPreview().selectedFileChanged (juce::File (entry.candidates[index]));
    }
}

//==============================================================================
RelinkLostFilesComponent::RelinkLostFilesComponent (Project& p)
    : project (&p),
      rootChooser (TRANS ("Folder to search") + ":", p.getDirectory(), false, true, false, {}, {}, TRANS ("Directory to search"))
{
    setName (TRANS ("Relink Lost Files"));

    firstHelp.setText (firstHelpText(), juce::dontSendNotification);
    secondHelp.setText (secondHelpText(), juce::dontSendNotification);

    for (auto* help : { &firstHelp, &secondHelp })
    {
        help->setFont (juce::Font (12.0f));
        help->setMinimumHorizontalScale (1.0f);
        help->setJustificationType (juce::Justification::topLeft);
    }

    searchRecursively.setToggleState (true, juce::dontSendNotification);
    showUnlocated.setToggleState (true, juce::dontSendNotification);
    searchAll.setTooltip (TRANS ("Include all project files in search"));
    searchRecursively.setTooltip (TRANS ("Search recursively, including sub-folders"));
    showUnlocated.setTooltip (TRANS ("Show files with no current matches found"));
    relinkSelected.setTooltip (TRANS ("Associate the selected files"));
    relinkAll.setTooltip (TRANS ("Associate all files"));
    rootChooser.setTooltip (TRANS ("Sets the base folder to display"));
    folderTree.setTooltip (TRANS ("Sets the folder to scan for lost files"));
    searchingField.setTooltip (TRANS ("Currently searching folder"));
    results.setTooltip (TRANS ("Choose a match from the results found for each file"));

    searchingField.setReadOnly (true);
    searchingField.setInterceptsMouseClicks (false, false);
    folderTree.setItemHeight (18);
    results.setRootItemVisible (false);
    results.setDefaultOpenness (false);
    results.setIndentSize (20);
    root = std::make_unique<ResultsRootItem>();
    results.setRootItem (root.get());

    for (auto* c : std::initializer_list<juce::Component*> { &firstHelp, &searchAll, &searchRecursively, &rootChooser, &folderTree,
                                                              &searchingField, &secondHelp, &results, &preview, &showUnlocated,
                                                              &relinkSelected, &relinkAll })
        addAndMakeVisible (c);

    rootChooser.addListener (this);
    folderTree.addListener (this);
    scanner.addChangeListener (this);

    searchRecursively.onClick = [this] { scanner.setDirectory (searchFolder, searchRecursively.getToggleState()); };
    searchAll.onClick = [this] { updateResultsTree (false); };
    showUnlocated.onClick = [this] { updateResultsTree (false); };
    relinkSelected.onClick = [this] { performRelink (true); };
    relinkAll.onClick = [this] { performRelink (false); };

    // Setting the root can already register a scan, while the filter is still empty. The thread
    // starts after refreshItemsToFind has filled in the names, so no file is tested against an
    // empty list and passed over.
    setRootDirectory (p.getDirectory());
    refreshItemsToFind();
    thread.startThread (juce::Thread::Priority::low);
    setDirectoryToSearch (rootChooser.getCurrentFile());
    setSize (720, 720);
}

RelinkLostFilesComponent::~RelinkLostFilesComponent()
{
    scanner.removeChangeListener (this);
    folderTree.removeListener (this);
    rootChooser.removeListener (this);
    // The tree view doesn't own its root item, and root is declared after results and so destroyed
    // before it. Without this the view would be left pointing at a deleted item.
    results.setRootItem (nullptr);
    // The scanner and the folder list both use this thread. It is stopped while they still exist,
    // with up to five seconds for a slice in progress.
    thread.removeAllClients();
    thread.stopThread (5000);
}

void RelinkLostFilesComponent::launch (Project& p)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Relink Lost Files");
    options.content.setOwned (new RelinkLostFilesComponent (p));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.launchAsync();
}

//==============================================================================
void RelinkLostFilesComponent::refreshItemsToFind()
{
    // The filter's names come from the new entries and the old rows' indexes may lie past their
    // end, so the rebuild has to follow in the same call.
    entries = LostFileSearch::findEntries (*project);
    filter.setFileList (LostFileSearch::getNamesLookedFor (entries));
    updateResultsTree (true);
}

void RelinkLostFilesComponent::updateResultsTree (bool rebuild)
{
    if (rebuild)
    {
        // The root owns the rows and deletes them here, so pointers to rows don't survive a
        // rebuild. Adding the new ones in entry order makes sub-item i the row of entry i.
        root->clearSubItems();

        for (int i = 0; i < entries.size(); ++i)
        {
            auto* row = new ResultItem (*this, i);
            root->addSubItem (row);
            row->setOpen (entries.getReference (i).missing);
        }
    }

    // Makes the tree ask the rows for their heights again, which is how the two filter buttons
    // show or hide rows without a rebuild.
    root->treeHasChanged();
    results.repaint();

    if (rebuild)
        setDirectoryToSearch (rootChooser.getCurrentFile());
}

void RelinkLostFilesComponent::updateSearchResults()
{
    if (LostFileSearch::addCandidates (entries, scanner.getFoundFiles()))
        root->treeHasChanged();
}

void RelinkLostFilesComponent::setRootDirectory (const juce::File& folder)
{
    folderList.setDirectory (folder, true, false);
    setDirectoryToSearch (folder);
}

void RelinkLostFilesComponent::setDirectoryToSearch (const juce::File& f)
{
    auto folder = f.isDirectory() ? f : f.getParentDirectory();

    // The folder tree gives an empty file when nothing is selected; the current search then goes
    // on unchanged.
    if (f == juce::File())
        return;

    if (isDirectorySensible (folder))
    {
        searchFolder = folder;
        scanner.setDirectory (folder, searchRecursively.getToggleState());
        searchingField.setText (folder.getFullPathName(), juce::dontSendNotification);
    }
    else
    {
        // After a refusal searchFolder still holds the last accepted folder, and the chooser is
        // put back to it. No notification is sent, or filenameComponentChanged would start the
        // same check over.
        rootChooser.setCurrentFile (searchFolder, false, juce::dontSendNotification);
    }
}

bool RelinkLostFilesComponent::isDirectorySensible (const juce::File& folder)
{
    if (LostFileSearch::isNeverScanned (folder))
        return false;

    if (! searchRecursively.getToggleState() || ! LostFileSearch::isWideFolder (folder))
        return true;

    return ApplicationServices::get().showOkCancelBox (TRANS ("Are you sure?"),
                                                       TRANS ("Scanning system folders can take a long time and give multiple results. "
                                                              "Consider using a more specific folder.")
                                                         + "\r\n" + TRANS ("If you are sure you want to proceed, press OK."),
                                                       TRANS ("OK"), TRANS ("Cancel"));
}

void RelinkLostFilesComponent::performRelink (bool selectedOnly)
{
    // The callback decides by entry index. With selectedOnly a row must be both selected and
    // shown, so a selected row that the filter buttons hide is left out; without it every index is
    // accepted, hidden rows included.
    LostFileSearch::performRelink (*project, entries, [this, selectedOnly] (int index)
    {
        auto* row = dynamic_cast<ResultItem*> (root->getSubItem (index));
        return ! selectedOnly || (row != nullptr && row->isSelected() && row->isShown());
    });

    refreshItemsToFind();
}

//==============================================================================
void RelinkLostFilesComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateSearchResults();
}

void RelinkLostFilesComponent::filenameComponentChanged (juce::FilenameComponent*)
{
    setRootDirectory (rootChooser.getCurrentFile());
}

void RelinkLostFilesComponent::selectionChanged()
{
    setDirectoryToSearch (folderTree.getSelectedFile());
}

void RelinkLostFilesComponent::fileClicked (const juce::File& f, const juce::MouseEvent&)
{
    setDirectoryToSearch (f);
}

void RelinkLostFilesComponent::fileDoubleClicked (const juce::File& f)
{
    // Goes through the chooser so that its path field shows the new folder too; the chooser's
    // change notification then calls setRootDirectory.
    rootChooser.setCurrentFile (f, true);
}

void RelinkLostFilesComponent::browserRootChanged (const juce::File& f)
{
    setDirectoryToSearch (f);
}

//==============================================================================
void RelinkLostFilesComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void RelinkLostFilesComponent::resized()
{
    // The dialog's grid: 18 columns by 29 rows.
    auto cell = [this] (int x, int y, int w, int h)
    {
        // At the initial 720 by 720 a column is 704 / 18 = 39.1 pixels wide and a row 704 / 29 =
        // 24.3 high. Cell (10, 3, 4, 1) is then 156 by 24 at (399, 81), and 152 by 20 at (401, 83)
        // once trimmed.
        auto cw = (getWidth() - 16) / 18.0f, rh = (getHeight() - 16) / 29.0f;
        return juce::Rectangle<float> (8 + x * cw, 8 + y * rh, w * cw, h * rh).toNearestInt().reduced (2);
    };

    firstHelp.setBounds (cell (0, 0, 18, 3));
    searchAll.setBounds (cell (10, 3, 4, 1));
    searchRecursively.setBounds (cell (14, 3, 4, 1));
    rootChooser.setBounds (cell (0, 4, 18, 1));
    folderTree.setBounds (cell (0, 5, 18, 8));
    searchingField.setBounds (cell (0, 13, 17, 1));
    secondHelp.setBounds (cell (0, 15, 18, 3));
    results.setBounds (cell (0, 18, 16, 10));
    preview.setBounds (cell (16, 18, 2, 10));
    showUnlocated.setBounds (cell (6, 28, 4, 1));
    relinkSelected.setBounds (cell (10, 28, 4, 1));
    relinkAll.setBounds (cell (14, 28, 4, 1));
}
