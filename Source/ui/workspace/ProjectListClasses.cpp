/*
 * Builds and runs the rows of the project tree, each of which wraps one ValueTree entry of the
 * project list. FolderNode listens to its entry and answers changed children with an asynchronous
 * rebuild, which recreates the rows and puts openness and selection back. The menu and drop
 * handlers therefore change the entries, not the rows, and let the rebuild follow. A selected
 * project row drives the selection manager and the media list, except while the owner's restoring
 * flag is set.
 */
#include "ProjectListClasses.h"
#include "FileImport.h"
#include "ProjectFolderOperations.h"
#include "ProjectListComponent.h"
#include "MediaListComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../PredefinedGraphics.h"
#include "../mainwindow/TabWithMenu.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace ProjectListClasses
{

namespace
{
    fervaline_engine::ApplicationServices& services()   { return fervaline_engine::ApplicationServices::get(); }

    juce::Path iconFromFont (juce::juce_wchar codePoint)
    {
        return PredefinedGraphics::getInstance().getIconPath (codePoint);
    }

    void refreshAllProjectTabs()
    {
        services().refreshAllProjectTabs();
    }
}

namespace
{
    // Gathers the entries of selected rows at any depth below row, which is not itself included.
    // Entries are kept and not rows, because the rows are about to be deleted while a ValueTree
    // still refers to the same data.
    void collectSelectedNodes (juce::TreeViewItem& row, juce::Array<juce::ValueTree>& nodes)
    {
        for (int i = 0; i < row.getNumSubItems(); ++i)
        {
            if (auto* sub = dynamic_cast<NodeBase*> (row.getSubItem (i)))
            {
                if (sub->isSelected())
                    nodes.add (sub->getNode());

                collectSelectedNodes (*sub, nodes);
            }
        }
    }

    // Looks for the entries again among the new rows; one that has no row any more is passed over.
    // The second argument of setSelected is false so that a selection of several rows survives.
    void reselectNodes (juce::TreeViewItem& row, const juce::Array<juce::ValueTree>& nodes)
    {
        for (int i = 0; i < row.getNumSubItems() && ! nodes.isEmpty(); ++i)
        {
            if (auto* sub = dynamic_cast<NodeBase*> (row.getSubItem (i)))
            {
                if (nodes.contains (sub->getNode()) && ! sub->isSelected())
                    sub->setSelected (true, false);

                reselectNodes (*sub, nodes);
            }
        }
    }
}

// The order matters: a juce::File must be given an absolute path, so an empty or relative one is
// turned away before a File is made from it.
bool isUsableProjectFile (const juce::ValueTree& entry)
{
    auto path = entry["file"].toString();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

//==============================================================================
NodeBase::NodeBase (ProjectListComponent& o, juce::ValueTree n)
    : owner (o), node (std::move (n))
{
    setLinesDrawnForSubItems (false);
}

NodeBase::~NodeBase()
{
    notifyListenersOfDeletion();
}

// The tree view stores openness under these names, so they must differ between siblings and last
// across a rebuild. The third child, if it has no uid, is called "!2", a name that holds only
// while the order stays the same.
juce::String NodeBase::getUniqueName() const
{
    // The manager gives every entry a uid when it saves; an entry added since has none yet.
    auto uid = node["uid"].toString();
    return uid.isNotEmpty() ? uid : "!" + juce::String (node.getParent().indexOf (node));
}

juce::Colour NodeBase::getTextColour() const
{
    return isSelected() ? selectedRowText : textColour;
}

void NodeBase::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        if (auto* methods = dynamic_cast<FervalineLookAndFeelMethods*> (&owner.getLookAndFeel()))
            methods->drawListRowBox (g, { 0, 0, width, height }, mediaListHighlight);
        else
            g.fillAll (mediaListHighlight);
    }

    // For a height of 20 the icon gets a square of 18 from x = 3, the text starts at x = 26 (2 +
    // 20 + 4) and the font is 14 high.
    auto area = juce::Rectangle<int> (0, 0, width, height).reduced (2, 0);
    auto colour = getTextColour();
    auto icon = getIcon();

    if (! icon.isEmpty())
    {
        g.setColour (colour);
        auto square = area.withWidth (height).reduced (1).toFloat();
        g.fillPath (icon, icon.getTransformToScaleToFit (square, true));
    }

    area.removeFromLeft (height + 4);

    g.setColour (colour);
    g.setFont (juce::Font ((float) height * 0.7f, isSelected() ? juce::Font::bold : juce::Font::plain));
    g.drawText (getText(), area, juce::Justification::centredLeft, true);
}

