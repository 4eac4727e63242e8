/*
 * Shows a project's media items as rows inside folders, in one tree or in three panels, under a
 * shared column header. setProject empties the trees and refills them through addItems, which also
 * makes the list a listener of the project; a change notice repeats the refill and selects the
 * same items again by ID. Row selection reaches the selection manager with a delay: methods that
 * select rows start a timer, and timerCallback hands the items over. updatingSelection is set
 * while code selects rows itself, so that the panels do not clear each other. Copying, pasting and
 * dropping work on the same rows and project.
 */
#include "MediaListComponent.h"
#include "MediaListItems.h"
#include "FileImport.h"
#include "../ColourVariables.h"
#include "../StandardButton.h"
#include "../macros/FervalineCommandManager.h"
#include "../plugins/ModalCallback.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/ProjectTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_ClipboardCommands.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // One column as first set up. The saved header state restored in the constructor is matched by
    // id, so a column has to keep its id for a user's layout to survive.
    struct Column { const char* name; int id, width, minimum, maximum, flags; };

    // Type is the one column the header's menu can neither move, resize nor hide.
    const Column columns[] =
    {
        { "Type",        MediaListColumns::type,        80,  80,  80,  17 },
        { "Name",        MediaListColumns::name,        200, 100, 700, 63 },
        { "Description", MediaListColumns::description, 200, 150, 900, 31 },
        { "Project",     MediaListColumns::project,     90,  80,  300, 31 },
        { "Created",     MediaListColumns::created,     120, 100, 300, 31 },
        { "Modified",    MediaListColumns::modified,    120, 100, 300, 31 },
        { "Size",        MediaListColumns::size,        120, 100, 200, 31 },
        { "Length",      MediaListColumns::length,      120, 100, 200, 31 }
    };

    // The ids of the view menu. The three show options must stay consecutive and in panel order,
    // because viewOptionChosen subtracts showEdits to get the bit in panelFlags: 244 - 243 = 1 is
    // the assets panel.
    enum ViewOption
    {
        singleList = 241,
        detailedPanels = 242,
        showEdits = 243,
        showAssets = 244,
        showExports = 245
    };

    // pasteSelectionIntoCurrentEdit passes this to the command manager, so it has to equal the id
    // the paste command has there.
    constexpr juce::CommandID pasteCommand = 0x6581e93;

    // Turns the selected rows into items. Selected folders fail the cast, and rows whose item the
    // project manager no longer knows are left out, so the result can be shorter than the
    // selection.
    juce::Array<ProjectItem::Ptr> findSelectedItems (const juce::Array<juce::TreeView*>& trees)
    {
        juce::Array<ProjectItem::Ptr> items;
        auto* manager = ProjectManager::getInstanceWithoutCreating();

        for (auto* tree : trees)
            for (int i = 0; i < tree->getNumSelectedItems(); ++i)
                if (auto* row = dynamic_cast<MediaListComponent::MediaItem*> (tree->getSelectedItem (i)))
                    if (auto item = manager != nullptr ? manager->getProjectItem (row->getID()) : nullptr)
                        items.add (item);

        return items;
    }

    // Calls f for the item rows, which sit two levels down: root, folder, row. The loops index the
    // live trees, so f must not add, remove or move rows.
    template <typename Function>
    void forEachRow (const juce::Array<MediaListComponent::RootItem*>& roots, Function&& f)
    {
        for (auto* root : roots)
            for (int i = 0; i < root->getNumSubItems(); ++i)
                if (auto* folder = root->getSubItem (i))
                    for (int j = 0; j < folder->getNumSubItems(); ++j)
                        if (auto* row = dynamic_cast<MediaListComponent::MediaItem*> (folder->getSubItem (j)))
                            f (*row);
    }
}

