/*
 * Turns clicks on the menu panel into pop-up menus and carries out what is chosen in them. A click
 * arrives as text in actionListenerCallback and goes on to the virtual handleMenuButton, which
 * compares it with translated names. Each menu then takes three steps: a static function builds
 * it, a show function opens it without waiting, and a handler later receives the chosen id. Only
 * the edit-operations menu depends on this tab and its selection, so its callback has to check
 * that the tab still exists. The remaining static functions pack and unpack new-clip drags and run
 * the new-project dialog.
 */
#include "TabWithMenu.h"
#include "ui/online/UpdateChecker.h"
#include "DemoSongDialog.h"
#include "EditOpsMenu.h"
#include "EditTab.h"
#include "DraggableTabBar.h"
#include "TabDrag.h"
#include "../edit/CommandListComponent.h"
#include "../macros/MacrosManager.h"
#include "../propertypanels/DetailComponentHolder.h"
#include "../PopupHelp.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "NewProjectDialog.h"
#include "WindowManager.h"
#include "../macros/BuiltInCommandTable.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/PopupMenuUtilities.h"
#include "../plugins/ModalCallback.h"
#include "../propertypanels/ClipPanelMenus.h"
#include "../firstrun/AboutBox.h"
#include "../firstrun/QuickStartGuide.h"
#include "../../misc/FervalineApp.h"
#include "../../misc/FervalineLogger.h"
#include "../../misc/UserSettings.h"
#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    // No item may use 0, which a pop-up menu reports when it is dismissed. The same ids build the
    // menu and pick the case in handleHelpMenuResult, so both must change together.
    enum HelpMenuItem
    {
        helpWebsite = 1,
        popupHelpOff = 2,
        popupHelpOn = 3,
        longDelay = 4,
        logFile = 6,
        updateCheck = 7,
        aboutBox = 8,
        firstRunPanel = 9,
        quickStartGuide = 11
    };

    enum MarketplaceMenuItem
    {
        marketplaceTab = 1,
        marketplaceSettings = 4
    };

    /** Runs the command at once through the application's command manager (the live one when
        there is no application: tests make their own). */
    void invokeCommandNamed (const juce::String& name)
    {
        auto* commands = FervalineCommandManager::getInstance();

        if (auto* app = FervalineApp::getInstance())
            if (auto* own = app->getCommandManager())
                commands = own;

        // An unknown name gives id 0, and then nothing runs. The false asks for a direct call, so
        // the command is performed before this function returns.
        if (commands != nullptr)
            if (auto id = commands->findCommandIDByName (name))
                commands->invokeDirectly (id, false);
    }
}

TabWithMenu::TabWithMenu (MainWindow& owner)
    : TabBase (owner)
{
}

TabWithMenu::~TabWithMenu()
{
    // The selection is emptied while the panel and the properties holder still exist. Members are
    // destroyed in reverse order of declaration, so selectionManager, declared before the holder
    // that was built with it, outlives it; keep that order in the class.
    selectionManager.deselectAll();

    // The panel is null when createCommonComponents has never run.
    if (menuPanel != nullptr)
        menuPanel->removeActionListener (this);
}

DetailComponentHolder* TabWithMenu::getPropertiesHolder()
{
    return propertiesHolder.get();
}

juce::String TabWithMenu::getMenuButtonName (const juce::String& source)
{
    // "Help<p>" is looked up as "Help" and gets its "<p>" back afterwards, so translations are
    // keyed by the plain word and the marker survives in every language.
    if (source.endsWith ("<p>"))
        return TRANS (source.dropLastCharacters (3)) + "<p>";

    return TRANS (source);
}

void TabWithMenu::createCommonComponents()
{
    menuPanel = std::make_unique<CommandListComponent>();
    addAndMakeVisible (*menuPanel);

    propertiesHolder = std::make_unique<DetailComponentHolder> (selectionManager);
    addAndMakeVisible (*propertiesHolder);

    menuPanel->addActionListener (this);
}

void TabWithMenu::actionListenerCallback (const juce::String& message)
{
    // The result is dropped here, so a name that nobody handles has no effect.
    handleMenuButton (message);
}

// Buttons are recognised by their translated text. A name compared here must therefore go through
// the same translation as the button's own label, or the click is not matched.
bool TabWithMenu::handleMenuButton (const juce::String& name)
{
    if (name == getMenuButtonName ("Run Script<p>"))
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        macros->showMacroMenu();
        return true;
    }

    if (name == getMenuButtonName ("Help<p>"))
    {
        showHelpMenu();
        return true;
    }

    if (name == getMenuButtonName ("Clipboard<p>"))
    {
        showEditOpsMenu (false, false);
        return true;
    }

    if (name == getMenuButtonName ("Marketplace<p>"))
    {
        showMarketplaceMenu();
        return true;
    }

    if (name == TRANS ("Get Demo Songs..."))
    {
        DemoSongDialog::show();
        return true;
    }

    // False tells an overriding class that calls this version that the name is still unhandled.
    return false;
}

