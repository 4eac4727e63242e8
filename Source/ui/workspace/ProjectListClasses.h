#pragma once

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ProjectListComponent;

//==============================================================================
/*
    The rows of the project list: one per node of the project manager's list tree (the root,
    the "Active Projects" and "Library Projects" folders, user folders, projects and projects
    whose file has gone). A folder row listens to its node and rebuilds its sub-rows when a child
    is added, removed or moved (after the change, on the message loop: the change may come from
    inside a row's own drop). Rows are Selectables: folder and missing-project rows select
    themselves, a project row selects its project.

    Made and owned by their parent row; message thread only.
*/
namespace ProjectListClasses
{

/** The drag description of project-list rows. */
constexpr const char* dragDescription = "__projecttreedrag";

//==============================================================================
class NodeBase  : public juce::TreeViewItem,
                  public fervaline_engine::Selectable
{
public:
    NodeBase (ProjectListComponent&, juce::ValueTree node);
    ~NodeBase() override;

    juce::ValueTree getNode() const                 { return node; }
    ProjectListComponent& getOwner() const noexcept { return owner; }

    /** The row's text (also its Selectable description). */
    virtual juce::String getText() const = 0;

    /** Rebuilds the sub-rows from the node (nothing for rows without any). */
    virtual void refreshSubItems()                  {}

    /** The icon drawn before the text. */
    virtual juce::Path getIcon() const = 0;

    virtual juce::Colour getTextColour() const;

    //==============================================================================
    juce::String getDescription() override          { return getText(); }
    juce::String getUniqueName() const override;
    int getItemHeight() const override              { return 20; }
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;

protected:
    ProjectListComponent& owner;
    juce::ValueTree node;
};

//==============================================================================
/** A project whose file exists and opens. */
class ProjectNode  : public NodeBase
{
public:
    ProjectNode (ProjectListComponent&, juce::ValueTree node, fervaline_engine::Project::Ptr);

    fervaline_engine::Project::Ptr getProject() const   { return project; }

    juce::String getText() const override;
    juce::Path getIcon() const override;
    bool mightContainSubItems() override                { return false; }
    juce::String getTooltip() override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override   {}

private:
    fervaline_engine::Project::Ptr project;

    void showMenu();
};

//==============================================================================
/** A project entry whose file is missing, empty or a folder. */
class MissingProjectNode  : public NodeBase
{
public:
    MissingProjectNode (ProjectListComponent&, juce::ValueTree node);

    juce::String getFilePath() const                    { return filePath; }

    juce::String getText() const override;
    juce::Path getIcon() const override;
    juce::Colour getTextColour() const override;
    bool mightContainSubItems() override                { return false; }
    juce::String getTooltip() override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent&) override;

private:
    juce::String filePath;
};

//==============================================================================
/** "Active Projects", "Library Projects" or a user folder. */
class FolderNode  : public NodeBase,
                    private juce::ValueTree::Listener,
                    private juce::AsyncUpdater
{
public:
    FolderNode (ProjectListComponent&, juce::ValueTree node);
    ~FolderNode() override;

    /** The two top folders can't be renamed, dragged or deleted. */
    bool isTopLevelFolder() const;

    juce::String getText() const override;
    juce::Path getIcon() const override;
    void refreshSubItems() override;

    /** Takes a change of the node that is still on its way to the rows, here and below. */
    void flushPendingRebuilds();

    bool mightContainSubItems() override                { return true; }
    juce::String getTooltip() override;
    void itemOpennessChanged (bool isNowOpen) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent&) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    /** The folder menu's choice, as a right-click runs it (item IDs of the menu). */
    void performMenuItem (int itemID)                   { performMenuItemOn (node, itemID); }

    /** The same for a folder entry of the list (the property rows run the menu's items). */
    static void performMenuItemOn (juce::ValueTree folder, int itemID);
    juce::PopupMenu createMenu() const;

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override              { childrenChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override       { childrenChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override               { childrenChanged (parent); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void childrenChanged (juce::ValueTree& parent);
    void handleAsyncUpdate() override;

    bool isOpenedByDefault() const;
};

//==============================================================================
/** The list's root: its row is hidden. */
class RootNode  : public FolderNode
{
public:
    RootNode (ProjectListComponent&, juce::ValueTree rootNode);

    juce::String getUniqueName() const override         { return "!root"; }
};

//==============================================================================
/** The row of the project under the row, searched depth first from the last sub-row, or null. */
ProjectNode* findProjectNode (juce::TreeViewItem* row, const fervaline_engine::Project&);

/** The order of a folder's sort: folders before projects, folders by name and projects by their
    project's name (case ignored); projects whose file is unusable compare equal to any project. */
int compareProjectListEntries (const juce::ValueTree& a, const juce::ValueTree& b);

/** Reorders the folder's children by compareProjectListEntries, keeping the order of equals. */
void sortFolderContents (juce::ValueTree folder);

/** Whether a PROJECT entry's file is there to open (not empty, not missing, not a folder). */
bool isUsableProjectFile (const juce::ValueTree& projectEntry);

} // namespace ProjectListClasses
