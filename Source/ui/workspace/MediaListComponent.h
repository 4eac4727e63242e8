#pragma once

#include "DragSources.h"
#include "../../misc/TreeViewWhichIgnoresFileDrag.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

namespace fervaline_engine { class SelectionManager; }
class StandardButton;

//==============================================================================
/**
    The items of one project (or the results of a project search), beside the project list of
    the project screen, grouped into category folders: three panels side by side for Edits,
    assets and exports (the detailed view, the default), or one tree ("View as a single list").
    A column header above the trees sets which details the rows show, their widths and the sort
    order. Selecting rows selects the items in the application's selection once the mouse button
    is up; rows can be copied, pasted into the current Edit, dragged to the clipboard page, and
    the clipboard's items pasted into the shown project.

    The rows are RootItem, FolderItem and MediaItem (MediaListItems.h). While a project is shown
    the list listens to it and rebuilds its rows when it changes.

    Settings: "singleListProjects" and "projectTabFlags" (user settings, written when the View
    Options menu closes), "projectListColumns" (engine settings, written when the list goes).

    Owned by the Projects tab; works on the tab's selection manager. Message thread only.
*/
class MediaListComponent  : public juce::Component,
                            public fervaline_engine::SelectableListener,
                            public ClipboardDragSource,
                            public EditTabDragSource,
                            private juce::Timer,
                            private juce::TableHeaderComponent::Listener,
                            private juce::Button::Listener
{
public:
    class RootItem;
    class FolderItem;
    class MediaItem;

    explicit MediaListComponent (fervaline_engine::SelectionManager&);
    ~MediaListComponent() override;

    //==============================================================================
    /** Empties the list, then lists every item of the project (null leaves it empty). */
    void setProject (fervaline_engine::Project::Ptr);

    /** Empties the list and drops the shown project. */
    void clear();

    /** Adds rows for the items under a title; the project becomes the shown one (null for search
        results). IDs whose item is not found get no row. */
    void addItems (const juce::Array<fervaline_engine::ProjectItemID>&, const juce::String& title,
                   fervaline_engine::Project::Ptr);

    fervaline_engine::Project::Ptr getProject() const noexcept     { return project; }
    bool isShowingProject (const fervaline_engine::Project*) const noexcept;

    /** The trees and roots in use (the three panels, or the single tree), Edits first. */
    juce::Array<juce::TreeView*> getTreeViews() const;
    juce::Array<RootItem*> getRootItems() const;

    int getTotalItemCount() const;
    void updateItemCountLabel();

    /** The list of the Projects tab of the active (else the first) main window, or null. */
    static MediaListComponent* findInMainWindow();

    /** Empties every Projects tab's list that shows the project (it is closing or going). */
    static void clearEveryListShowing (const fervaline_engine::Project&);

    //==============================================================================
    /** Detailed view (the panels) or the single list. */
    bool isDetailed() const noexcept                                { return detailed; }
    const juce::BigInteger& getPanelFlags() const noexcept          { return panelFlags; }
    void showViewOptionsMenu();
    void viewOptionChosen (int itemID);
    void refreshViewMode (bool modeChanged);

    /** The View Options menu as it stands (items 241 .. 245). */
    juce::PopupMenu createViewOptionsMenu() const;

    juce::TableHeaderComponent& getHeader() noexcept                { return header; }
    const juce::TableHeaderComponent& getHeader() const noexcept    { return header; }
    const juce::Font& getItemFont() const noexcept                  { return itemFont; }
    bool isUpdatingSelection() const noexcept                       { return updatingSelection; }
    juce::Label& getTitleLabel() noexcept                           { return titleLabel; }
    juce::Label& getCountLabel() noexcept                           { return countLabel; }
    juce::Button& getViewOptionsButton() noexcept;

    /** The panel trees (0 Edits, 1 assets, 2 exports) and the single tree, used or not. */
    juce::TreeView& getPanelTree (int panel) noexcept               { return *panelTrees[panel]; }
    juce::TreeView& getSingleTree() noexcept                        { return singleTree; }

    /** The strip under the rows that auditions the one selected audio item. */

    //==============================================================================
    /** Clears the selection of the trees in use but the one of this root. */
    void deselectInOtherTrees (RootItem*);

    /** Selects the rows of the item (in each folder, the first row that shows it). */
    void selectItemWithID (fervaline_engine::ProjectItemID);

    void selectAllItems();
    void focusAndUpdateSelection();

    /** Schedules the selection update: it happens once, after the period and once no mouse
        button is held. */
    void scheduleSelectionUpdate (int delayMs)                      { startTimer (delayMs); }
    bool isSelectionUpdatePending() const                           { return isTimerRunning(); }

    /** Puts the selected rows' items on the clipboard, in place of its entries of the same tag. */
    void copySelectionToClipboard() override;

    /** Pastes the selected items into the window's current Edit; the user's clipboard is left as
        it was before. */
    void pasteSelectionIntoCurrentEdit (MainWindow&) override;

    /** Adds the clipboard's project items to the shown project. */
    void pasteFromClipboard();

    /** Imports dropped files into the shown project and selects the first one. */
    void importDroppedFiles (const juce::Array<juce::File>&);

    static constexpr const char* dragDescription = "__mediaclipdrag";

    //==============================================================================
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    /** @internal */
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override    {}

private:
    //==============================================================================
    std::unique_ptr<RootItem> singleRoot, editsRoot, assetsRoot, exportsRoot;
    std::unique_ptr<StandardButton> viewOptionsButton;
    juce::TableHeaderComponent header;
    TreeViewWhichIgnoresFileDrag singleTree, editsTree, assetsTree, exportsTree;
    juce::TreeView* panelTrees[3] = { &editsTree, &assetsTree, &exportsTree };
    bool detailed = false;
    juce::BigInteger panelFlags;
    fervaline_engine::SelectionManager& selectionManager;
    fervaline_engine::Project::Ptr project;
    juce::Label titleLabel, countLabel;
    juce::Font itemFont;
    bool updatingSelection = false;

    void setShownProject (fervaline_engine::Project::Ptr);
    juce::Colour getTreeBackground() const;

    void timerCallback() override;
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;
    void tableSortOrderChanged (juce::TableHeaderComponent*) override;
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaListComponent)
};