juce::PopupMenu TabWithMenu::createHelpMenu (bool popupHelpIsOn, bool longPopupDelay, bool firstRunVisible)
{
    namespace ID = BuiltInCommandTable::IDs;

    juce::PopupMenu m;
    addPopupMenuItem (m, "Visit the Fervaline Help Website...", helpWebsite, ID::showHelp, true);
    m.addItem (quickStartGuide, "Show the quick start guide");
    m.addSeparator();

    // Only one of the two items is present, and its id carries the wanted state. The handler can
    // thus set pop-up help on or off outright instead of toggling whatever it finds.
    if (popupHelpIsOn)
        addPopupMenuItem (m, "Turn off pop-up help", popupHelpOff, ID::togglePopupHelp, true);
    else
        addPopupMenuItem (m, "Turn on pop-up help", popupHelpOn, ID::togglePopupHelp, true);

    m.addItem (longDelay, "Use longer delay before popup help appears", true, longPopupDelay);
    m.addSeparator();
    m.addItem (firstRunPanel, firstRunVisible ? "Hide First Run Setup" : "Show First Run Setup");
    m.addSeparator();
    m.addItem (logFile, "Show the Fervaline log file");
    m.addSeparator();
    m.addItem (updateCheck, "Check for updates");
    m.addItem (aboutBox, "About");
    return m;
}

void TabWithMenu::handleHelpMenuResult (int result)
{
    switch (result)
    {
        case helpWebsite:       invokeCommandNamed ("showHelp"); break;
        case popupHelpOff:      PopupHelp::getInstance()->setPopupHelpEnabled (false); break;
        case popupHelpOn:       PopupHelp::getInstance()->setPopupHelpEnabled (true); break;
        // This flips the setting as it stands when the item is chosen, not the value that was
        // ticked when the menu was built.
        case longDelay:         PopupHelp::getInstance()->setLongPopupDelay (! PopupHelp::isLongPopupDelay()); break;

        case firstRunPanel:
            if (auto* wm = WindowManager::getInstance())
                if (auto* window = wm->getActiveMainWindow())
                    window->toggleFirstRunPanel();
            break;

        case quickStartGuide:
            QuickStartGuide::show();
            // Choosing the guide also switches pop-up help off, and it stays off until it is
            // enabled again.
            PopupHelp::getInstance()->setPopupHelpEnabled (false);
            break;

        case logFile:           FervalineApp::FervalineLogger::showLogFile(); break;
        case updateCheck:       UpdateChecker::startUpdateCheck (true); break;
        case aboutBox:          AboutBox::show(); break;
        default:                break;
    }
}

void TabWithMenu::showHelpMenu()
{
    // The state is read afresh each time the menu is shown. The callback captures nothing and
    // calls a static function, so it does not matter whether the tab that opened the menu has
    // closed by then.
    auto* help = PopupHelp::getInstance();
    createHelpMenu (help->isPopupHelpEnabled(), PopupHelp::isLongPopupDelay(),
                    (bool) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::firstRunVisible))
        .showMenuAsync ({}, [] (int result) { handleHelpMenuResult (result); });
}

juce::PopupMenu TabWithMenu::createMarketplaceMenu()
{
    juce::PopupMenu m;
    m.addItem (marketplaceTab, "Show the Marketplace tab");
    m.addItem (marketplaceSettings, "Show the Marketplace settings");
    return m;
}

void TabWithMenu::handleMarketplaceMenuResult (int result)
{
    if (result == marketplaceTab)
    {
        if (auto* wm = WindowManager::getInstance())
            wm->showMarketplaceTab();
    }
    else if (result == marketplaceSettings)
    {
        // The windows are tried in turn, and the first whose content reports that it showed the
        // page ends the loop, so the settings do not open in several windows.
        if (auto* wm = WindowManager::getInstance())
            for (auto* window : wm->getWindows())
                if (auto* content = window->getContent())
                    if (content->showSettingsTab ("Marketplace"))
                        break;
    }
}

void TabWithMenu::showMarketplaceMenu()
{
    createMarketplaceMenu().showMenuAsync ({}, [] (int result) { handleMarketplaceMenuResult (result); });
}

//==============================================================================
void TabWithMenu::createEditOpsMenu (fervaline_engine::SelectionManager& selection, juce::PopupMenu& menu, EditTab* tab,
                                     bool withExternalEditor, bool withTools)
{
    EditOpsMenu::fill (menu, EditOpsMenu::State::read (selection, tab, withExternalEditor, withTools));
}

