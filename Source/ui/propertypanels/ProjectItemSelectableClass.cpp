#include "ProjectItemSelectableClass.h"
#include "../online/MarketplaceListings.h"
#include "../../misc/ApplicationState.h"
#include "../online/MasteringComponent.h"
#include "../online/OnlineMasteringService.h"
#include "ExternalWaveEditor.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/ProjectTab.h"
#include "../mainwindow/WindowManager.h"
#include "../workspace/AudioFileOperationDialogue.h"
#include "../workspace/EditItemOperations.h"
#include "../workspace/ExportDialogue.h"
#include "../workspace/FileImport.h"
#include "../workspace/MediaFileOperations.h"
#include "../workspace/MediaListComponent.h"
#include "../workspace/MediaPreviewComponent.h"
#include "../workspace/ProjectListComponent.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectHost.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    bool isPresent (const juce::File& f)
    {
        return f != juce::File() && f.existsAsFile();
    }

    juce::Array<ProjectItem*> getSelectedItems (const SelectableList& selection)
    {
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        return getSelectedObjectsOfType<ProjectItem> (alive);
    }

    MainWindow* getMainWindow()
    {
        if (auto* manager = WindowManager::getInstance())
            return manager->getActiveOrFirstMainWindow();

        return nullptr;
    }

    SelectionManager* getActiveSelectionManager()
    {
        if (auto* manager = WindowManager::getInstance())
            return manager->getActiveSelectionManager();

        return nullptr;
    }

    const juce::String deleteTooltip()  { return TRANS ("Deletes the selected clip or edit") + "$deletemediaclipbutton"; }
}

//==============================================================================
void ProjectItemSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<ProjectItemSelectableClass, ProjectItem>();
}

PropertyCompSet ProjectItemSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    if (selection.size() != 1)
    {
        if (selection.size() > 1)
        {
            set.addButton ("Delete", deleteTooltip(), 2, 0, 0, 6, 1);
            set.addButton ("Delete Source File", TRANS ("Deletes the source media files that this clip references") + "$deletemediafiles",
                           2, 0, 1, 6, 1);
        }

        return set;
    }

    auto* item = dynamic_cast<ProjectItem*> (selection.getFirst());

    if (item == nullptr)
        return set;

    const auto type = item->getType();
    const bool isEdit = type == "edit";
    const bool present = isPresent (item->getSourceFile());

    set.addStringProperty ("Name", TRANS ("Name of this media clip"), 0, 0, 12, 1, false, false, 3.0f);
    set.addTextProperty ("Project", TRANS ("Name of the project that media clip belongs to"), 0, 1, 12, 1, 3.0f, textColour, -1.0f);
    set.addFileProperty ("File", TRANS ("Source file") + "$mediasourcefile", 0, 2, 12, 1, false, 3.0f);
    set.addStringProperty ("Description", TRANS ("Clip description"), 12, 0, 20, 3, true, false, 4.0f);
    set.addButton ("Delete", deleteTooltip(), 2, 0, 7, 8, 1);

    if (! isEdit && present)
        set.addButton ("Delete Source File", TRANS ("Deletes the source media file that this clip references"), 2, 0, 6, 8, 1);

    if (type == "wave" && present && OnlineMastering::isOnlineMasteringEnabled())
        set.addButton ("Master Online", TRANS ("Masters this file with the online mastering service"), 3, 0, 4, 8, 1);

    if (type == "wave" && present && ApplicationState::isMarketplaceEnabled())
        set.addButton ("Sell on Marketplace", TRANS ("Offers this file in the marketplace"), 3, 0, 3, 8, 1);

    if (type == "wave" && present)
        set.addButton ("Edit Audio File<p>", TRANS ("Launch an external audio editor for this clip") + "$launchexternaleditor", 3, 0, 5, 8, 1);

    if (type == "video" && present)
        set.addButton ("View Movie", TRANS ("View movie clip in external viewer"), 3, 0, 5, 8, 1);

    if (! isEdit && ! present)
        set.addButton ("Find Missing File", TRANS ("Searches for the file that this clip refers to"), 3, 0, 6, 8, 1);

    if (! isEdit && type != "video")
        set.addComponent (new MediaPreviewComponent (item, selection), 8, 3, 24, 5);

    if (isEdit && present)
    {
        set.addButton ("Open for Editing", TRANS ("Opens this edit"), 3, 24, 7, 8, 1, juce::KeyPress::returnKey);
        set.addButton ("Create a Copy", TRANS ("Creates a copy of this edit") + "$createeditcopybutton", 3, 12, 4, 8, 1);
        set.addButton ("Archive Edit", TRANS ("Creates a new project containing copies of all the material used by this edit") + "$exporteditbutton",
                       3, 12, 5, 8, 1);
        set.addButton ("Find Referenced Material", TRANS ("Lists all the material referenced by this edit") + "$findreferencedmaterialbutton",
                       3, 12, 6, 8, 1);
        set.addButton ("Import External Files...",
                       TRANS ("Finds any files that this edit uses which aren't in this project, and creates copies") + "$copyinexternalclipsbutton",
                       3, 12, 7, 8, 1);
    }

    if (isEdit)
    {
        set.addButton ("Create a New Edit", TRANS ("Creates a new edit inside this project"), 3, 24, 3, 8, 1);
        set.addButton ("Import Material<p>", TRANS ("Imports a set of media files into this project") + "$importmediatoproject", 3, 24, 4, 8, 1);
    }

    return set;
}

