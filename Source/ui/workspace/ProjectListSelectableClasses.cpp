/*
 * Presents selected folder rows and missing-project rows as property panels. For each kind,
 * createPropertySet lays out the rows, getProperty supplies their text, and setProperty carries
 * out an edit or button press; the three agree only through the shared key functions. Actions work
 * on the list's ValueTree nodes, directly or through ProjectListComponent and the folder menu, and
 * the tree rows catch up by listening. The registration at the end ties each row type to the class
 * that presents it.
 */
#include "ProjectListSelectableClasses.h"
#include "ProjectListClasses.h"
#include "ProjectListComponent.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace ProjectListClasses;

namespace
{
    // The folder rows' keys; "addlibraryproj" has no row but is understood. Made on use: a
    // PropertyId at static initialisation would meet the id table unmade.
    PropertyId nameKey()                { return PropertyId ("Name"); }
    PropertyId addProjectKey()          { return PropertyId ("addproj"); }
    PropertyId newProjectKey()          { return PropertyId ("newproj"); }
    PropertyId addSubFolderKey()        { return PropertyId ("addSubFolder"); }
    PropertyId deleteFolderKey()        { return PropertyId ("deletefolder"); }
    PropertyId addLibraryProjectKey()   { return PropertyId ("addlibraryproj"); }

    // The folder menu's item IDs these keys run.
    enum MenuItem { openProject = 1, newProject = 2, subFolder = 7, deleteFolder = 8 };

    // Picks out the rows of one type and skips anything else in a mixed selection, keeping the
    // selection's order. The pointers belong to the tree's parent rows and last only until a
    // rebuild, so code that changes the list must hold nodes instead.
    template <typename RowType>
    juce::Array<RowType*> rowsOf (const fervaline_engine::SelectableList& selection)
    {
        juce::Array<RowType*> rows;

        for (auto* s : selection)
            if (auto* row = dynamic_cast<RowType*> (s))
                rows.add (row);

        return rows;
    }

    // These IDs are made from translated text and so vary with the language. Layout and handlers
    // have to get them from here, never from a literal, or they stop matching.
    PropertyId fileKey()        { return PropertyId (TRANS ("File")); }
    PropertyId closeKey()       { return PropertyId (TRANS ("Close Project")); }
}

//==============================================================================
PropertyCompSet FolderNodeSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto folders = rowsOf<FolderNode> (selection);

    // With no folder row selected the set stays empty.
    if (folders.isEmpty())
        return set;

    // The two top folders have no name row and no delete row; their other rows move up one.
    const bool top = folders.getFirst()->isTopLevelFolder();
    // A user folder has its buttons at 1, 2 and 4, with delete at 5; a top folder has them at 0, 1
    // and 3. The first selected folder decides the layout for the whole selection.
    const int shift = top ? 1 : 0;

    if (! top)
        set.addStringProperty (nameKey(), TRANS ("Changes the name of the current folder"), 0, 0, 10, 1, false, false, 2.0f);

    set.addButton (addProjectKey(), TRANS ("Adds an existing project to the active project list"), 3, 0, 1 - shift, 10, 1);
    set.addButton (newProjectKey(), TRANS ("Creates a new project"), 3, 0, 2 - shift, 10, 1);
    set.addButton (addSubFolderKey(), TRANS ("Creates a new sub folder"), 3, 0, 4 - shift, 10, 1);

    if (! top)
        set.addButton (deleteFolderKey(), TRANS ("Deletes the current folder"), 2, 0, 5, 10, 1);

    return set;
}

juce::var FolderNodeSelectableClass::getProperty (const GetPropertyRequest& request)
{
    auto folders = rowsOf<FolderNode> (request.selection);

    if (folders.isEmpty())
        return {};

    // With several folders selected, the first one's name is shown. The other keys return button
    // captions, and an unknown key gives a void value.
    if (request.id == nameKey())               return folders.getFirst()->getNode()["name"].toString();
    if (request.id == addProjectKey())         return TRANS ("Load a project or archive") + "...";
    if (request.id == newProjectKey())         return TRANS ("Create a new project") + "...";
    if (request.id == addSubFolderKey())       return TRANS ("Create sub folder") + "...";
    if (request.id == deleteFolderKey())       return TRANS ("Delete folder");
    if (request.id == addLibraryProjectKey())  return TRANS ("Load a library project") + "...";

    return {};
}