// An empty var tells the tree view not to start a drag, so fixed entries such as ACTIVE stay put.
juce::var NodeBase::getDragSourceDescription()
{
    if (node.hasType ("FOLDER") || node.hasType ("PROJECT"))
        return dragDescription;

    return {};
}

//==============================================================================
ProjectNode::ProjectNode (ProjectListComponent& o, juce::ValueTree n, fervaline_engine::Project::Ptr p)
    : NodeBase (o, std::move (n)), project (std::move (p))
{
}

// The project is used unchecked in this class; refreshSubItems makes such a row only when the
// manager returned a project.
juce::String ProjectNode::getText() const       { return project->getName(); }
juce::Path ProjectNode::getIcon() const         { return iconFromFont (0xf0c5); }

juce::String ProjectNode::getTooltip()
{
    return TRANS ("Click to view the items in this project") + "$projecttreeitem";
}

void ProjectNode::itemSelectionChanged (bool isNowSelected)
{
    // A rebuild selects rows again without the user having done anything, and must not replace the
    // selection or the media list's contents.
    if (! isNowSelected || owner.isRestoringRows())
        return;

    owner.getSelectionManager().selectOnly (project.get());
    owner.showSelectedProjectInMediaList();
}

// On a row already selected, setSelected would report no change, so the handler is called directly
// to bring this project back into the media list.
void ProjectNode::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // A right click acts on this project: it is selected and shown first.
    if (! isSelected())
        setSelected (true, true);
    else
        itemSelectionChanged (true);

    showMenu();
}

void ProjectNode::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Unpack an archive into this project") + "...");
    menu.addItem (2, TRANS ("Close this project"));
    menu.addItem (3, TRANS ("Show the folder containing this project"));
    menu.addItem (4, TRANS ("Move the folder containing this project") + "...");
    menu.addItem (5, TRANS ("Delete the folder containing this project") + "...");

    // The row may go while the menu runs (the list can change under it): keep what it needs.
    auto p = project;
    auto* manager = fervaline_engine::ProjectManager::getInstance();

    // The menu runs until the user has chosen, so from here on only p and manager may be used, not
    // the row's members.
    switch (services().showMenu (menu))
    {
        case 1:  importArchiveIntoProject (*p); break;

        case 2:
            MediaListComponent::clearEveryListShowing (*p);

            if (manager != nullptr)
                manager->removeProject (p->getFile());

            break;

        case 3:  openWithSystemHandler (p->getDirectory()); break;
        case 4:  moveProject (p); break;
        case 5:  deleteProject (p); break;
        default: break;
    }
}

//==============================================================================
MissingProjectNode::MissingProjectNode (ProjectListComponent& o, juce::ValueTree n)
    : NodeBase (o, std::move (n)), filePath (node["file"].toString())
{
}

// The stored path may be empty or relative, which the File constructor does not accept; this
// function takes it as it is.
juce::String MissingProjectNode::getText() const    { return juce::File::createFileWithoutCheckingPath (filePath).getFileName(); }
juce::Path MissingProjectNode::getIcon() const      { return iconFromFont (0xf0c5); }

juce::Colour MissingProjectNode::getTextColour() const
{
    return NodeBase::getTextColour().withMultipliedAlpha (0.5f);
}