juce::var ProjectItemSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto items = getSelectedItems (r.selection);

    if (items.isEmpty())
        return {};

    auto& item = *items.getFirst();

    if (r.id == PropertyId ("Name"))         return item.getName();
    if (r.id == PropertyId ("Description"))  return item.getItemDescription();
    if (r.id == PropertyId ("File"))         return item.getStoredFileName();
    if (r.id == PropertyId ("Delete"))       return item.getType() == "edit" ? TRANS ("Delete Edit") : TRANS ("Delete Item");
    if (r.id == PropertyId ("Archive Edit")) return PropertyId ("Archive Edit").getDisplayText() + "...";

    if (r.id == PropertyId ("Project"))
    {
        if (auto project = item.findOwningProject())
            return project->getName();

        return "(" + TRANS ("Project not found") + ")";
    }

    return {};
}

void ProjectItemSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;

    if (id == PropertyId ("Delete"))
    {
        deleteSelected (r.selection, false);
        return;
    }

    if (id == PropertyId ("Delete Source File"))
    {
        moveSourceFilesToTrash (r.selection);
        return;
    }

    for (auto* item : getSelectedItems (r.selection))
    {
        ProjectItem::Ptr keepAlive (item);

        if (id == PropertyId ("Name"))
        {
            // Control characters would end up in the file name when the file follows the name.
            const auto text = MediaFileOperations::removeControlCharacters (r.value.toString()).trim();

            // A name no file could take is not stored: the row reads the old one back.
            if (juce::File::createLegalFileName (text).trim().isEmpty())
                SelectionManager::refreshManagersShowing (item);
            else if (text != item->getName())
                item->setName (text, ProjectItem::renameAsUserSettingSays);
        }
        else if (id == PropertyId ("Description"))
        {
            item->setDescription (r.value.toString().removeCharacters ("|"));
        }
        else if (id == PropertyId ("File"))
        {
            if (isPresent (item->getSourceFile()))
                showFileMenu (*item);
            else
                MediaFileOperations::searchForLostFile (*item);
        }
        else if (id == PropertyId ("Sell on Marketplace"))
        {
            MarketplaceListings::createListingForProjectItem (*item);
        }
        else if (id == PropertyId ("Master Online"))
        {
            OnlineMastering::showMasteringWindow (*item);
        }
        else if (id == PropertyId ("Find Missing File"))
        {
            MediaFileOperations::searchForLostFile (*item);
        }
        else if (id == PropertyId ("Edit Audio File<p>"))
        {
            showExternalAudioEditorMenu (*item);
        }
        else if (id == PropertyId ("View Movie"))
        {
            openWithSystemHandler (item->getSourceFile());
        }
        else if (id == PropertyId ("Archive Edit"))
        {
            showExportDialogueForEditItem (*item);
        }
        else if (id == PropertyId ("Find Referenced Material"))
        {
            EditItemOperations::showMaterialReferencedByEdit (*item);
        }
        else if (id == PropertyId ("Import External Files..."))
        {
            EditItemOperations::askToImportExternalFiles (*item);
        }
        else if (id == PropertyId ("Create a Copy"))
        {
            if (auto* manager = getActiveSelectionManager())
                if (auto copy = item->createCopy())
                    manager->selectOnly (copy.get());
        }
        else if (id == PropertyId ("Open for Editing"))
        {
            if (auto* manager = WindowManager::getInstance())
                if (auto* window = manager->getActiveMainWindow())
                    window->getContent()->openEdit (item);
        }
        else if (id == PropertyId ("Create a New Edit"))
        {
            if (auto project = item->findOwningProject())
                if (auto* window = getMainWindow())
                    window->createNewEdit (*project);
        }
        else if (id == PropertyId ("Import Material<p>"))
        {
            if (auto project = item->findOwningProject())
            {
                ImportResults results;
                importIntoProject (*project, results, true, false);
            }
        }
    }
}

