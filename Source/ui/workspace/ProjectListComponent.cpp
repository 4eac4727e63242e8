/*
 * Shows the project manager's folder tree as rows, finds and selects a project's row, and runs the
 * actions that load, add or create list entries. The static actions change the list through the
 * manager and a folder node, not through rows; the rows follow by listening to those nodes. A
 * project that was just loaded goes on to the active window's tab, which ends in selectProject on
 * that tab's list. Because rows are rebuilt later than the nodes change, selectProject first
 * flushes pending rebuilds and only then walks down the folders.
 */
#include "ProjectListComponent.h"
#include "MediaListComponent.h"
#include "ProjectListClasses.h"
#include "SearchComponent.h"
#include "../ColourVariables.h"

#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/ProjectTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace ProjectListClasses;

namespace
{
    // Looks at direct sub-rows only. ValueTrees compare equal when they refer to the same node, so
    // two folders with the same name are still told apart.
    NodeBase* findSubRowFor (juce::TreeViewItem& row, const juce::ValueTree& node)
    {
        for (int i = 0; i < row.getNumSubItems(); ++i)
            if (auto* sub = dynamic_cast<NodeBase*> (row.getSubItem (i)); sub != nullptr && sub->getNode() == node)
                return sub;

        return nullptr;
    }
}

//==============================================================================
ProjectListComponent::ProjectListComponent (fervaline_engine::SelectionManager& manager, MediaListComponent& media)
    : selectionManager (manager), mediaList (media)
{
    tree.setColour (juce::TreeView::backgroundColourId, containerBackground);    // opaque: its rows repaint it alone
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    tree.setRootItemVisible (false);
    tree.setIndentSize (15);
    tree.setDefaultOpenness (true);
    addAndMakeVisible (tree);

    // Without a project manager rootRow stays null, which is why refresh and selectProject check
    // it.
    if (auto* projects = fervaline_engine::ProjectManager::getInstance())
    {
        rootRow = std::make_unique<RootNode> (*this, projects->getFolders());
        tree.setRootItem (rootRow.get());
        rootRow->setOpen (true);
        // Asked for outright, since setOpen reports a change only when the openness really
        // differs.
        rootRow->refreshSubItems();
    }

    search = std::make_unique<SearchComponent> (*this);
    addAndMakeVisible (*search);
}

ProjectListComponent::~ProjectListComponent()
{
    search = nullptr;
    // The tree view doesn't own its root item, and rootRow is destroyed before tree (members go in
    // reverse order), so the tree must let go of the row here.
    tree.setRootItem (nullptr);
}

void ProjectListComponent::refresh()
{
    if (rootRow == nullptr)
        return;

    rootRow->refreshSubItems();

    // The root row is hidden and offers the user nothing to click, so a closed root has to be
    // opened from code.
    if (! rootRow->isOpen())
        rootRow->setOpen (true);

    resized();
}

bool ProjectListComponent::selectProject (const fervaline_engine::Project& project)
{
    auto* projects = fervaline_engine::ProjectManager::getInstance();

    if (rootRow == nullptr || projects == nullptr)
        return false;

    // A project added a moment ago may be in the list but have no row yet, as folder rows rebuild
    // on a later message.
    rootRow->flushPendingRebuilds();

    // The folders from the root down to the project's, each opened (which builds its rows).
    juce::Array<juce::ValueTree> folders;

    // Climbs from the project's folder and puts each parent in front, so the order ends up top
    // down: a project in Active Projects > Drums > Loops gives those three in that order. The root
    // is left out because the walk below starts on its row. With no containing folder the array
    // stays empty and the search covers the whole tree.
    for (auto folder = projects->findFolderContaining (project); folder.isValid() && folder != rootRow->getNode(); folder = folder.getParent())
        folders.insert (0, folder);

    juce::TreeViewItem* row = rootRow.get();

    for (auto& folder : folders)
    {
        auto* sub = findSubRowFor (*row, folder);

        if (sub == nullptr)
            return false;

        // Must come before the next step, which can only find sub-rows that have been built.
        // Folders opened this way stay open even if a later step returns false.
        sub->setOpen (true);
        row = sub;
    }

    // Searching from the folder's own row keeps a project listed in several places to the branch
    // found above.
    auto* projectRow = findProjectNode (row, project);

    if (projectRow == nullptr)
        return false;

    // The second argument deselects the other rows first, so this becomes the only selected row.
    projectRow->setSelected (true, true);
    tree.scrollToKeepItemVisible (projectRow);
    return true;
}

fervaline_engine::Project::Ptr ProjectListComponent::getSelectedProject() const
{
    // The cast gives null both for no selection and for a folder or missing-project row.
    if (auto* row = dynamic_cast<ProjectNode*> (tree.getSelectedItem (0)))
        return row->getProject();

    return {};
}

void ProjectListComponent::showSelectedProjectInMediaList()
{
    mediaList.setProject (getSelectedProject());
}

std::unique_ptr<juce::XmlElement> ProjectListComponent::getOpennessState() const
{
    // The argument includes the scroll position in the state.
    return tree.getOpennessState (true);
}

void ProjectListComponent::restoreOpennessState (const juce::XmlElement& state)
{
    // The argument restores the stored selection as well as the openness.
    tree.restoreOpennessState (state, true);
}

void ProjectListComponent::resized()
{
    // At 200 x 300 the search box gets y 264 to 294 and the tree 184 x 250 at (8, 8). The 2 pixels
    // taken off around the tree are where paint draws its frame, so the two values must change
    // together.
    auto r = getLocalBounds().reduced (6);
    search->setBounds (r.removeFromBottom (30));
    tree.setBounds (r.withTrimmedBottom (4).reduced (2));
}