juce::String MissingProjectNode::getTooltip()
{
    return TRANS ("Project file missing") + "$projecttreeitem";
}

// There is no project to show, so the row itself becomes the selected object and the media list
// stays as it is.
void MissingProjectNode::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        owner.getSelectionManager().select (this, true);
}

void MissingProjectNode::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Close this project"));

    if (services().showMenu (menu) == 1)
    {
        auto n = node;      // this row goes with its entry
        n.getParent().removeChild (n, nullptr);
    }
}

//==============================================================================
FolderNode::FolderNode (ProjectListComponent& o, juce::ValueTree n)
    : NodeBase (o, std::move (n))
{
    node.addListener (this);
}

FolderNode::~FolderNode()
{
    node.removeListener (this);
}

bool FolderNode::isTopLevelFolder() const
{
    return node.hasType ("ACTIVE") || node.hasType ("LIBRARY") || node.hasType ("ROOT");
}

juce::String FolderNode::getText() const
{
    if (node.hasType ("ACTIVE"))    return TRANS ("Active Projects");
    if (node.hasType ("LIBRARY"))   return TRANS ("Library Projects");

    return node["name"].toString();
}

juce::Path FolderNode::getIcon() const          { return iconFromFont (0xf07b); }

juce::String FolderNode::getTooltip()
{
    return TRANS ("Click to open or create projects") + "$activeprojectsnode";
}

bool FolderNode::isOpenedByDefault() const
{
    // Before the row is in a tree it has no openness of its own: rows open by default.
    return getOwnerView() == nullptr || isOpen();
}

// Throws away the rows below and builds them from the entries. A closed folder is left empty and
// filled when itemOpennessChanged calls this again on opening.
void FolderNode::refreshSubItems()
{
    cancelPendingUpdate();

    // Keeps the openness and the selection of the rows below across the rebuild.
    auto state = getNumSubItems() > 0 ? getOpennessState() : nullptr;
    juce::Array<juce::ValueTree> selectedNodes;
    // Must come before clearSubItems, which deletes the rows that hold the selection.
    collectSelectedNodes (*this, selectedNodes);
    clearSubItems();

    if (! isOpenedByDefault())
        return;

    auto* manager = fervaline_engine::ProjectManager::getInstance();

    for (auto child : node)
    {
        if (child.hasType ("TEMP"))
            continue;

        // A file that cannot be used still gets a dimmed row; a usable one gets a row only if the
        // manager returns a project for it.
        if (child.hasType ("PROJECT"))
        {
            if (! isUsableProjectFile (child))
                addSubItem (new MissingProjectNode (owner, child));
            else if (auto project = manager != nullptr ? manager->getProjectForNode (child) : nullptr)
                addSubItem (new ProjectNode (owner, child, project));

            continue;
        }

        auto* folder = new FolderNode (owner, child);
        // Attached before it is filled, so that the new row already knows its tree view when
        // isOpenedByDefault asks.
        addSubItem (folder);
        folder->refreshSubItems();
    }

    // Keeps project rows quiet while the state is put back. Opening a folder may rebuild it and
    // enter this code again; the inner setter then restores true, so the flag holds until the
    // outer rebuild ends.
    const juce::ScopedValueSetter<bool> restoring (owner.getRestoringRowsFlag(), true);

    if (state != nullptr)
        restoreOpennessState (*state);

    // Comes after the openness, because opening a folder creates rows that may have to be
    // selected.
    reselectNodes (*this, selectedNodes);
}

// Runs waiting rebuilds at once, from the top down: this row's own rebuild replaces its subfolder
// rows, so only the new ones are visited.
void FolderNode::flushPendingRebuilds()
{
    handleUpdateNowIfNeeded();

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* folder = dynamic_cast<FolderNode*> (getSubItem (i)))
            folder->flushPendingRebuilds();
}