//==============================================================================
MediaListComponent::MediaListComponent (SelectionManager& manager)
    : selectionManager (manager)
{
    viewOptionsButton = std::make_unique<StandardButton> (TRANS ("View Options") + "<p>", 3, juce::String());
    detailed = ! (bool) GlobalFunctions::getUserSetting (SettingKeys::singleListProjects);
    // Read as binary text with the edits panel as the lowest bit: "101" shows the edits and the
    // exports.
    panelFlags.parseString (GlobalFunctions::getUserSetting (SettingKeys::projectTabFlags).toString(), 2);

    setOpaque (true);
    viewOptionsButton->addListener (this);
    addAndMakeVisible (*viewOptionsButton);
    addAndMakeVisible (titleLabel);
    countLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (countLabel);

    for (auto& c : columns)
        header.addColumn (TRANS (c.name), c.id, c.width, c.minimum, c.maximum, c.flags);

    // Needs the columns added above, since it rearranges existing ones. The list becomes a
    // listener only afterwards and is not called for the set-up.
    header.restoreFromString (GlobalFunctions::getSettingValue (SettingKeys::projectListColumns).toString());
    header.addListener (this);
    addAndMakeVisible (header);

    for (auto* tree : { &singleTree, &editsTree, &assetsTree, &exportsTree })
    {
        tree->setMultiSelectEnabled (true);
        tree->setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
        tree->setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*tree);
        tree->setIndentSize (16);
        tree->setRootItemVisible (false);
        tree->getViewport()->setScrollBarThickness (10);
    }

    singleRoot  = std::make_unique<RootItem> (*this, juce::Array<int>());
    editsRoot   = std::make_unique<RootItem> (*this, juce::Array<int> { 1 });
    assetsRoot  = std::make_unique<RootItem> (*this, juce::Array<int> { 2, 5, 6, 8 });
    exportsRoot = std::make_unique<RootItem> (*this, juce::Array<int> { 3 });

    singleTree.setRootItem (singleRoot.get());
    editsTree.setRootItem (editsRoot.get());
    assetsTree.setRootItem (assetsRoot.get());
    exportsTree.setRootItem (exportsRoot.get());

    // The folders have to exist before the first items arrive, as addItems puts rows into folders
    // and not into the root.
    for (auto* root : { singleRoot.get(), editsRoot.get(), assetsRoot.get(), exportsRoot.get() })
        root->rebuildFolders();

    // No project is set yet, so this shows the right trees and leaves them without items.
    refreshViewMode (false);
    startTimer (300);
    lookAndFeelChanged();
}

MediaListComponent::~MediaListComponent()
{
    header.removeListener (this);
    // Written when the list goes away; the next list's constructor reads it back.
    GlobalFunctions::setSettingValue (SettingKeys::projectListColumns, header.toString());

    if (project != nullptr)
        project->removeSelectableListener (this);

    // A tree view does not own its root item. The roots are detached here so that no tree is left
    // pointing at one that has been deleted.
    for (auto* tree : { &singleTree, &editsTree, &assetsTree, &exportsTree })
        tree->setRootItem (nullptr);
}

juce::Button& MediaListComponent::getViewOptionsButton() noexcept
{
    return *viewOptionsButton;
}

//==============================================================================
juce::Array<juce::TreeView*> MediaListComponent::getTreeViews() const
{
    // The casts let a const method hand out trees that callers change. Hidden panels are included,
    // so callers that draw have to test visibility themselves.
    if (detailed)
        return { const_cast<TreeViewWhichIgnoresFileDrag*> (&editsTree),
                 const_cast<TreeViewWhichIgnoresFileDrag*> (&assetsTree),
                 const_cast<TreeViewWhichIgnoresFileDrag*> (&exportsTree) };

    return { const_cast<TreeViewWhichIgnoresFileDrag*> (&singleTree) };
}

juce::Array<MediaListComponent::RootItem*> MediaListComponent::getRootItems() const
{
    if (detailed)
        return { editsRoot.get(), assetsRoot.get(), exportsRoot.get() };

    return { singleRoot.get() };
}

bool MediaListComponent::isShowingProject (const Project* p) const noexcept
{
    // A null project is never being shown, not even by an empty list.
    return p != nullptr && project.get() == p;
}

// Adds up the rows of the folders in the current mode. Panels switched off are still filled, so
// hiding the exports does not lower the count.
int MediaListComponent::getTotalItemCount() const
{
    int total = 0;

    for (auto* root : getRootItems())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            total += root->getSubItem (i)->getNumSubItems();

    return total;
}

void MediaListComponent::updateItemCountLabel()
{
    countLabel.setText (getItemCountText (getTotalItemCount()), juce::dontSendNotification);
}

