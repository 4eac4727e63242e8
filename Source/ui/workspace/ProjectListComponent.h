#pragma once

#include "../../misc/TreeViewWhichIgnoresFileDrag.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_engine { class SelectionManager; }

class MediaListComponent;

//==============================================================================
/**
    The tree of project folders and projects that the project manager keeps, at the left of the
    project screen. Selecting a project shows its items in the media list. So far a plain tree
    of the list as it stands when the component is made (or refreshed); the project rows'
    selection, properties, menus and search join it with the project screen.

    Owned by the Projects tab; works on the tab's selection manager. Message thread only.
*/
class ProjectListComponent  : public juce::Component
{
public:
    ProjectListComponent (fervaline_engine::SelectionManager&, MediaListComponent&);
    ~ProjectListComponent() override;

    /** The project of the selected row, or null. */
    fervaline_engine::Project::Ptr getSelectedProject() const;

    /** Builds the rows again from the project manager's list. */
    void refresh();

    /** Builds the rows again and selects the row of that project (which shows its media). */
    void selectProject (fervaline_engine::Project::Ptr);

    /** The tree's openness (with the selection), for the saved window layout. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;

    juce::TreeView& getTreeView() noexcept      { return tree; }

    /** @internal */
    void resized() override;

private:
    struct Row;

    fervaline_engine::SelectionManager& selectionManager;
    MediaListComponent& mediaList;
    TreeViewWhichIgnoresFileDrag tree;
    std::unique_ptr<Row> rootRow;

    void projectRowSelected (fervaline_engine::Project::Ptr);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectListComponent)
};