//==============================================================================
void ProjectItemSelectableClass::showFileMenu (ProjectItem& item)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Choose a different file for this clip to refer to") + "...");
    menu.addItem (2, TRANS ("Rename this file") + "...");
    menu.addSeparator();
    menu.addItem (3, TRANS ("Open the folder containing this file") + "...");

    switch (ApplicationServices::get().showMenu (menu))
    {
        case 1:  MediaFileOperations::searchForLostFile (item); break;
        case 2:  MediaFileOperations::renameSourceFile (item); break;
        case 3:  openWithSystemHandler (item.getSourceFile().getParentDirectory()); break;
        default: break;
    }
}

void ProjectItemSelectableClass::showExternalAudioEditorMenu (ProjectItem& item)
{
    auto* selectionManager = getActiveSelectionManager();

    if (selectionManager == nullptr)
        return;

    auto& services = ApplicationServices::get();
    const auto editorPath = GlobalFunctions::getSettingValue (SettingKeys::audioEditor).toString().trim();
    const auto editor = juce::File::isAbsolutePath (editorPath) ? juce::File (editorPath) : juce::File();
    const bool minimise = GlobalFunctions::getUserSetting (SettingKeys::minimiseOnExtEditor);

    juce::PopupMenu menu;
    menu.addItem (4, TRANS ("Create a copy of this wave file"));
    menu.addSeparator();
    menu.addItem (3, TRANS ("Basic editing operations") + "...");

    if (editor.existsAsFile())
    {
        menu.addSeparator();
        menu.addItem (1, TRANS ("Edit using XZZX").replace ("XZZX", editor.getFileName()));
    }

    menu.addSeparator();
    menu.addItem (5, TRANS ("Minimise Fervaline when external editor is launched"), true, minimise);
    menu.addItem (2, TRANS ("Set the audio editor to use") + "...");

    const auto result = services.showMenu (menu);

    if (result == 1)
    {
        ExternalWaveEditor::editClipInExternalWaveEditor (item);
    }
    else if (result == 2)
    {
        // "*": programs here carry no extension to filter by; the execute bit is checked instead.
        const auto chosen = services.browseForFile (TRANS ("Select a new audio editor application"),
                                                    GlobalFunctions::getLastPath ("editingapp"), "*", false);

        if (chosen != juce::File())
        {
            GlobalFunctions::setLastPath (chosen, "editingapp");

            if (ExternalWaveEditor::isUsableEditor (chosen))
                GlobalFunctions::setSettingValue (SettingKeys::audioEditor, chosen.getFullPathName());
            else
                services.showWarningMessage (TRANS ("Set the audio editor to use"),
                                             TRANS ("No valid wave editor application has been selected"));
        }
    }
    else if (result == 3)
    {
        showAudioFileOperationDialogue (item);
    }
    else if (result == 4)
    {
        if (auto copy = item.createCopy())
        {
            selectionManager->selectOnly (copy.get());
            ProjectHost::get().fileChanged (item.getSourceFile());
        }
    }
    else if (result == 5)
    {
        GlobalFunctions::setUserSetting (SettingKeys::minimiseOnExtEditor, ! minimise);
    }

    if (result == 1 || result == 2 || result == 5)
        services.showBubbleMessage (TRANS ("Ensure Fervaline is minimised to edit files externally"));
}

//==============================================================================
bool ProjectItemSelectableClass::moveSourceFilesToTrash (const SelectableList& selection)
{
    auto& services = ApplicationServices::get();
    bool allMoved = true;

    if (services.showOkCancelBox (TRANS ("Delete Source Files"),
                                  TRANS ("Are you sure you want to move these source files to the trash?") + "\r\n"
                                      + "(" + TRANS ("This operation can't be undone") + ")",
                                  TRANS ("Delete"), TRANS ("Cancel")))
    {
        for (auto* item : getSelectedItems (selection))
            if (! item->deleteSourceFile())
                allMoved = false;

        if (! allMoved)
            services.showWarningMessage (TRANS ("Error while deleting"),
                                         TRANS ("Couldn't delete this file.") + "\n\n"
                                             + TRANS ("It may be read-only or in use by another application."));
    }

    ProjectHost::get().sourceFilesChanged();
    SelectionManager::refreshAllSelectionManagers();
    return allMoved;
}

