#pragma once

#include "../../misc/TreeViewWhichIgnoresFileDrag.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace fervaline_engine { class SelectionManager; }

class MediaListComponent;

//==============================================================================
/**
    The tree of project folders and projects that the project manager keeps, at the left of the
    project screen. Selecting a project shows its items in the media list. The rows follow the
    manager's list: a change to it rebuilds them (once per burst, keeping the openness and the
    selection). The project rows' properties, menus and search join it with the project screen.

    Owned by the Projects tab; works on the tab's selection manager. Message thread only.
*/
class ProjectListComponent  : public juce::Component,
                              private juce::ValueTree::Listener,
                              private juce::AsyncUpdater
{
public:
    ProjectListComponent (fervaline_engine::SelectionManager&, MediaListComponent&);
    ~ProjectListComponent() override;

    /** The project of the selected row, or null. */
    fervaline_engine::Project::Ptr getSelectedProject() const;

    /** Builds the rows again from the project manager's list. */
    void refresh();

    /** Selects the project's row (a change still on its way to the rows is taken first) and
        scrolls it into view; false when the list has no row for it. */
    bool selectProject (const fervaline_engine::Project&);

    /** The tree's openness (with the selection), for the saved window layout. */
    std::unique_ptr<juce::XmlElement> getOpennessState() const;

    /** Opens the rows (and selects the one) a saved openness state names. */
    void restoreOpennessState (const juce::XmlElement&);

    juce::TreeView& getTreeView() noexcept      { return tree; }

    //==============================================================================
    /** Asks for a project or Edit archive file and lists the project, or unpacks the archive,
        in the folder node; a project that cannot be read is named in a bubble. */
    static void loadProjectOrArchive (juce::ValueTree folder);

    /** Asks for a name and makes a folder of that name first in the folder node. */
    static void createProjectFolder (juce::ValueTree folder);

    /** Brings the active main window's Projects tab forward with the project's row selected. */
    static void showProjectInProjectsTab (const fervaline_engine::Project&);

    /** @internal */
    void resized() override;

private:
    struct Row;

    fervaline_engine::SelectionManager& selectionManager;
    MediaListComponent& mediaList;
    TreeViewWhichIgnoresFileDrag tree;
    std::unique_ptr<Row> rootRow;
    juce::ValueTree listenedList;

    void projectRowSelected (fervaline_engine::Project::Ptr);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override               { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectListComponent)
};