// Null as soon as one link is absent: no window manager, window, content or project tab.
MediaListComponent* MediaListComponent::findInMainWindow()
{
    if (auto* windows = WindowManager::getInstance())
        if (auto* window = windows->getActiveOrFirstMainWindow())
            if (auto* content = window->getContent())
                if (auto* tab = content->getProjectTab())
                    return tab->getMediaList();

    return nullptr;
}

// Goes through all main windows, because the same project can be on show in more than one of them.
void MediaListComponent::clearEveryListShowing (const Project& p)
{
    if (auto* windows = WindowManager::getInstance())
        for (auto* window : windows->getWindows())
            if (auto* content = window->getContent())
                if (auto* tab = content->getProjectTab())
                    if (auto* list = tab->getMediaList(); list != nullptr && list->isShowingProject (&p))
                        list->clear();
}

//==============================================================================
void MediaListComponent::setShownProject (Project::Ptr newProject)
{
    // Without this return, showing the same project again would remove and add the listener for
    // nothing.
    if (newProject == project)
        return;

    // The old project has to be let go before the pointer is replaced, or it would keep calling a
    // list that no longer shows it.
    if (project != nullptr)
        project->removeSelectableListener (this);

    project = std::move (newProject);

    if (project != nullptr)
        project->addSelectableListener (this);
}

// The pointer is taken by value on purpose: callers pass the member itself, which clear() sets to
// null, and the copy keeps the project alive until addItems stores it again.
void MediaListComponent::setProject (Project::Ptr p)
{
    clear();
    titleLabel.setText ({}, juce::dontSendNotification);
    updateItemCountLabel();

    if (p != nullptr)
        addItems (p->getAllItemIDs(), TRANS ("All items in project") + ": " + p->getName().quoted ('\''), p);
}

void MediaListComponent::clear()
{
    // Rebuilding the folders is what removes the old rows; the roots of the other view mode are
    // not touched.
    for (auto* root : getRootItems())
        root->rebuildFolders();

    titleLabel.setText ({}, juce::dontSendNotification);
    updateItemCountLabel();
    setShownProject (nullptr);
    repaint();
}

// Adds to the rows already there, so a caller that wants a fresh list clears it first, as
// setProject does. The project is set even when no ID gives a row.
void MediaListComponent::addItems (const juce::Array<ProjectItemID>& ids, const juce::String& title, Project::Ptr p)
{
    setShownProject (std::move (p));
    auto roots = getRootItems();

    for (auto& id : ids)
    {
        auto row = std::make_unique<MediaItem> (*this, detailed, id);

        // An ID without an item gives no row; the unique_ptr deletes it.
        if (row->getProjectItem() == nullptr)
            continue;

        for (auto* root : roots)
        {
            if (root->acceptsCategory (row->getProjectItem()->getCategory()))
            {
                // The row is released only once a folder is found to take it over. Otherwise it is
                // deleted at the end of this round.
                if (auto* folder = root->findFolderFor (*row))
                    folder->addItemSorted (row.release());

                // The first root that accepts the category settles it, so an item appears in one
                // panel at most.
                break;
            }
        }
    }

    titleLabel.setText (title, juce::dontSendNotification);
    updateItemCountLabel();
    // Cancels a selection update still pending from before the refill. Callers that select rows
    // afterwards start the timer again.
    stopTimer();
}

// The project's change notice. The selection is remembered as IDs because setProject deletes the
// row objects.
void MediaListComponent::selectableObjectChanged (Selectable*)
{
    if (project == nullptr)
        return;

    // The rebuild keeps the rows the user had selected (those whose items are still there).
    juce::Array<ProjectItemID> selected;

    for (auto* tree : getTreeViews())
        for (int i = 0; i < tree->getNumSelectedItems(); ++i)
            if (auto* row = dynamic_cast<MediaItem*> (tree->getSelectedItem (i)))
                selected.add (row->getID());

    setProject (project);

    {
        const juce::ScopedValueSetter<bool> updating (updatingSelection, true);

        for (auto& id : selected)
            selectItemWithID (id);
    }

    // Comes after the reselection, whose own 50 ms this replaces: the selection is passed on once,
    // 100 ms after the last change notice of a burst.
    startTimer (100);
}