void ProjectItemSelectableClass::deleteSelected (const SelectableList& selection, bool partOfCutOperation)
{
    auto* window = getMainWindow();

    if (partOfCutOperation || window == nullptr || selection.isEmpty())
        return;

    auto& services = ApplicationServices::get();
    int answer = 0;

    if (selection.size() == 1)
    {
        auto* item = dynamic_cast<ProjectItem*> (selection.getFirst());

        if (item == nullptr || ! Selectable::isSelectableValid (item))
            return;

        const auto file = item->getSourceFile();

        if (isPresent (file) && item->getType() != "edit")
        {
            answer = services.showYesNoCancelBox (TRANS ("Delete Material"),
                                                  TRANS ("Do you want to delete the source material file:") + "\n\n" + file.getFullPathName()
                                                      + "\n\n.. " + TRANS ("As well as removing the clip from the project?"),
                                                  TRANS ("Delete File"), TRANS ("Just Remove Clip"), TRANS ("Cancel"));
        }
        else
        {
            // An Edit's file goes with its item: the question says where it goes.
            const auto message = item->getType() == "edit" && isPresent (file)
                                   ? TRANS ("Are you sure you want to delete this item?") + "\n\n"
                                       + TRANS ("The edit's file will be moved to the trash.")
                                   : TRANS ("Are you sure you want to delete this item?");

            answer = services.showOkCancelBox (TRANS ("Delete Material"), message, TRANS ("Delete"), TRANS ("Cancel")) ? 1 : 0;
        }
    }
    else
    {
        answer = services.showYesNoCancelBox (TRANS ("Delete Material"),
                                              TRANS ("Do you want to delete the source material files as well as removing these items from the project?"),
                                              TRANS ("Delete Files"), TRANS ("Just Remove Items"), TRANS ("Cancel"));
    }

    if (answer == 0)
        return;

    const SelectableList items (selection);
    bool stopped = false;

    for (auto* s : items)
    {
        if (! Selectable::isSelectableValid (s))
            continue;

        ProjectItem::Ptr item (dynamic_cast<ProjectItem*> (s));

        if (item == nullptr)
            continue;

        auto project = item->findOwningProject();

        if (project == nullptr)
            continue;

        if (! EditItemOperations::closeEditTabsForItem (item->getID()))
        {
            stopped = true;
            break;
        }

        SelectionManager::deselectFromAllManagers (item.get());

        if (! project->removeProjectItem (answer == 1, item->getID()))
        {
            stopped = true;
            break;
        }
    }

    if (stopped)
        services.showWarningMessage (TRANS ("Error while deleting"), TRANS ("Couldn't delete all the selected clips!"));

    // The list may have shown unused or used material: back to the project the user picked.
    if (auto* tab = window->getContent()->getProjectTab(); tab != nullptr && tab->getMediaList() != nullptr && tab->getProjectList() != nullptr)
        tab->getMediaList()->setProject (tab->getProjectList()->getSelectedProject());

    ProjectHost::get().refreshProjectViews();
}

void ProjectItemSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    if (params.relationship != 6)
        return;

    if (auto* list = MediaListComponent::findInMainWindow())
        list->selectAllItems();
}

//==============================================================================
void ProjectItemSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    auto clipSet = std::make_unique<juce::XmlElement> ("CLIPSET");

    for (auto* s : params.items)
    {
        auto* item = dynamic_cast<ProjectItem*> (s);

        if (item == nullptr)
            continue;

        const auto type = item->getType();

        if (! (type.equalsIgnoreCase ("wave") || type.equalsIgnoreCase ("midi") || type.equalsIgnoreCase ("edit")))
            continue;

        // Without a length (a file not yet read) a pasted clip still gets one it can be seen at.
        auto length = item->getLength() > 0.0 ? item->getLength() : 5.0;

        auto* clip = clipSet->createNewChildElement ("CLIP");
        clip->setAttribute ("name", item->getName());
        clip->setAttribute ("type", type);
        clip->setAttribute ("source", item->getID().toString());
        clip->setAttribute ("category", item->getCategory());

        // A range selected in the item's preview row is what goes (and the row lets it go).
        if (double start = 0.0, end = 0.0; takePreviewSelection (start, end, item->getID()))
        {
            clip->setAttribute ("offset", juce::String (start, 20));
            length = end - start;
        }

        clip->setAttribute ("length", juce::String (length, 20));
    }

    if (clipSet->getNumChildElements() > 0)
        params.list.add (clipSet.release());
}