void ProjectListComponent::paint (juce::Graphics& g)
{
    // Flat, as the media list beside it: a part repainted alone looks as it did before.
    g.fillAll (containerBackground);
    g.setColour (background.darker (0.5f));
    g.drawRect (tree.getBounds().expanded (2), 1);
}

//==============================================================================
void ProjectListComponent::loadProjectOrArchive (juce::ValueTree folder)
{
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto& services = fervaline_engine::ApplicationServices::get();

    if (manager == nullptr)
        return;

    auto file = services.browseForFile (TRANS ("Select a project or archive file to load"),
                                        fervaline_engine::GlobalFunctions::getLastPath ("projectfile"),
                                        "*.fervaline;*.fvlnarch", false);

    // Ends here for a folder or an empty File, before the list is touched.
    if (! file.existsAsFile())
        return;

    if (file.hasFileExtension (".fervaline"))
    {
        if (auto project = manager->addProjectToFolder (file, true, -1, folder))
            showProjectInProjectsTab (*project);
        else
            fervaline_engine::GlobalFunctions::showBubbleMessage (TRANS ("Couldn't load the project file") + "\n" + file.getFullPathName());
    }
    else if (file.hasFileExtension (".fvlnarch"))
    {
        // Unlike a single project, an unpacked archive selects no row from here.
        manager->unpackArchiveFile (file, folder);
    }
    else
    {
        return;
    }

    manager->saveList();
}

void ProjectListComponent::addProjectsToFolder (bool searchWithoutAsking, juce::ValueTree folder)
{
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    auto& services = fervaline_engine::ApplicationServices::get();
    const auto title = TRANS ("Load library projects");

    if (manager == nullptr)
        return;

    auto addAndSelect = [&] (const juce::File& file)
    {
        // Also drops an empty File without a message, so the single-file branch can pass its
        // result straight in.
        if (! file.hasFileExtension (".fervaline"))
            return;

        // Each loaded project is selected in turn, so after a directory search the last one that
        // loaded stays selected.
        if (auto project = manager->addProjectToFolder (file, true, -1, folder))
            showProjectInProjectsTab (*project);
        else
            fervaline_engine::GlobalFunctions::showBubbleMessage (TRANS ("Couldn't load the project file") + "\n" + file.getFullPathName());
    };

    // 1 searches a directory, 2 loads one file and 0 (cancel) matches neither branch below.
    // Starting at 1 makes searchWithoutAsking go straight to the search.
    int choice = 1;

    if (! searchWithoutAsking)
        choice = services.showYesNoCancelBox (title, TRANS ("Do you want to load a single project file, or search a directory for projects?"),
                                              TRANS ("Search"), TRANS ("Load single file"), TRANS ("Cancel"));

    if (choice == 1)
    {
        auto directory = services.browseForFolder (TRANS ("Select a directory to search"),
                                                   fervaline_engine::GlobalFunctions::getLastPath ("projectfile"));

        if (! directory.isDirectory())
            return;

        bool recursive = false;

        // The question about subdirectories is put only when there are some; otherwise the search
        // stays flat.
        if (! directory.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no).isEmpty())
        {
            auto answer = services.showYesNoCancelBox (title, TRANS ("Do you also want to search all subdirectories recursively?"),
                                                       TRANS ("Recursive"), TRANS ("Just this directory"), TRANS ("Cancel"));

            if (answer == 0)
                return;

            recursive = answer == 1;
        }

        // Links are not followed: a link back up the tree would never end.
        auto files = directory.findChildFiles (juce::File::findFiles, recursive, "*.fervaline", juce::File::FollowSymlinks::no);
        // Sorts by file name without the directory, so in a recursive search b/Alpha comes before
        // a/Beta.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

        for (auto& file : files)
            addAndSelect (file);

        // Saved once after the whole batch, not per file.
        manager->saveList();
    }
    else if (choice == 2)
    {
        addAndSelect (services.browseForFile (TRANS ("Select a project to load"),
                                              fervaline_engine::GlobalFunctions::getLastPath ("projectfile"),
                                              "*.fervaline", false));
    }
}

void ProjectListComponent::createProjectFolder (juce::ValueTree folder)
{
    // The manager is tested first, so no box opens when there is nothing to add to; cancelling or
    // leaving the name empty creates nothing.
    auto* manager = fervaline_engine::ProjectManager::getInstance();
    juce::String name;

    // Taken as typed: duplicates and any characters are the user's to choose.
    if (manager != nullptr
         && fervaline_engine::ApplicationServices::get().showTextEntryBox (TRANS ("New project folder"),
                                                                             TRANS ("Create a new project folder"),
                                                                             TRANS ("Name:"), name)
         && name.isNotEmpty())
        manager->createFolder (folder, name);
}

void ProjectListComponent::showProjectInProjectsTab (const fervaline_engine::Project& project)
{
    auto* windows = WindowManager::getInstance();
    auto* window = windows != nullptr ? windows->getActiveOrFirstMainWindow() : nullptr;

    if (window == nullptr)
        return;

    auto* content = window->getContent();
    content->showWorkspace();

    // The result is ignored: if the list has no row for the project, the workspace is still
    // brought forward.
    if (auto* tab = content->getProjectTab())
        if (auto* list = tab->getProjectList())
            list->selectProject (project);
}