//==============================================================================
void MediaListComponent::lookAndFeelChanged()
{
    // The constructor calls this as well, so the transparent tree background it sets first is
    // replaced before anything is painted.
    titleLabel.setColour (juce::Label::textColourId, textColour);
    countLabel.setColour (juce::Label::textColourId, textColour);

    // The trees paint the inside of their frames themselves (opaque): a change of their rows
    // then repaints them alone.
    for (auto* tree : { &singleTree, &editsTree, &assetsTree, &exportsTree })
        tree->setColour (juce::TreeView::backgroundColourId, getTreeBackground());

    auto userFont = GlobalFunctions::getUserSetting (SettingKeys::userFont).toString();
    itemFont = juce::Font (14.0f);

    // An empty setting keeps the default typeface at the same height.
    if (userFont.isNotEmpty())
        itemFont = juce::Font (userFont, 14.0f, juce::Font::plain);

    titleLabel.setFont (juce::Font (15.0f));
    countLabel.setFont (juce::Font (15.0f));
}

void MediaListComponent::resized()
{
    auto r = getLocalBounds().reduced (4);
    auto top = r.removeFromTop (24);

    viewOptionsButton->setBounds (top.removeFromRight (100).withTrimmedLeft (4).reduced (2));
    countLabel.setBounds (top.removeFromRight (150));
    titleLabel.setBounds (top);

    // Taken off before the trees get their space, so the header stays above them in either mode.
    header.setBounds (r.removeFromTop (16).reduced (8, 0).withTrimmedLeft (33));

    auto body = r.reduced (8);

    body.setSize (juce::jmax (0, body.getWidth()), juce::jmax (0, body.getHeight()));

    if (detailed)
    {
        const int shown = panelFlags[0] + panelFlags[1] + panelFlags[2];
        // The gaps are not part of this division, and removeFromLeft gives no more than what is
        // left. For 600 pixels and three panels w is 200: the first two get 200 each, and after
        // two gaps of 16 the last gets 168.
        const int w = body.getWidth() / juce::jmax (1, shown);

        for (int panel = 0; panel < 3; ++panel)
        {
            if (panelFlags[panel])
            {
                panelTrees[panel]->setBounds (body.removeFromLeft (w));
                body.removeFromLeft (16);
            }
        }
    }
    else
    {
        singleTree.setBounds (body);
    }
}

void MediaListComponent::paint (juce::Graphics& g)
{
    // Flat fills and lines only: a part repainted alone (under a closing pop-up) looks exactly as
    // it did when the whole list was painted.
    g.fillAll (containerBackground);
    g.setColour (background);
    g.drawRect (getLocalBounds(), 2);

    for (auto* tree : getTreeViews())
    {
        if (tree->isVisible())
        {
            // Reaches 6 pixels beyond the tree, inside the 8 pixel margin that resized leaves.
            // Between two panels the 16 pixel gap loses 12 to their frames, so 4 stay free.
            auto frame = tree->getBounds().expanded (6);
            g.setColour (getTreeBackground());
            g.fillRect (frame);
            g.setColour (background.darker (0.5f));
            g.drawRect (frame, 1);
        }
    }
}

juce::Colour MediaListComponent::getTreeBackground() const
{
    return containerBackground.overlaidWith (juce::Colours::black.withAlpha (0.4f));
}

void MediaListComponent::buttonClicked (juce::Button* b)
{
    if (b == viewOptionsButton.get())
        showViewOptionsMenu();
}

void MediaListComponent::tableSortOrderChanged (juce::TableHeaderComponent*)
{
    // The rows are sorted again where they are; nothing is refilled, so the selection is kept.
    for (auto* root : getRootItems())
        root->sortAllFolders();
}

void MediaListComponent::tableColumnsChanged (juce::TableHeaderComponent*)
{
    // Moved or hidden columns change how the rows are drawn but not which rows there are, so a
    // repaint is enough.
    for (auto* tree : getTreeViews())
        tree->repaint();
}

void MediaListComponent::tableColumnsResized (juce::TableHeaderComponent*)
{
    for (auto* tree : getTreeViews())
        tree->repaint();
}

//==============================================================================
juce::PopupMenu MediaListComponent::createViewOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (singleList, TRANS ("View as a single list"), true, ! detailed);
    menu.addItem (detailedPanels, TRANS ("View detailed panels"), true, detailed);
    menu.addSeparator();
    // The panel switches are greyed out in the single list, where they have no effect, but keep
    // showing their state.
    menu.addItem (showEdits, TRANS ("Show Edits"), detailed, panelFlags[0]);
    menu.addItem (showAssets, TRANS ("Show Assets"), detailed, panelFlags[1]);
    menu.addItem (showExports, TRANS ("Show Exports"), detailed, panelFlags[2]);
    return menu;
}