void FolderNode::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        refreshSubItems();
}

void FolderNode::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected)
        owner.getSelectionManager().select (this, true);
}

void FolderNode::childrenChanged (juce::ValueTree& parent)
{
    // A listener on a ValueTree also hears about deeper levels, where each subfolder's row does
    // its own rebuild, so only direct children count. The asynchronous update turns a burst of
    // changes into one rebuild.
    if (parent == node)
        triggerAsyncUpdate();
}

void FolderNode::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (auto* view = getOwnerView())
        view->repaint();
}

void FolderNode::handleAsyncUpdate()
{
    refreshSubItems();
}

void FolderNode::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        performMenuItem (services().showMenu (createMenu()));
}

// The ids are the ones performMenuItemOn switches on. Recent projects count up from 100, so the
// fixed ids must stay below that: the third recent one gets 102.
juce::PopupMenu FolderNode::createMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (2, TRANS ("Create a new project") + "...");
    menu.addItem (1, TRANS ("Open a project or archive") + "...");
    menu.addItem (9, TRANS ("Open multiple projects") + "...");

    if (auto* manager = fervaline_engine::ProjectManager::getInstance())
    {
        auto recent = manager->getRecentProjects (true);

        if (! recent.isEmpty())
        {
            juce::PopupMenu sub;

            for (int i = 0; i < recent.size(); ++i)
                sub.addItem (100 + i, recent[i]);

            menu.addSubMenu (TRANS ("Load recent project"), sub);
        }
    }

    menu.addSeparator();
    menu.addItem (10, TRANS ("Sort"));
    menu.addItem (7, TRANS ("Create a new subfolder") + "...");
    menu.addItem (8, TRANS ("Delete folder"), ! (node.hasType ("ACTIVE") || node.hasType ("LIBRARY")));
    return menu;
}

void FolderNode::performMenuItemOn (juce::ValueTree folder, int itemID)
{
    auto* manager = fervaline_engine::ProjectManager::getInstance();

    if (manager == nullptr || itemID == 0)
        return;

    switch (itemID)
    {
        case 1:  ProjectListComponent::loadProjectOrArchive (folder); break;
        case 2:
            TabWithMenu::createNewProject ({}, folder);
            manager->saveList();
            refreshAllProjectTabs();
            break;

        case 7:  ProjectListComponent::createProjectFolder (folder); break;
        case 9:  ProjectListComponent::addProjectsToFolder (true, folder); break;

        case 8:
            // The type is checked here as well as in the menu, so only an ordinary FOLDER entry
            // can be removed. It goes with everything listed under it; no file on disk is deleted
            // here.
            if (folder.hasType ("FOLDER")
                 && services().showOkCancelBox (TRANS ("Delete folder"), TRANS ("Are you sure you want to delete this folder?"),
                                                TRANS ("Delete"), TRANS ("No")))
            {
                folder.getParent().removeChild (folder, nullptr);
                refreshAllProjectTabs();
            }

            break;

        case 10:
            sortFolderContents (folder);
            refreshAllProjectTabs();
            break;

        default:
            if (itemID >= 100)
            {
                // The list is read again, so an index that no longer exists gives an empty string
                // and nothing happens; id 102 means recent[2].
                auto recent = manager->getRecentProjects (false);

                if (auto file = recent[itemID - 100]; file.isNotEmpty())
                {
                    if (auto project = manager->addProjectToFolder (juce::File (file), true, -1, folder))
                        ProjectListComponent::showProjectInProjectsTab (*project);
                    else
                        fervaline_engine::GlobalFunctions::showBubbleMessage (TRANS ("Couldn't load the project file") + "\n" + file);
                }
            }

            break;
    }
}

bool FolderNode::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == dragDescription;
}

