#pragma once

#include "TabBase.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

class CommandListComponent;
class EditTab;

//==============================================================================
/**
    A tab with a selection of its own, a grid of menu buttons and a properties panel: the
    Projects tab and the Edit tabs. It owns the selection manager (by value), the menu panel and
    the properties holder; a click on a menu button arrives as the button's name.

    Message thread only.
*/
class TabWithMenu  : public TabBase,
                     public fervaline_engine::SelectionManager::ComponentWithSelectionManager,
                     public juce::ActionListener
{
public:
    explicit TabWithMenu (MainWindow& owner);
    ~TabWithMenu() override;

    fervaline_engine::SelectionManager* getSelectionManager() override     { return &selectionManager; }
    DetailComponentHolder* getPropertiesHolder() override;

    /** A button of the menu panel was clicked; true when handled. */
    virtual bool handleMenuButton (const juce::String& name);

    /** The item chosen in the edit-operations menu: the commands by their ids and the copy of
        the marked section; 0 (dismissed) and ids of no command do nothing. */
    virtual void handleEditOpsMenuResult (int result);

    /** The edit-operations menu for the selection and the Edit tab (null for none), with the
        external editor's item and the MIDI tools when asked for (EditOpsMenu). */
    static void createEditOpsMenu (fervaline_engine::SelectionManager&, juce::PopupMenu&, EditTab*,
                                   bool withExternalEditor, bool withTools);

    /** Shows the edit-operations menu of this tab's selection at the button under the mouse and
        hands the choice to handleEditOpsMenuResult (unless the tab has gone). The "Clipboard"
        button asks without the editor and the tools. */
    void showEditOpsMenu (bool withExternalEditor, bool withTools);

    CommandListComponent* getMenuPanel() const noexcept     { return menuPanel.get(); }

    //==============================================================================
    /** The help menu for the given state: the help website, the quick-start guide, pop-up help
        off or on, its longer delay (ticked when on), the first-run panel hidden or shown, the
        log file, the update check and the about box. */
    static juce::PopupMenu createHelpMenu (bool popupHelpOn, bool longPopupDelay, bool firstRunVisible);

    /** Carries out an item of the help menu; 0 (dismissed) does nothing. */
    static void handleHelpMenuResult (int result);

    /** Shows the help menu built from the present state. */
    static void showHelpMenu();

    /** The marketplace menu: its tab and its settings page. */
    static juce::PopupMenu createMarketplaceMenu();

    /** Carries out an item of the marketplace menu; 0 (dismissed) does nothing. */
    static void handleMarketplaceMenuResult (int result);

    /** Shows the marketplace menu. */
    static void showMarketplaceMenu();

    /** The new-project command: asks for a name, a location (the folder when it exists, else
        the last project folder) and a template with the "New Project" dialog, then makes the
        project inside that node of the project list. Null when cancelled or when the project
        manager could not make it (it reports why). */
    static fervaline_engine::Project::Ptr createNewProject (const juce::File& folder, juce::ValueTree projectListFolder);

    /** Where the "New Project" dialog starts for that folder: the folder when it exists, else the
        last project folder (the folder of that path when it names a file). */
    static juce::File findNewProjectLocation (const juce::File& folder);

    //==============================================================================
    /** What a drag that makes new clips carries: the project items to place. */
    struct NewClipDrag  : public juce::ReferenceCountedObject
    {
        juce::Array<fervaline_engine::ProjectItemID> items;
    };

    /** A drag description holding a new NewClipDrag with a copy of the items. */
    static juce::var makeNewClipDragDescription (const juce::Array<fervaline_engine::ProjectItemID>&);

    /** The items of a new-clip drag, or null for a drag of anything else. (A dragged Edit tab
        will carry its Edit's item once tabs can be dragged out of their bar.) */
    static const juce::Array<fervaline_engine::ProjectItemID>* getNewClipDragSource (const juce::DragAndDropTarget::SourceDetails&);

    /** @internal */
    void actionListenerCallback (const juce::String& message) override;

protected:
    /** A menu button's name in the user's language; a "<p>" ending (a button that opens a menu)
        stays as it is. */
    static juce::String getMenuButtonName (const juce::String& source);

    /** Makes the menu panel and the properties holder afresh (each replaced one is deleted);
        every createContent starts with it. */
    void createCommonComponents();

    fervaline_engine::SelectionManager selectionManager;
    std::unique_ptr<CommandListComponent> menuPanel;
    std::unique_ptr<DetailComponentHolder> propertiesHolder;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabWithMenu)
};