void MediaListComponent::showViewOptionsMenu()
{
    // The menu answers later, when the list may already have been deleted; the safe pointer is
    // then null.
    juce::Component::SafePointer<MediaListComponent> self (this);
    auto options = juce::PopupMenu::Options();

    if (auto* button = getButtonUnderMouse())
        options = options.withTargetComponent (button);

    createViewOptionsMenu().showMenuAsync (options, [self] (int result)
    {
        if (self != nullptr)
            self->viewOptionChosen (result);
    });
}

void MediaListComponent::viewOptionChosen (int itemID)
{
    switch (itemID)
    {
        case singleList:      detailed = false; break;
        case detailedPanels:  detailed = true; break;
        case showEdits:
        case showAssets:
        case showExports:     panelFlags.setBit (itemID - showEdits, ! panelFlags[itemID - showEdits]); break;
        default:              break;
    }

    // One panel always stays on. Switching off the edits while they are the only panel clears the
    // last bit, and this sets it again.
    if (panelFlags.isZero())
        panelFlags.setBit (0);

    auto flagsText = panelFlags.toString (2);
    GlobalFunctions::setUserSetting (SettingKeys::projectTabFlags, flagsText.isEmpty() ? juce::String ("0") : flagsText);
    GlobalFunctions::setUserSetting (SettingKeys::singleListProjects, ! detailed);

    // The selection is dropped only when a mode was picked, because the other mode uses different
    // trees. Switching a panel refills the list as well.
    refreshViewMode (itemID == singleList || itemID == detailedPanels);
}

void MediaListComponent::refreshViewMode (bool modeChanged)
{
    singleTree.setVisible (! detailed);

    for (int panel = 0; panel < 3; ++panel)
        panelTrees[panel]->setVisible (detailed && panelFlags[panel]);

    if (modeChanged)
        selectionManager.deselectAll();

    // Refills the trees of the mode now in force. Passing the member is fine here, as setProject
    // holds its own reference.
    setProject (project);
    resized();
    repaint();
}

//==============================================================================
void MediaListComponent::timerCallback()
{
    // The update waits until the button is up: a drag over the rows changes nothing meanwhile.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    // Stopped only after the button check: while the button is down the timer keeps running and
    // tries again at its interval.
    stopTimer();

    if (! isShowing())
        return;

    auto trees = getTreeViews();
    int n = 0;

    for (auto* tree : trees)
        n += tree->getNumSelectedItems();

    // With several rows the old selection is dropped once and the items are then added one by one.
    // With no row selected the selection manager is left alone, so things selected elsewhere stay
    // selected.
    if (n > 1)
        selectionManager.deselectAll();

    auto* manager = ProjectManager::getInstanceWithoutCreating();

    for (auto* tree : trees)
        for (int i = 0; i < tree->getNumSelectedItems(); ++i)
            if (auto* row = dynamic_cast<MediaItem*> (tree->getSelectedItem (i)))
                if (auto item = manager != nullptr ? manager->getProjectItem (row->getID()) : nullptr)
                    selectionManager.select (item.get(), n > 1);
}

void MediaListComponent::deselectInOtherTrees (RootItem* root)
{
    // Restored when the method returns, also if it was already set by a caller.
    const juce::ScopedValueSetter<bool> updating (updatingSelection, true);

    for (auto* tree : getTreeViews())
    {
        if (tree->getRootItem() == root || tree->getRootItem() == nullptr)
            continue;

        // A std::function rather than auto, because the lambda calls itself to reach the folders
        // and the rows below them.
        std::function<void (juce::TreeViewItem&)> deselect = [&] (juce::TreeViewItem& item)
        {
            item.setSelected (false, false);

            for (int i = 0; i < item.getNumSubItems(); ++i)
                deselect (*item.getSubItem (i));
        };

        deselect (*tree->getRootItem());
    }
}