void FolderNodeSelectableClass::setProperty (const SetPropertyRequest& request)
{
    // The rows can go while an action runs (the list rebuilds): their nodes are taken first.
    juce::Array<juce::ValueTree> nodes;

    // Renaming passes over the top folders even in a mixed selection: with Library Projects and
    // Drums selected, typing Kits renames only Drums. A ValueTree keeps its node alive by
    // reference count, so the copies outlast the rows.
    for (auto* folder : rowsOf<FolderNode> (request.selection))
        if (! folder->isTopLevelFolder() || request.id != nameKey())
            nodes.add (folder->getNode());

    // The action runs once per folder, so a button that asks something asks again for each
    // selected one.
    for (auto node : nodes)
    {
        // The null undo manager means a rename can't be undone.
        if (request.id == nameKey())
            node.setProperty ("name", request.value.toString(), nullptr);
        else if (request.id == addProjectKey())
            ProjectListComponent::loadProjectOrArchive (node);
        else if (request.id == addSubFolderKey())
            ProjectListComponent::createProjectFolder (node);
        else if (request.id == addLibraryProjectKey())
            ProjectListComponent::addProjectsToFolder (false, node);
        else if (request.id == newProjectKey() || request.id == deleteFolderKey())
            FolderNode::performMenuItemOn (node, request.id == newProjectKey() ? newProject : deleteFolder);
    }

    // Done once after the loop, so several renamed folders cost one refresh.
    if (request.id == nameKey())
        fervaline_engine::ApplicationServices::get().refreshAllProjectTabs();
}

//==============================================================================
PropertyCompSet MissingProjectNodeSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    PropertyCompSet set (selection);

    if (rowsOf<MissingProjectNode> (selection).isEmpty())
        return set;

    set.addFileProperty (fileKey(), {}, 0, 0, 16, 1, false, 2.0f);
    set.addButton (closeKey(), TRANS ("Removed this project from the list"), 2, 0, 1, 10, 1);
    return set;
}

juce::var MissingProjectNodeSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // Only the file row has a value here; the close button's key falls through to the void value.
    auto rows = rowsOf<MissingProjectNode> (request.selection);

    if (! rows.isEmpty() && request.id == fileKey())
        return rows.getFirst()->getFilePath();

    return {};
}

void MissingProjectNodeSelectableClass::setProperty (const SetPropertyRequest& request)
{
    auto rows = rowsOf<MissingProjectNode> (request.selection);

    if (rows.isEmpty())
        return;

    // Any other value for the file row has no effect, so the stored path can't be edited from
    // here.
    if (request.id == fileKey() && request.value.toString() == "$browse")
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Show the folder containing this project"));

        // The folder that should hold the file (it may be gone too: its nearest existing parent).
        if (fervaline_engine::ApplicationServices::get().showMenu (menu) == 1)
        {
            auto folder = juce::File::createFileWithoutCheckingPath (rows.getFirst()->getFilePath()).getParentDirectory();

            // Climbs until a directory exists: for /a/b/c.fervaline with b gone it stops at /a. A
            // root is its own parent, which is what ends the loop when nothing on the way exists.
            while (! folder.isDirectory() && folder != folder.getParentDirectory())
                folder = folder.getParentDirectory();

            openWithSystemHandler (folder);
        }

        return;
    }

    if (request.id == closeKey())
    {
        // Collected before the first removal, since removing an entry makes its folder rebuild and
        // delete the rows.
        juce::Array<juce::ValueTree> nodes;

        for (auto* row : rows)
            nodes.add (row->getNode());

        // Only the list entry goes, without undo; nothing on disk is touched. Each node is removed
        // from its own parent, so the selection may span several folders.
        for (auto node : nodes)
            node.getParent().removeChild (node, nullptr);
    }
}

//==============================================================================
void registerProjectListSelectableClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<FolderNodeSelectableClass, FolderNode>();
    registrations.add<MissingProjectNodeSelectableClass, MissingProjectNode>();
    registrations.add<ProjectNodeSelectableClass, ProjectNode>();
}