void TabWithMenu::showEditOpsMenu (bool withExternalEditor, bool withTools)
{
    juce::PopupMenu menu;
    // The cast gives null when this tab is not an Edit tab, which createEditOpsMenu accepts as "no
    // Edit tab".
    createEditOpsMenu (selectionManager, menu, dynamic_cast<EditTab*> (this), withExternalEditor, withTools);

    // The menu outlives this call and the tab may be deleted while it is open. The safe pointer
    // then reads as null and the choice is ignored.
    juce::Component::SafePointer<TabWithMenu> tab (this);
    showPopupMenuAsync (menu, new ModalCallback (this, [tab] (int result)
    {
        if (tab != nullptr)
            tab->handleEditOpsMenuResult (result);
    }));
}

void TabWithMenu::handleEditOpsMenuResult (int result)
{
    switch (result)
    {
        case EditOpsMenu::cut:                          invokeCommandNamed ("cut"); break;
        case EditOpsMenu::copy:                         invokeCommandNamed ("copy"); break;
        case EditOpsMenu::paste:                        invokeCommandNamed ("paste"); break;
        case EditOpsMenu::del:                          invokeCommandNamed ("del"); break;
        case EditOpsMenu::deleteWithSourceFiles:        invokeCommandNamed ("delWithSource"); break;
        case EditOpsMenu::deselectAll:                  invokeCommandNamed ("deselectAll"); break;
        case EditOpsMenu::bringObscuredClipsToFront:    invokeCommandNamed ("moveToBack"); break;
        case EditOpsMenu::editInExternalEditor:         invokeCommandNamed ("launchExternalEditor"); break;

        // Unlike the cases above, this one runs no named command: it works directly on this tab's
        // view state and selection, and does nothing when the tab is not an Edit tab or has no
        // view state.
        case EditOpsMenu::copyMarkedSection:
            if (auto* editTab = dynamic_cast<EditTab*> (this))
                if (auto* view = editTab->getEditViewState())
                    ClipPanelMenus::copyMarkedSectionToClipboard (*view, selectionManager.getSelectedObjects());
            break;

        default:
            break;
    }
}

//==============================================================================
juce::var TabWithMenu::makeNewClipDragDescription (const juce::Array<fervaline_engine::ProjectItemID>& items)
{
    // The returned var holds a reference to the new object, which is deleted when the last var or
    // pointer to it goes.
    auto* drag = new NewClipDrag();
    drag->items = items;
    return juce::var (drag);
}

// The result points into the drag's own object and not to a copy, so it is valid only while
// something still holds that object. Copy the items to keep them longer.
const juce::Array<fervaline_engine::ProjectItemID>* TabWithMenu::getNewClipDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (auto* drag = dynamic_cast<NewClipDrag*> (details.description.getObject()))
        return &drag->items;

    // A dragged Edit tab offers its Edit as a new clip.
    if (auto* drag = dynamic_cast<NewClipDrag*> (DraggableTabBar::getTabDragDescription (details).getObject()))
        return &drag->items;

    return nullptr;
}

//==============================================================================
juce::File TabWithMenu::findNewProjectLocation (const juce::File& folder)
{
    if (folder.isDirectory())
        return folder;

    // The stored path may be a file or a folder: an existing "Songs/a.project" gives "Songs",
    // while a folder, or a path that no longer exists, is returned unchanged.
    auto location = fervaline_engine::GlobalFunctions::getLastPath ("projectfile");
    return location.existsAsFile() ? location.getParentDirectory() : location;
}

fervaline_engine::Project::Ptr TabWithMenu::createNewProject (const juce::File& folder, juce::ValueTree projectListFolder)
{
    namespace GF = fervaline_engine::GlobalFunctions;

    auto location = findNewProjectLocation (folder);
    // The name starts empty and the template as the translated "<None>"; the dialog works on these
    // variables, and their values afterwards are its answer.
    const auto noTemplate = "<" + TRANS ("None") + ">";
    juce::String name, templateName = noTemplate;

    {
        // The modal loop blocks here until the dialog is closed, and the braces destroy the dialog
        // before any project is made.
        NewProjectDialog dialog (name, location, templateName);
        dialog.launch();
        dialog.runModalLoop();
    }

    // An empty name counts as cancelled. Returning before setLastPath leaves the remembered folder
    // as it was.
    if (name.isEmpty())
        return {};

    // Two spellings can mean "no template", the initial text above and the dialog's own entry.
    // Both become an empty string, so that one test below decides between the two ways of making a
    // project.
    if (templateName == noTemplate || templateName == NewProjectDialog::getNoTemplateEntry())
        templateName = {};

    // The folder is remembered before the project is made, so the next dialog starts there even if
    // the making fails.
    GF::setLastPath (location, "projectfile");

    auto* manager = fervaline_engine::ProjectManager::getInstance();

    if (manager == nullptr)
        return {};

    if (templateName.isEmpty())
        return manager->createNewProject (name, location, projectListFolder);

    // The template name is a bare file name: the archive extension is added and the file is looked
    // up in the templates folder. Its existence is not checked here.
    auto archive = NewProjectDialog::getTemplatesFolder().getChildFile (templateName + fervaline_engine::ArchiveFile::fileExtension);
    return manager->createNewProjectFromTemplate (name, location, archive, projectListFolder);
}
