#include "ProjectListComponent.h"
#include "MediaListComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>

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
    tree.setRootItem (nullptr);
}

void ProjectListComponent::refresh()
{
    tree.setRootItem (nullptr);
    rootRow = nullptr;

    if (auto* manager = fervaline_engine::ProjectManager::getInstance())
    {
        rootRow = std::make_unique<Row> (*this, manager->getFolders());
        tree.setRootItem (rootRow.get());
        rootRow->setOpen (true);

        for (int i = 0; i < rootRow->getNumSubItems(); ++i)
            rootRow->getSubItem (i)->setOpen (true);
    }
}

void ProjectListComponent::selectProject (fervaline_engine::Project::Ptr project)
{
    refresh();

    std::function<Row* (Row&)> find = [&] (Row& row) -> Row*
    {
        if (row.project == project)
            return &row;

        for (int i = 0; i < row.getNumSubItems(); ++i)
            if (auto* found = find (*static_cast<Row*> (row.getSubItem (i))))
                return found;

        return nullptr;
    };

    if (rootRow != nullptr && project != nullptr)
    {
        if (auto* row = find (*rootRow))
        {
            row->setSelected (true, true);
            tree.scrollToKeepItemVisible (row);
        }
    }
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

void ProjectListComponent::projectRowSelected (fervaline_engine::Project::Ptr project)
{
    mediaList.setProject (std::move (project));
}

void ProjectListComponent::resized()
{
    tree.setBounds (getLocalBounds());
}
