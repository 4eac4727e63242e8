#pragma once

#include "../../misc/TreeViewWhichIgnoresFileDrag.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_engine { class SelectionManager; }
namespace ProjectListClasses { class RootNode; }

class MediaListComponent;
class SearchComponent;

//==============================================================================
/**
    The tree of project folders and projects that the project manager keeps, at the left of the
    project screen, with the project search box under it. Selecting a project shows its items in
    the media list. The rows (ProjectListClasses) follow the manager's list tree by themselves.

    Owned by the Projects tab; works on the tab's selection manager. Message thread only.
*/
class ProjectListComponent  : public juce::Component
{
public:
    ProjectListComponent (fervaline_engine::SelectionManager&, MediaListComponent&);
    ~ProjectListComponent() override;

    /** The project of the first selected row when that is a project row, or null. */
    fervaline_engine::Project::Ptr getSelectedProject() const;

    /** Builds the rows again from the project manager's list (keeping openness and selection). */
    void refresh();

    /** Selects the project's row (opening the folders above it; changes still on their way to
        the rows are taken first) and scrolls it into view; false when the list has no row for it. */
    bool selectProject (const fervaline_engine::Project&);

    /** Gives the media list the selected project (null empties it). */
    void showSelectedProjectInMediaList();

    /** The tree's openness (with the selection), for the saved window layout. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;

    /** Opens the rows (and selects the one) a saved openness state names. */
    void restoreOpennessState (const juce::XmlElement&);

    juce::TreeView& getTreeView() noexcept                              { return tree; }

    /** True while rebuilt rows get their openness and selection back: a project row selected
        again that way is no new choice of the user's, so it neither selects its project (over
        the user's selection of its items) nor shows it again. */
    bool isRestoringRows() const noexcept                               { return restoringRows; }
    bool& getRestoringRowsFlag() noexcept                               { return restoringRows; }
    SearchComponent& getSearchComponent() noexcept                      { return *search; }
    MediaListComponent& getMediaList() noexcept                         { return mediaList; }
    fervaline_engine::SelectionManager& getSelectionManager() noexcept  { return selectionManager; }

    //==============================================================================
    /** Asks for a project or Edit archive file and lists the project, or unpacks the archive,
        in the folder node; a project that cannot be read is named in a bubble. */
    static void loadProjectOrArchive (juce::ValueTree folder);

    /** Lists many projects: every project file in a chosen folder (and below it, when the user
        says so), or one chosen file. Without searchWithoutAsking it first asks which. */
    static void addProjectsToFolder (bool searchWithoutAsking, juce::ValueTree folder);

    /** Asks for a name and makes a folder of that name first in the folder node. */
    static void createProjectFolder (juce::ValueTree folder);

    /** Brings the active main window's Projects tab forward with the project's row selected. */
    static void showProjectInProjectsTab (const fervaline_engine::Project&);

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    fervaline_engine::SelectionManager& selectionManager;
    MediaListComponent& mediaList;
    TreeViewWhichIgnoresFileDrag tree;
    std::unique_ptr<ProjectListClasses::RootNode> rootRow;
    std::unique_ptr<SearchComponent> search;
    bool restoringRows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectListComponent)
};