void FolderNode::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    // The drag may start in the tree view itself or in a component inside it, so the parents are
    // searched too. Folder and project rows share one description, so the dragged one is taken to
    // be the tree's first selected row.
    auto* sourceTree = dynamic_cast<juce::TreeView*> (details.sourceComponent.get());

    if (sourceTree == nullptr && details.sourceComponent != nullptr)
        sourceTree = details.sourceComponent->findParentComponentOfClass<juce::TreeView>();

    auto* dragged = sourceTree != nullptr ? dynamic_cast<NodeBase*> (sourceTree->getSelectedItem (0)) : nullptr;

    if (dragged == nullptr)
        return;

    auto entry = dragged->getNode();

    // A folder dropped into itself or into one of its own subfolders would cut that branch off
    // from the list.
    if (entry == node || node.isAChildOf (entry) || ! (entry.hasType ("FOLDER") || entry.hasType ("PROJECT")))
        return;

    // The insert index counts rows; hidden entries (the temporary projects) sit between them.
    int index = -1;

    // With the entries TEMP, A, B the rows are A and B, so a drop before row 1 gives index 2. A
    // drop after the last row finds no row and keeps -1, which makes addChild append.
    if (auto* rowAtIndex = dynamic_cast<NodeBase*> (getSubItem (insertIndex)))
        index = node.indexOf (rowAtIndex->getNode());

    auto oldParent = entry.getParent();

    // Taking the entry out moves later ones down by one: in A, B, C, dropping A before C gives
    // index 2, lowered to 1, and the result is B, A, C.
    if (oldParent == node && index > node.indexOf (entry))
        --index;

    // A ValueTree can have one parent only, so it is removed first; entry keeps the data alive in
    // between.
    oldParent.removeChild (entry, nullptr);
    node.addChild (entry, index, nullptr);
    refreshAllProjectTabs();
}

//==============================================================================
RootNode::RootNode (ProjectListComponent& o, juce::ValueTree rootNode)
    : FolderNode (o, std::move (rootNode))
{
}

//==============================================================================
ProjectNode* findProjectNode (juce::TreeViewItem* row, const fervaline_engine::Project& project)
{
    if (row == nullptr)
        return nullptr;

    if (auto* projectRow = dynamic_cast<ProjectNode*> (row); projectRow != nullptr && projectRow->getProject().get() == &project)
        return projectRow;

    // Searches depth first, from the last row up; a closed folder whose rows were not built cannot
    // yield a match.
    for (int i = row->getNumSubItems(); --i >= 0;)
        if (auto* found = findProjectNode (row->getSubItem (i), project))
            return found;

    return nullptr;
}

int compareProjectListEntries (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.hasType ("PROJECT") && b.hasType ("PROJECT"))
    {
        if (! isUsableProjectFile (a) || ! isUsableProjectFile (b))
            return 0;

        auto* manager = fervaline_engine::ProjectManager::getInstance();
        auto pa = manager != nullptr ? manager->getProjectForNode (a) : nullptr;
        auto pb = manager != nullptr ? manager->getProjectForNode (b) : nullptr;

        return pa != nullptr && pb != nullptr ? pa->getName().compareIgnoreCase (pb->getName()) : 0;
    }

    if (a.hasType ("FOLDER") && b.hasType ("FOLDER"))
        return a["name"].toString().compareIgnoreCase (b["name"].toString());

    // Decides between different types: folders (1) come before projects (2), and anything else (0)
    // before both. A folder against a project gives 1 - 2 = -1.
    auto rank = [] (const juce::ValueTree& v) { return v.hasType ("FOLDER") ? 1 : v.hasType ("PROJECT") ? 2 : 0; };
    return rank (a) - rank (b);
}

void sortFolderContents (juce::ValueTree folder)
{
    struct Comparator
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            return compareProjectListEntries (a, b);
        }
    };

    Comparator comparator;
    // The last argument keeps entries that compare as equal in their present order. Subfolders are
    // moved as a whole and not sorted inside.
    folder.sort (comparator, nullptr, true);
}

} // namespace ProjectListClasses