void MediaListComponent::selectItemWithID (ProjectItemID id)
{
    // Added to what is selected: the rows' own callbacks would clear the other panels.
    const juce::ScopedValueSetter<bool> updating (updatingSelection, true);

    for (auto* root : getRootItems())
    {
        for (int i = 0; i < root->getNumSubItems(); ++i)
        {
            auto* folder = root->getSubItem (i);

            for (int j = 0; j < folder->getNumSubItems(); ++j)
            {
                if (auto* row = dynamic_cast<MediaItem*> (folder->getSubItem (j)); row != nullptr && row->getID() == id)
                {
                    // false leaves the other selected rows as they are, so repeated calls build up
                    // a selection.
                    row->setSelected (true, false);
                    // Each call starts the wait afresh, so a series of calls leads to one update
                    // after the last.
                    startTimer (50);
                    break;
                }
            }
        }
    }
}

void MediaListComponent::selectAllItems()
{
    grabKeyboardFocus();

    {
        // Every panel's rows: the rows' own callbacks would clear the other panels.
        const juce::ScopedValueSetter<bool> updating (updatingSelection, true);
        forEachRow (getRootItems(), [] (MediaItem& row) { row.setSelected (true, false); });
    }

    // Started outside the block, when updatingSelection has its earlier value again.
    startTimer (50);
}

void MediaListComponent::focusAndUpdateSelection()
{
    grabKeyboardFocus();
    startTimer (10);
}

//==============================================================================
void MediaListComponent::copySelectionToClipboard()
{
    auto items = findSelectedItems (getTreeViews());
    auto* clipboard = Clipboard::getInstance();

    if (items.isEmpty() || clipboard == nullptr)
        return;

    // The class of the first item makes the entries for all of them.
    auto* itemClass = SelectableClass::findClassFor (items.getFirst().get());

    if (itemClass == nullptr)
        return;

    SelectableClass::AddClipboardEntryParams params;

    for (auto& item : items)
        params.items.add (item.get());

    itemClass->addClipboardEntriesFor (params);

    if (params.list.isEmpty())
        return;

    // Replaces earlier entries of the same tag and leaves other kinds on the clipboard. It waits
    // until there is something to add, so a copy that yields nothing does not lose the old
    // entries.
    clipboard->removeEntriesOfType (params.list.getFirst()->getTagName());

    for (auto* entry : params.list)
        clipboard->addEntry (*entry);
}

void MediaListComponent::pasteSelectionIntoCurrentEdit (MainWindow& window)
{
    auto* content = window.getContent();
    auto* clipboard = Clipboard::getInstance();

    if (content == nullptr || clipboard == nullptr)
        return;

    // Comes first because it decides which Edit is current. If there is none, the method ends
    // before the clipboard is touched.
    content->showLastEditTab();

    if (content->getCurrentEdit() == nullptr)
        return;

    // The paste goes through the clipboard; what the user had copied comes back afterwards.
    juce::OwnedArray<juce::XmlElement> usersEntries;

    // Copies, since the clear() below removes the originals.
    for (int i = 0; i < clipboard->getNumEntries(); ++i)
        usersEntries.add (new juce::XmlElement (*clipboard->getEntry (i)));

    // Emptied completely, so that the paste finds the selected items and nothing the user had
    // copied. With no row selected it finds an empty clipboard.
    clipboard->clear();
    copySelectionToClipboard();

    // The paste has to be finished when this returns, because the clipboard is emptied right after
    // it.
    if (auto* commands = FervalineCommandManager::getInstance())
        commands->invokeDirectly (pasteCommand, false);

    clipboard->clear();

    for (auto* entry : usersEntries)
        clipboard->addEntry (*entry);
}

void MediaListComponent::pasteFromClipboard()
{
    if (project == nullptr)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("You need to view a project's contents to be able to paste things into it"));
        return;
    }

    // The rows follow from the project's change notice.
    auto target = project;
    ClipboardCommands::pasteIntoProject (*target);
}

void MediaListComponent::importDroppedFiles (const juce::Array<juce::File>& files)
{
    if (project == nullptr)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Before drag-and-dropping audio files, select a project to which they should be added."));
        return;
    }

    juce::Array<ProjectItem::Ptr> results;
    // Holds the project through the import, whatever the list shows by the time it ends.
    auto target = project;
    importFilesIntoProject (*target, files, results, false);

    if (! results.isEmpty())
    {
        // The rows follow the project's change notice, which may still be on its way.
        if (project != nullptr)
            setProject (project);

        // Selects the first imported item alone, and only now, since its row has to exist to be
        // found.
        selectItemWithID (results.getFirst()->getID());
    }
}
