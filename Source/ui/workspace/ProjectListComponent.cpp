#include "ProjectListComponent.h"
#include "MediaListComponent.h"
#include "../ColourVariables.h"

#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/ProjectTab.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

//==============================================================================
/** One node of the project manager's list: a folder with its children, or a project. */
struct ProjectListComponent::Row  : public juce::TreeViewItem
{
    Row (ProjectListComponent& o, juce::ValueTree n)
        : owner (o), node (std::move (n))
    {
        if (node.hasType ("PROJECT"))
            if (auto* manager = fervaline_engine::ProjectManager::getInstanceWithoutCreating())
                project = manager->getProjectForNode (node);

        for (auto child : node)
            if (! child.hasType ("TEMP"))
                addSubItem (new Row (owner, child));
    }

    juce::String getText() const
    {
        if (node.hasType ("ACTIVE"))    return TRANS ("Active Projects");
        if (node.hasType ("LIBRARY"))   return TRANS ("Library Projects");
        if (project != nullptr)         return project->getName();
        if (node.hasType ("PROJECT"))   return juce::File (node["file"].toString()).getFileNameWithoutExtension();

        return node["name"].toString();
    }

    bool mightContainSubItems() override        { return getNumSubItems() > 0; }
    juce::String getUniqueName() const override { return node.hasType ("ROOT") ? "!root" : node["uid"].toString(); }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        if (isSelected())
            g.fillAll (mediaListHighlight);

        g.setColour (textColour);
        g.setFont ((float) height * 0.6f);
        g.drawText (getText(), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }

    void itemSelectionChanged (bool isNowSelected) override
    {
        if (isNowSelected)
            owner.projectRowSelected (project);
    }

    ProjectListComponent& owner;
    juce::ValueTree node;
    fervaline_engine::Project::Ptr project;
};

//==============================================================================
ProjectListComponent::ProjectListComponent (fervaline_engine::SelectionManager& manager, MediaListComponent& media)
    : selectionManager (manager), mediaList (media)
{
    tree.setRootItemVisible (false);
    tree.setColour (juce::TreeView::backgroundColourId, containerBackground);
    addAndMakeVisible (tree);
    refresh();
}

ProjectListComponent::~ProjectListComponent()
{
    listenedList.removeListener (this);
    tree.setRootItem (nullptr);
}

void ProjectListComponent::refresh()
{
    cancelPendingUpdate();
    auto openness = rootRow != nullptr ? tree.getOpennessState (true) : nullptr;

    tree.setRootItem (nullptr);
    rootRow = nullptr;
    listenedList.removeListener (this);
    listenedList = {};

    if (auto* manager = fervaline_engine::ProjectManager::getInstance())
    {
        listenedList = manager->getFolders();
        listenedList.addListener (this);

        rootRow = std::make_unique<Row> (*this, listenedList);
        tree.setRootItem (rootRow.get());
        rootRow->setOpen (true);

        for (int i = 0; i < rootRow->getNumSubItems(); ++i)
            rootRow->getSubItem (i)->setOpen (true);

        if (openness != nullptr)
            tree.restoreOpennessState (*openness, true);
    }
}

void ProjectListComponent::handleAsyncUpdate()
{
    refresh();
}

bool ProjectListComponent::selectProject (const fervaline_engine::Project& project)
{
    handleUpdateNowIfNeeded();

    std::function<Row* (juce::TreeViewItem*)> findRow = [&] (juce::TreeViewItem* item) -> Row*
    {
        if (auto* row = dynamic_cast<Row*> (item); row != nullptr && row->project.get() == &project)
            return row;

        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = findRow (item->getSubItem (i)))
                return found;

        return nullptr;
    };

    auto* row = rootRow != nullptr ? findRow (rootRow.get()) : nullptr;

    if (row == nullptr)
        return false;

    for (auto* parent = row->getParentItem(); parent != nullptr; parent = parent->getParentItem())
        parent->setOpen (true);

    row->setSelected (true, true);
    tree.scrollToKeepItemVisible (row);
    return true;
}

fervaline_engine::Project::Ptr ProjectListComponent::getSelectedProject() const
{
    if (auto* row = dynamic_cast<Row*> (tree.getSelectedItem (0)))
        return row->project;

    return {};
}

std::unique_ptr<juce::XmlElement> ProjectListComponent::getOpennessState() const
{
    return tree.getOpennessState (true);
}

void ProjectListComponent::restoreOpennessState (const juce::XmlElement& state)
{
    tree.restoreOpennessState (state, true);
}

void ProjectListComponent::projectRowSelected (fervaline_engine::Project::Ptr project)
{
    mediaList.setProject (std::move (project));
}

void ProjectListComponent::resized()
{
    tree.setBounds (getLocalBounds());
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
        manager->unpackArchiveFile (file, folder);
    }
    else
    {
        return;
    }

    manager->saveList();
}

void ProjectListComponent::createProjectFolder (juce::ValueTree folder)
{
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

    if (auto* tab = content->getProjectTab())
        if (auto* list = tab->getProjectList())
            list->selectProject (project);
}
