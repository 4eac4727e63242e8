#pragma once

#include "DraggableTabBar.h"
#include "TaskRunner.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>

#include <functional>

namespace fervaline_engine { class Edit; class Project; }

class MainWindow;
class TabBase;
class EditTab;
class ProjectTab;
class SettingsTab;
class StripWindow;
class InterrupterComponent;
class MarkerKeyDisplay;
class TaskProgressDisplay;
class FirstRunComponent;
class CPUMeterComponent;
class RolloverHelpDisplay;
class FullScreenButton;
class RetrospectiveDisplay;

//==============================================================================
/**
    The whole client area of a MainWindow: a 30-pixel strip with the tab bar and the status
    displays across the top, and below it one tab at a time (the first-run panel may slide in at
    the left). It owns the tabs and keeps them in step with the buttons of its tab bar: after
    every refresh button i names and decorates tab i, the current tab is the one at the bar's
    current index and the only one visible, and a bar left without buttons has its window
    removed by the window manager.

    It opens and selects the tabs of Edits, shows the Projects and Settings tabs, asks whether to
    save Edits before their tabs or the window close, runs a blocking task behind an overlay, and
    hands the Tab key to the current tab's properties panel.

    Owned by its MainWindow. Message thread only, but for the task thread of
    runTaskWithProgressBar, which only runs the job and clears the current task.
*/
class MainWindowContent  : public juce::Component,
                           private juce::AsyncUpdater,
                           private juce::ChangeListener
{
public:
    explicit MainWindowContent (MainWindow& owner);
    ~MainWindowContent() override;

    MainWindow& getOwner() const noexcept       { return owner; }

    /** True while the content is being deleted (its window closes). */
    bool isBeingDeleted() const noexcept        { return beingDeleted; }

    //==============================================================================
    // Tabs

    /** Takes ownership of the tab and gives it a button (or moves an existing button of this
        bar) at the index (-1 appends). */
    void addTab (TabBase* tab, const juce::String& name, int insertIndex, juce::TabBarButton* existingButton);

    /** Removes and deletes a tab of this content; nothing for any other. */
    void removeTab (TabBase*);

    /** Takes the tab at the index out of the list without deleting it (a drag); its button stays
        until the drag ends. Null for an index out of range. */
    TabBase* takeTab (int index);

    /** Moves tab and button from one index to another (a drag along the bar). */
    void moveTab (int fromIndex, int toIndex);

    /** While a tab is dragged out its button stays without a tab: these map the two lists
        (-1 for the dragged button, or an index out of range). */
    int tabIndexForButton (int buttonIndex) const;
    int buttonIndexForTab (int tabIndex) const;

    void setCurrentTab (TabBase*);
    TabBase* getCurrentTab() const;
    const juce::OwnedArray<TabBase>& getTabs() const noexcept   { return tabs; }

    ProjectTab* createProjectsTab();
    SettingsTab* createSettingsTab();

    /** Null unless the marketplace is enabled. */
    TabBase* createMarketplaceTab();

    ProjectTab* getProjectTab() const;
    SettingsTab* getSettingsTab() const;
    TabBase* getMarketplaceTab() const;
    EditTab* getFirstEditTab() const;

    int findTabIndexForEdit (fervaline_engine::ProjectItemID) const;
    EditTab* getEditTabFor (const fervaline_engine::Edit&) const;

    /** The Edit of the current tab when it is an Edit tab, else of the first Edit tab, or null. */
    fervaline_engine::Edit* getCurrentEdit() const;
    StripWindow* getCurrentStripWindow() const;

    /** The project selected in the Projects tab, or null. */
    fervaline_engine::Project* getSelectedProject() const;

    /** Brings the buttons' names and decorations in line with the tabs. */
    void refreshTabButtons();

    /** A tab name as its button shows it: longer than 24 characters, the first 22 (without
        trailing blanks) and "..."; an empty name shows as a blank. */
    static juce::String cutTabName (const juce::String& name);

    //==============================================================================
    // Edit tabs: made by a factory that the Edit tab installs at start-up.

    using EditTabFactory = std::function<EditTab* (MainWindow&, fervaline_engine::ProjectItem::Ptr)>;

    /** Installs the maker of Edit tabs (none: no Edit tab can be made). */
    static void setEditTabFactory (EditTabFactory);

    //==============================================================================
    // Showing

    /** Selects the Edit's tab in whichever window has one; else makes one here. */
    void showEdit (fervaline_engine::ProjectItem::Ptr);

    /** The checked entry of menus and the command line: an Edit item whose file exists. */
    void openEdit (fervaline_engine::ProjectItem::Ptr);

    /** Appends an Edit tab for the item without selecting it (window restore). */
    void restoreEditTab (fervaline_engine::ProjectItem::Ptr);

    /** Makes the Projects tab current (saving what should be saved on the way). */
    void showWorkspace();

    /** Makes the first Settings tab current and shows the page when one is named; false without
        a Settings tab. */
    bool showSettingsTab (const juce::String& pageName);

    /** Makes the tab of the Edit last made current current again, when it is still open. */
    void showLastEditTab();

    /** Slides the first-run panel in or out over 333 ms. */
    void setFirstRunPanelShown (bool show);

    /** Lays out the strip and the tabs with the first-run panel shown by the proportion (0 .. 1). */
    void positionComponents (float proportionOfFirstRunPanelShown);

    /** Free bytes on the volume of a file; a seam for tests (the file system's answer by
        default). */
    using FreeSpaceReader = std::function<juce::int64 (const juce::File&)>;
    static void setFreeSpaceReader (FreeSpaceReader);

    /** Warns in a bubble when the temporary folder's volume has less than 80 MB free. */
    void checkTemporaryDriveSpace();

    //==============================================================================
    // Closing

    /** True when the window may close: no task runs and every Edit tab, right to left, agreed. */
    bool askUserToSaveIfNeeded();

    /** True when tab i may close (saved, changes discarded, or not an Edit). */
    bool askUserToSaveEditIfNeeded (int tabIndex);

    /** False when the user refused to close the tab (it goes anyway when forced). */
    bool removeEditTab (int tabIndex, bool removeEvenIfNotSaved, bool askToSave);

    /** removeEditTab for every tab of that Edit, right to left; false at the first refusal. */
    bool closeEditTabsFor (fervaline_engine::ProjectItemID, bool removeEvenIfNotSaved, bool askToSave);

    /** Closes (asking to save) every Edit tab of the project, right to left; false at the first
        refusal. */
    bool closeEditTabsOfProject (const fervaline_engine::Project&);

    //==============================================================================
    // Tasks

    /** Runs the job on a thread of its own behind the overlay, keeping the interface alive, and
        returns when it has ended: true unless it was asked to stop. */
    bool runTaskWithProgressBar (fervaline_engine::ThreadPoolJobWithProgress&);

    /** Asks the running job to stop and waits (at most cancelTimeoutMs) for it to end; a job
        that ignores the request keeps the overlay up until it ends by itself. */
    void cancelCurrentTask();

    static constexpr int cancelTimeoutMs = 2000;

    fervaline_engine::ThreadPoolJobWithProgress* getCurrentTask() const noexcept     { return currentTask.load(); }

    /** The overlay while a task runs, else null. */
    InterrupterComponent* getInterrupter() const noexcept   { return interrupter; }

    //==============================================================================
    DraggableTabBar& getTabBar() noexcept                   { return tabBar; }
    DraggableTabBar& getDropTargetBar() noexcept            { return dropTargetBar; }
    MarkerKeyDisplay& getMarkerKeyDisplay() noexcept        { return *markerKeyDisplay; }
    TaskProgressDisplay& getTaskProgressDisplay() noexcept  { return *taskProgressDisplay; }
    FirstRunComponent& getFirstRunComponent() noexcept      { return *firstRunComponent; }
    CPUMeterComponent& getCpuMeter() noexcept               { return *cpuMeter; }
    RolloverHelpDisplay& getRolloverHelpDisplay() noexcept  { return *rolloverHelpDisplay; }
    FullScreenButton& getFullScreenButton() noexcept        { return *fullScreenButton; }
    RetrospectiveDisplay& getRetrospectiveDisplay() noexcept { return *retrospectiveDisplay; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    MainWindow& owner;
    juce::OwnedArray<TabBase> tabs;
    DraggableTabBar tabBar;
    std::unique_ptr<MarkerKeyDisplay> markerKeyDisplay;
    std::unique_ptr<TaskProgressDisplay> taskProgressDisplay;
    TaskRunner::JobSlot currentTask { nullptr };
    DraggableTabBar dropTargetBar;
    std::unique_ptr<FirstRunComponent> firstRunComponent;
    std::unique_ptr<CPUMeterComponent> cpuMeter;
    std::unique_ptr<RolloverHelpDisplay> rolloverHelpDisplay;
    std::unique_ptr<FullScreenButton> fullScreenButton;
    std::unique_ptr<RetrospectiveDisplay> retrospectiveDisplay;
    fervaline_engine::ProjectItemID lastEditID;
    InterrupterComponent* interrupter = nullptr;
    bool beingDeleted = false;

    bool isDetachedButton (int buttonIndex) const;
    void updateTabVisibility();
    void removeButtonAndTab (int index);
    void selectClampedIndex (int index);
    bool removeWindowIfEmpty();
    void addTabButtonDecoration (int index);

    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindowContent)
};
