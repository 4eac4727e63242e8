/*
 * Builds the popup menus behind the Edit tab's menu buttons and carries out what the user picks
 * from them. A menu is made of a create function that reads the current state into ticks and
 * greyed items, a handle function that acts on the chosen item ID, and a show function that joins
 * the two through showMenuFor. The item IDs are the contract between the first two, so they have
 * to change together. Popup menus, the time dialog and the template dialog return before the user
 * has answered, so their callbacks look up the tab and its Edit afresh instead of keeping
 * references.
 */
#include "EditTabMainMenu.h"
#include "projects/EditTemplates.h"

#include "EditTab.h"
#include "MainWindow.h"
#include "../edit/AutomationOptionsBox.h"
#include "../edit/ClickDialog.h"
#include "../edit/ClickTrackVolComp.h"
#include "../edit/CommandListComponent.h"
#include "../edit/GeneralExporter.h"
#include "../edit/GrooveTemplateEditor.h"
#include "../edit/TimeCodeComponent.h"
#include "../workspace/ExportDialogue.h"
#include "../workspace/FileImport.h"
#include "../macros/BuiltInCommandTable.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/PopupMenuUtilities.h"
#include "../plugins/ModalCallback.h"
#include "../plugins/PluginWindowBase.h"
#include "../../misc/FervalineApp.h"
#include "../../misc/OpenWithSystemHandler.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_OutputDevice.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_FileHelpers.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // The first field is also a key: isMainMenuButton compares button names with it exactly, "<p>"
    // included, so renaming a row changes what that function recognises.
    const CommandListComponent::TableRow editMenuGrid[] =
    {
        { "Undo",           0, 0, 1, "Undo",                                            "undoredo" },
        { "Redo",           0, 1, 1, "Redo",                                            "undoredo" },
        { "Save<p>",        1, 0, 2, "Save this edit to disk",                          "saveeditbutton" },
        { "Clipboard<p>",   1, 1, 2, "Standard cut/copy/paste operations",              nullptr },
        { "Import<p>",      1, 0, 3, "Import a file as a new clip",                     nullptr },
        { "Export<p>",      1, 1, 3, "Renders or exports the edit in various formats",  "exporteditbutton" },
        { "Timecode<p>",    3, 0, 4, "Change the timecode type being used",             "timecodemenu" },
        { "Click Track<p>", 3, 1, 4, "Change the click-track parameters",               nullptr },
        { "Snapping<p>",    3, 0, 5, "Options to do with snapping",                     nullptr },
        { "Tracks<p>",      3, 1, 5, "Track-related commands",                          nullptr },
        { "Options<p>",     3, 0, 6, "Miscellaneous options",                           nullptr },
        { "Automation<p>",  3, 1, 6, "Automation options",                              nullptr },
        { "Movies<p>",      3, 0, 7, "Movie options",                                   nullptr }
    };

    // The IDs start at 1 because JUCE reports a dismissed menu as 0. The same number may recur in
    // the enums below, as an ID is read back by the handler of the menu that offered it; the
    // enumerator names, however, share one namespace and must differ.
    enum SaveMenuIDs        { saveID = 1, saveAsID = 2, revertID = 3, openFolderID = 4, templateID = 5 };
    enum ExportMenuIDs      { renderID = 1, archiveID = 2 };
    enum SnappingMenuIDs    { snapOnOffID = 1, snapNeighboursID = 2, snapCursorID = 3, grooveID = 4 };
    // These must stay clear of the IDs for several new tracks, which createTracksMenu forms as the
    // track count plus 10, so 12 to 26.
    enum TracksMenuIDs      { newTrackID = 1, fitTracksID = 2, defaultHeightID = 3, folderTrackID = 4, mixerID = 5 };
    enum AutomationMenuIDs  { punchOutID = 20, punchOutToEndID = 21, optionsID = 10, hideAllID = 11,
                              showDefaultID = 12, mappingsID = 15 };
    enum MoviesMenuIDs      { showVideoID = 1, setVideoID = 2, videoOffsetID = 3 };

    int countAudioTracks (const Edit& edit)
    {
        return collectAudioTracks (edit).size();
    }

    /** A switch of the Edit's tree flipped as an edit of the user: one undo step. */
    void setWithUndo (Edit& edit, juce::CachedValue<bool>& value, bool newValue)
    {
        // Assigning to the CachedValue would use the undo manager it was bound with, which may be
        // none. Writing the property on its tree names the Edit's own undo manager, and the cached
        // value follows through its tree listener.
        value.getValueTree().setProperty (value.getPropertyID(), newValue, &edit.getUndoManager());
        edit.startUndoTransactionTimer();
    }

    juce::String withDots (const char* text)
    {
        // The dots are added after the translation, so the translation key is the bare text:
        // "Render to a file", not "Render to a file...".
        return TRANS (text) + "...";
    }
}

//==============================================================================
void addEditMenuButtons (CommandListComponent& panel)
{
    for (auto& b : editMenuGrid)
    {
        // Names ending in "<p>" reach the panel untranslated, marker and all, while the others are
        // translated here: "Undo" goes through TRANS and "Save<p>" does not.
        auto name = juce::String (b.name);
        panel.createMenuButton (b, name.endsWith ("<p>") ? name : TRANS (name));
    }
}

bool EditTabMainMenu::isMainMenuButton (const juce::String& name)
{
    // The match is exact: "Save<p>" gives true and "Save" gives false. "Clipboard<p>" is in the
    // table but is answered with false, so a caller can't tell it from an unknown name.
    for (auto& b : editMenuGrid)
        if (name == b.name)
            return name != "Clipboard<p>";

    return false;
}

//==============================================================================
juce::CommandID EditTabMainMenu::findCommand (const juce::String& acceleratorName)
{
    if (auto* c = BuiltInCommandTable::findCommandByAcceleratorName (acceleratorName))
        return c->commandID;

    // 0 stands for no command, so the menu builders can pass the result on without checking
    // whether the name was found.
    return 0;
}

void EditTabMainMenu::invokeCommand (const juce::String& acceleratorName)
{
    // The application's own command manager is preferred. The singleton is the fallback both when
    // there is no application object and when that object has no manager.
    FervalineCommandManager* commands = nullptr;

    if (auto* app = FervalineApp::getInstance())
        commands = app->getCommandManager();

    if (commands == nullptr)
        commands = FervalineCommandManager::getInstance();

    // The name is looked up in the manager itself here, not in the built-in table that findCommand
    // reads. A name it doesn't know yields 0 and the call does nothing.
    if (commands != nullptr)
        if (auto id = commands->findCommandIDByName (acceleratorName))
            commands->invokeCommand (id, false);
}

// Returns as soon as the dialog is up. onOK runs later, from the modal callback, and not at all
// after Cancel, so whatever it captures has to outlive this call or be checked when it runs.
void EditTabMainMenu::askForTime (const juce::String& title, const juce::String& message,
                                  TimeDisplayFormat format, Edit& edit, double current, std::function<void (double)> onOK)
{
    // The raw pointer is released by the modal callback below, since enterModalState is told with
    // its last argument not to delete the window itself.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    // The window does not own its custom components: the callback does.
    auto time = std::make_shared<TimeCodeComponent> ("Offset", edit, false, false, true, format);
    time->setSize (300, 25);
    time->setTime (current, false);
    window->addCustomComponent (time.get());
    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // Capturing the shared pointer keeps the time component alive as long as the callback exists.
    // With a plain local it would be destroyed on return, while the window is still showing it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, time, onOK] (int result)
    {
        if (result == 1 && safeWindow != nullptr)
            onOK (time->getTime());

        // Runs for OK and Cancel alike, and after onOK has read the time. If something else has
        // already deleted the window, the pointer is null and the delete has no effect.
        delete safeWindow.getComponent();
    }), false);
}

// The one route by which the show functions open their menus. The handler gets the tab as it is
// when the choice arrives, which is why handlers fetch the Edit or view state from it again and
// test it for null.
void EditTabMainMenu::showMenuFor (EditTab& tab, const juce::PopupMenu& menu, std::function<void (EditTab&, int)> handle)
{
    juce::Component::SafePointer<EditTab> safeTab (&tab);

    showPopupMenuAsync (menu, new ModalCallback (&tab, [safeTab, handle] (int result)
    {
        // The tab can be closed while its menu is open; the choice is then dropped.
        if (safeTab != nullptr)
            handle (*safeTab, result);
    }));
}

//==============================================================================
juce::PopupMenu EditTabMainMenu::createSaveMenu (const Edit& edit)
{
    juce::PopupMenu m;
    // The item carries two IDs: saveID is what handleSaveMenuResult switches on, while the command
    // ID merely links the item to the "saveEdit" command.
    addPopupMenuItem (m, TRANS ("Save edit"), saveID, findCommand ("saveEdit"), true);
    m.addItem (saveAsID, withDots ("Save edit as"));
    m.addItem (templateID, withDots ("Save edit as template"));
    m.addItem (revertID, withDots ("Revert to saved state"));
    m.addSeparator();
    // The file name replaces the placeholder after the translation, so one translated text serves
    // every Edit. A file called Song.abc gives: Open the directory containing "Song.abc".
    m.addItem (openFolderID, TRANS ("Open the directory containing \"XNMX\"").replace ("XNMX", edit.getFile().getFileName()));
    return m;
}

bool EditTabMainMenu::openEditFolder (const Edit& edit)
{
    return openWithSystemHandler (edit.getFile().getParentDirectory());
}

juce::File EditTabMainMenu::getTemplateFile (const juce::String& templateName)
{
    // Trimming first makes a name of blanks the same as an empty one, and "  Rock " the same as
    // "Rock". askForTemplate takes an empty File from here as a refused name.
    return EditTemplates::getTemplateFile (templateName.trim());
}

namespace
{
    /** The "New project template" dialog: a confirmed template of an Edit with a project item is
        exported as an archive of the Edit and its project into the templates folder. */
    void askForTemplate (EditTab& tab, Edit& edit)
    {
        // Follows the ownership scheme of askForTime: the callback deletes the window and shares
        // ownership of the toggle button, which the window doesn't own.
        auto* window = new juce::AlertWindow (TRANS ("New project template"), TRANS ("Create a new project template"),
                                              juce::MessageBoxIconType::QuestionIcon);
        window->addTextEditor ("templateName", edit.getName(), TRANS ("Name") + ":");

        auto includeClips = std::make_shared<juce::ToggleButton> (TRANS ("Include clips"));
        includeClips->setSize (200, 20);
        window->addCustomComponent (includeClips.get());
        window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        juce::Component::SafePointer<EditTab> safeTab (&tab);

        window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, safeTab, includeClips] (int result)
        {
            // The window, the tab and the tab's Edit can each disappear while the dialog is open,
            // so all three are checked before the name is read.
            if (result == 1 && safeWindow != nullptr && safeTab != nullptr && safeTab->getEdit() != nullptr)
            {
                auto target = EditTabMainMenu::getTemplateFile (safeWindow->getTextEditorContents ("templateName"));

                // A refused name shows a bubble message, and the dialog still closes below, so the
                // user has to open it again to try another name.
                if (target == juce::File())
                {
                    GlobalFunctions::showBubbleMessage (TRANS ("A template name can't be empty or hold \"/\" or \"..\""));
                }
                else if (auto item = safeTab->getEdit()->findProjectItem())
                {
                    // The item and its project are looked up when OK is pressed. If either is
                    // missing, nothing is exported and no message appears.
                    if (auto project = item->findOwningProject())
                        exportEditOrProject (safeTab->getEdit(), item.get(), *project, false, true, target, true, 0, true,
                                             includeClips->getToggleState(), 0.01);
                }
            }

            delete safeWindow.getComponent();
        }), false);
    }
}

// The Edit is the one the tab holds now, not the one the menu was built from. An unknown result,
// such as 0, ends in the default case and changes nothing.
void EditTabMainMenu::handleSaveMenuResult (EditTab& tab, int result)
{
    auto* edit = tab.getEdit();

    if (edit == nullptr)
        return;

    switch (result)
    {
        case saveID:
            edit->save (true, true, true, false);
            break;

        case saveAsID:
            edit->saveAs();
            // The outcome of saveAs isn't looked at, so the tab refreshes its project item
            // whatever came of the save. It has to come second to pick up what the save changed.
            tab.refreshProjectItem();
            break;

        case revertID:
            // The question blocks until it is answered, unlike the template dialog, so the Edit
            // fetched above can be used directly afterwards.
            if (GlobalFunctions::showOkCancelBox (TRANS ("Revert"),
                                                  TRANS ("This will throw away all the changes you've made since the last time you saved this edit.. are you sure?"),
                                                  TRANS ("Revert"), TRANS ("Cancel")))
                EditTab::revertEdit (tab.getOwnerWindow(), *edit);
            break;

        case openFolderID:
            openEditFolder (*edit);
            break;

        case templateID:
            askForTemplate (tab, *edit);
            break;

        default:
            break;
    }
}

void EditTabMainMenu::showSaveMenu (EditTab& tab)
{
    if (auto* edit = tab.getEdit())
        showMenuFor (tab, createSaveMenu (*edit), handleSaveMenuResult);
}

//==============================================================================
juce::PopupMenu EditTabMainMenu::createExportMenu()
{
    juce::PopupMenu m;
    m.addItem (renderID, withDots ("Render to a file"));
    m.addItem (archiveID, withDots ("Create an archive of this edit"));
    return m;
}

void EditTabMainMenu::handleExportMenuResult (EditTab& tab, int result)
{
    auto* edit = tab.getEdit();

    // Unknown results are turned away before the plug-in windows are hidden; otherwise dismissing
    // the menu would hide them too.
    if (edit == nullptr || (result != renderID && result != archiveID))
        return;

    // Plug-in windows would cover the dialogs.
    PluginWindowBase::hideAll();

    if (result == renderID)
    {
        // Rendering needs the tab's view state, while archiving needs the Edit's project item.
        // Where the needed one is missing, the choice has no further effect.
        if (auto* view = tab.getEditViewState())
            GeneralExporter::showExportDialog (false, *view, nullptr);
    }
    else if (auto item = edit->findProjectItem())
        showExportDialogueForEditItem (*item);
}

void EditTabMainMenu::showExportMenu (EditTab& tab)
{
    if (tab.getEdit() != nullptr)
        showMenuFor (tab, createExportMenu(), handleExportMenuResult);
}

// Works in two steps: the files are first imported into the Edit's project, which fills results,
// and then the items in results are pasted into the Edit. Without a view, an Edit or a project it
// returns before any file is asked for. Of importMode, just zero or non-zero matters.
void EditTabMainMenu::importIntoEdit (EditTab& tab, int importMode)
{
    auto* view = tab.getEditViewState();

    if (view == nullptr || tab.getEdit() == nullptr)
        return;

    auto project = tab.getEdit()->findOwningProject();

    if (project == nullptr)
        return;

    ImportResults results;
    importIntoProject (*project, results, false, importMode != 0);
    pasteItemsIntoEdit (*view, results, { .separateTracksChoice = 1 });
}

//==============================================================================
int EditTabMainMenu::getCountInMode()
{
    // The setting is stored as text. An unset or non-numeric value reads as 0, which ticks "No
    // count-in". It belongs to the user's settings, not to the Edit, so it is the same in each
    // Edit and has no undo step.
    return GlobalFunctions::getUserSetting (SettingKeys::countInMode).toString().getIntValue();
}

juce::PopupMenu EditTabMainMenu::createClickTrackMenu (Edit& edit, bool withVolumeSlider)
{
    juce::PopupMenu m;
    const auto toggleClick = findCommand ("toggleClick");

    // On and off have separate IDs instead of one toggle, so the choice does what its text said
    // even if the click was switched some other way while the menu was open.
    if (edit.clickActive.get())
        addPopupMenuItem (m, TRANS ("Turn off click track"), clickOff, toggleClick, true);
    else
        addPopupMenuItem (m, TRANS ("Turn on click track"), clickOn, toggleClick, true);

    {
        const int mode = getCountInMode();
        juce::PopupMenu countIn;
        // The position in this list is the number that gets saved, so reordering the texts would
        // change the meaning of settings already stored. Picking the 2 bar text returns
        // firstCountIn + 2, the handler stores "2", and the next menu ticks index 2.
        const char* texts[] = { "No count-in", "Use a 1 bar count-in", "Use a 2 bar count-in", "Use a 2-beat count-in" };

        for (int i = 0; i < 4; ++i)
            countIn.addItem (firstCountIn + i, TRANS (texts[i]), true, mode == i);

        m.addSubMenu (TRANS ("Pre-record count-in length"), countIn);
    }

    m.addSeparator();

    {
        juce::PopupMenu outputs;
        // The form of the default names got with true is the label; the form got with false is
        // what the handler stores in the Edit, so the tick has to compare with the latter.
        const auto current = edit.getClickTrackOutputName();
        outputs.addItem (defaultAudioOutput, DeviceManager::getDefaultAudioOutputName (true), true,
                         current == DeviceManager::getDefaultAudioOutputName (false));
        outputs.addItem (defaultMidiOutput, DeviceManager::getDefaultMidiOutputName (true), true,
                         current == DeviceManager::getDefaultMidiOutputName (false));

        // Opening the menu must not create the device manager, so without one the list holds just
        // the two defaults. The ID carries the device's index, and a null entry is skipped without
        // shifting the IDs after it. The alias is shown, but the name is compared and stored.
        if (auto* devices = DeviceManager::getInstanceWithoutCreating())
            for (int i = 0; i < devices->getNumOutputDevices(); ++i)
                if (auto* d = devices->getOutputDeviceAt (i))
                    outputs.addItem (firstOutputDevice + i, d->getAlias(), true, current == d->getName());

        m.addSubMenu (TRANS ("Output device for click"), outputs);
    }

    m.addSeparator();

    // The three ranges meet without overlapping, so a level set by other means still ticks one
    // item: 0.2 and below is low, 1.0 and above is full, and 0.5 counts as medium just like the
    // 0.6 that the medium item sets.
    const auto level = edit.clickLevel.get();
    m.addItem (lowVolume, TRANS ("Low volume"), true, level <= 0.2f);
    m.addItem (mediumVolume, TRANS ("Medium volume"), true, level > 0.2f && level < 1.0f);
    m.addItem (fullVolume, TRANS ("Full volume"), true, level >= 1.0f);
    m.addSeparator();

    if (withVolumeSlider)
    {
        // The menu takes ownership of the slider component, which works on the Edit it is given;
        // the handler's switch has no case for this ID.
        m.addCustomItem (volumeSlider, std::make_unique<ClickTrackVolComp> (edit), nullptr, TRANS ("Click volume"));
        m.addSeparator();
    }

    m.addItem (onlyRecording, TRANS ("Only click during recording"), true, edit.clickOnlyRecording.get());
    m.addItem (emphasiseBars, TRANS ("Use loud clicks to emphasise bars"), true, edit.clickEmphasiseBars.get());
    m.addSeparator();
    m.addItem (clickSettings, withDots ("Change click settings"));
    return m;
}

void EditTabMainMenu::handleClickTrackMenuResult (Edit& edit, int result)
{
    // The fixed IDs are dealt with first and return at once, so they don't reach the range tests
    // below, which decode an index from the ID.
    switch (result)
    {
        case clickOff:          setWithUndo (edit, edit.clickActive, false); return;
        case clickOn:           setWithUndo (edit, edit.clickActive, true); return;
        case lowVolume:         edit.setClickTrackVolume (0.2f); return;
        case mediumVolume:      edit.setClickTrackVolume (0.6f); return;
        case fullVolume:        edit.setClickTrackVolume (1.0f); return;
        case defaultAudioOutput: edit.setClickTrackOutput (DeviceManager::getDefaultAudioOutputName (false)); return;
        case defaultMidiOutput: edit.setClickTrackOutput (DeviceManager::getDefaultMidiOutputName (false)); return;
        case emphasiseBars:     setWithUndo (edit, edit.clickEmphasiseBars, ! edit.clickEmphasiseBars.get()); return;
        case onlyRecording:     setWithUndo (edit, edit.clickOnlyRecording, ! edit.clickOnlyRecording.get()); return;
        case clickSettings:     ClickDialog::launch(); return;
        default:                break;
    }

    // The upper bound matches the four count-in texts, indices 0 to 3; a fifth text needs a wider
    // range here and in the menu's loop.
    if (result >= firstCountIn && result <= firstCountIn + 3)
    {
        GlobalFunctions::setUserSetting (SettingKeys::countInMode, juce::String (result - firstCountIn));
        return;
    }

    // The device list may have changed while the menu was open: a stale index stores nothing.
    if (result >= firstOutputDevice && result < clickSettings)
        if (auto* devices = DeviceManager::getInstanceWithoutCreating())
            if (auto* d = devices->getOutputDeviceAt (result - firstOutputDevice))
                edit.setClickTrackOutput (d->getName());
}

void EditTabMainMenu::showClickTrackMenu (EditTab& tab)
{
    if (auto* edit = tab.getEdit())
        showMenuFor (tab, createClickTrackMenu (*edit), [] (EditTab& t, int result)
        {
            if (auto* e = t.getEdit())
                handleClickTrackMenuResult (*e, result);
        });
}

//==============================================================================
juce::PopupMenu EditTabMainMenu::createSnappingMenu (const EditViewState& viewState)
{
    juce::PopupMenu m;
    const bool snapping = viewState.isSnapping();
    addPopupMenuItem (m, TRANS ("Enable snapping"), snapOnOffID, findCommand ("toggleSnap"), true, {}, snapping);
    m.addSeparator();

    auto* settings = UserSettings::getInstance();
    // The two items below are greyed while snapping is off but keep their ticks, so the user still
    // sees what will apply once it is on. They are user settings, whereas snapping itself belongs
    // to the view state.
    m.addItem (snapNeighboursID, TRANS ("Snap clips to neighbours"), snapping, settings->getSnapToNeighbouringClips());
    m.addItem (snapCursorID, TRANS ("Snap cursor movement"), snapping, settings->getSnapCursor());
    m.addSeparator();
    m.addItem (grooveID, withDots ("Edit groove templates"));
    return m;
}

void EditTabMainMenu::handleSnappingMenuResult (EditViewState& viewState, int result)
{
    auto* settings = UserSettings::getInstance();

    switch (result)
    {
        // These toggles flip the value found now, not the one the menu showed when it opened.
        case snapOnOffID:       viewState.setSnapToTimecode (! viewState.isSnapping()); break;
        case snapNeighboursID:  settings->setSnapToNeighbouringClips (! settings->getSnapToNeighbouringClips()); break;
        case snapCursorID:      settings->setSnapCursor (! settings->getSnapCursor()); break;
        case grooveID:          showGrooveTemplateEditor(); break;
        default:                break;
    }
}

void EditTabMainMenu::showSnappingMenu (EditTab& tab)
{
    if (auto* viewState = tab.getEditViewState())
        showMenuFor (tab, createSnappingMenu (*viewState), [] (EditTab& t, int result)
        {
            if (auto* vs = t.getEditViewState())
                handleSnappingMenuResult (*vs, result);
        });
}

//==============================================================================
juce::PopupMenu EditTabMainMenu::createTracksMenu (const Edit& edit, bool mixerShown)
{
    juce::PopupMenu m;
    addPopupMenuItem (m, TRANS ("Create a new track"), newTrackID, findCommand ("insertTrack"), true);

    juce::PopupMenu several;

    // The ID is the track count plus 10, which the handler subtracts again: "5 new tracks" has ID
    // 15 and inserts 15 - 10 = 5 tracks.
    for (int n = 2; n <= 16; ++n)
        several.addItem (n + 10, TRANS ("1234 new tracks").replace ("1234", juce::String (n)));

    m.addSubMenu (TRANS ("Create several new tracks"), several);
    addPopupMenuItem (m, TRANS ("Create a new folder track"), folderTrackID, findCommand ("insertFolderTrack"), true);

    const int n = countAudioTracks (edit);

    // Without audio tracks there is nothing to resize, so both items and their separator are left
    // out; a single track gets the singular texts.
    if (n > 0)
    {
        m.addSeparator();
        addPopupMenuItem (m, n == 1 ? TRANS ("Fit track on screen") : TRANS ("Fit all tracks on screen"),
                          fitTracksID, findCommand ("zoomToFitTracks"), true);
        addPopupMenuItem (m, n == 1 ? TRANS ("Set track to default height") : TRANS ("Set all tracks to default height"),
                          defaultHeightID, findCommand ("allTracksToDefaultHeight"), true);
    }

    m.addSeparator();
    m.addItem (mixerID, TRANS ("Show the mixer"), true, mixerShown);
    return m;
}

void EditTabMainMenu::handleTracksMenuResult (Edit& edit, int result)
{
    switch (result)
    {
        case newTrackID:        invokeCommand ("insertTrack"); break;
        case fitTracksID:       invokeCommand ("zoomToFitTracks"); break;
        case defaultHeightID:   invokeCommand ("allTracksToDefaultHeight"); break;
        case folderTrackID:     invokeCommand ("insertFolderTrack"); break;
        default:                break;
    }

    // This range has to cover the IDs from the loop in createTracksMenu, 12 for two tracks up to
    // 26 for sixteen.
    if (result >= firstSeveralTracksID && result <= lastSeveralTracksID)
    {
        auto& viewState = edit.getViewState();
        TrackInsertPoint insertPoint;
        // The insert point is worked out once from the selection, before the first insertion, and
        // the same variable is passed for each new track.
        viewState.getInsertPointFromSelection (insertPoint);
        auto* selection = viewState.findSelectionManager();

        for (int i = 0; i < result - 10; ++i)
            edit.insertNewAudioTrack (selection, insertPoint);
    }

    // Reached for any result, including one that matched nothing above.
    edit.startUndoTransactionTimer();
}

void EditTabMainMenu::handleTracksMenuResult (EditTab& tab, int result)
{
    // The mixer window belongs to the tab, so this choice is settled here and works even without
    // an Edit; other results go on to the overload that takes an Edit.
    if (result == mixerID)
    {
        if (tab.getMixerWindow() != nullptr)
            tab.closeMixerWindow();
        else
            tab.showMixerWindow();
    }
    else if (auto* e = tab.getEdit())
    {
        handleTracksMenuResult (*e, result);
    }
}

void EditTabMainMenu::showTracksMenu (EditTab& tab)
{
    if (auto* edit = tab.getEdit())
        showMenuFor (tab, createTracksMenu (*edit, tab.getMixerWindow() != nullptr), [] (EditTab& t, int result)
        {
            handleTracksMenuResult (t, result);
        });
}

//==============================================================================
juce::PopupMenu EditTabMainMenu::createAutomationMenu (const Edit& edit)
{
    juce::PopupMenu m;
    // Both punch-out items are greyed unless automation is being recorded at the moment the menu
    // is built.
    const bool recording = edit.getAutomationRecordManager().isRecordingAutomation();
    addPopupMenuItem (m, TRANS ("Punch out"), punchOutID, findCommand ("automationPunchOut"), recording);
    addPopupMenuItem (m, TRANS ("Punch out (to end)"), punchOutToEndID, findCommand ("automationPunchOutToEnd"), recording);
    m.addSeparator();
    m.addItem (optionsID, withDots ("Automation options"));
    m.addSeparator();
    m.addItem (hideAllID, TRANS ("Hide all automation curves"));
    m.addItem (showDefaultID, TRANS ("Show default automation curve on each track"));
    m.addSeparator();
    addPopupMenuItem (m, withDots ("Create MIDI controller mappings"), mappingsID, findCommand ("midiControllerMappingWindow"), true);
    return m;
}

void EditTabMainMenu::handleAutomationMenuResult (Edit& edit, int result)
{
    switch (result)
    {
        case punchOutID:        invokeCommand ("automationPunchOut"); break;
        case punchOutToEndID:   invokeCommand ("automationPunchOutToEnd"); break;
        case optionsID:         AutomationOptionsBox::launch (edit.getAutomationRecordManager()); break;

        case hideAllID:
            // Clears the shown parameter and also collapses the track, whereas showing the default
            // curves below leaves the expansion as it is. Both loops reach audio tracks and no
            // other kind.
            for (auto* t : collectAudioTracks (edit))
            {
                t->setCurrentAutomationParameter (nullptr);
                t->setExpanded (false);
            }
            break;

        case showDefaultID:
            for (auto* t : collectAudioTracks (edit))
                t->setCurrentAutomationParameter (t->getDefaultAutomatableParam());
            break;

        case mappingsID:
            edit.getParameterControlMappings().showMappingsEditor();
            break;

        default:
            break;
    }
}

void EditTabMainMenu::showAutomationMenu (EditTab& tab)
{
    if (auto* edit = tab.getEdit())
        showMenuFor (tab, createAutomationMenu (*edit), [] (EditTab& t, int result)
        {
            if (auto* e = t.getEdit())
                handleAutomationMenuResult (*e, result);
        });
}

//==============================================================================
bool EditTabMainMenu::hasVideo (const Edit& edit)
{
    // A stored ID isn't enough: its item must still be found in the Edit's project. An Edit
    // without a project, or one whose video item has been removed, counts as having no video,
    // which greys the menu item.
    const auto id = edit.videoFileId.get();

    if (! id.isValid())
        return false;

    auto project = edit.findOwningProject();
    return project != nullptr && project->getProjectItemForID (id) != nullptr;
}

juce::PopupMenu EditTabMainMenu::createMoviesMenu (const Edit& edit)
{
    juce::PopupMenu m;
    addPopupMenuItem (m, TRANS ("Show video window"), showVideoID, findCommand ("showHideVideo"),
                      hasVideo (edit), {}, edit.getViewState().videoActive.get());
    m.addItem (setVideoID, withDots ("Set video file"));
    m.addItem (videoOffsetID, withDots ("Change video start time offset"));
    return m;
}

void EditTabMainMenu::handleMoviesMenuResult (EditTab& tab, int result)
{
    auto* edit = tab.getEdit();

    if (edit == nullptr)
        return;

    auto& viewState = edit->getViewState();

    switch (result)
    {
        case showVideoID:
            // The flag lives in the view state, but the change is recorded with the Edit's undo
            // manager.
            setWithUndo (*edit, viewState.videoActive, ! viewState.videoActive.get());
            break;

        case setVideoID:
            chooseVideoFile (*edit);

            // Tests the Edit instead of the result of chooseVideoFile, so cancelling the file
            // browser still turns the video on when the Edit already had one.
            if (edit->videoFileId.get().isValid())
                viewState.videoActive = true;
            break;

        case videoOffsetID:
        {
            auto format = edit->getTimecodeFormat();
            // The dialog outlives this call, so the callback holds the tab weakly and asks it for
            // its Edit when OK is pressed; if either is gone, the new offset is dropped.
            askForTime (TRANS ("Change video timecode offset"),
                        TRANS ("Please set the new time at which the video playback should begin") + ":",
                        format, *edit, edit->videoOffset.get(), [safeTab = juce::Component::SafePointer<EditTab> (&tab)] (double t)
                        {
                            if (safeTab != nullptr)
                                if (auto* e = safeTab->getEdit())
                                    e->videoOffset = t;
                        });
            break;
        }

        default:
            break;
    }
}

void EditTabMainMenu::showMoviesMenu (EditTab& tab)
{
    if (auto* edit = tab.getEdit())
        showMenuFor (tab, createMoviesMenu (*edit), handleMoviesMenuResult);
}

bool EditTabMainMenu::chooseVideoFile (Edit& edit)
{
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select a movie file to use.."),
                                                  GlobalFunctions::getCurrentProjectFolder (8),
                                                  "*.mov;*.mp4;*.avi;*.m4a;*.m4v", false);

    // A cancelled browser and a path that is no existing file end the same way: false is returned
    // and the Edit keeps its video.
    if (! chosen.existsAsFile())
        return false;

    useVideoFile (edit, chosen);
    return true;
}

void EditTabMainMenu::useVideoFile (Edit& edit, const juce::File& chosen)
{
    auto file = chosen;
    juce::String description;
    auto project = edit.findOwningProject();

    // The order of the tests matters: the question appears only when there is a project and the
    // file lies outside its directory. A file at any depth inside the project is used where it is.
    if (project != nullptr && ! chosen.isAChildOf (project->getDirectory())
         && GlobalFunctions::showOkCancelBox (TRANS ("Copy Movie"), TRANS ("Copy video file into project folder?"),
                                              TRANS ("Yes"), TRANS ("No")))
    {
        // An existing file isn't overwritten: if clip.mov is already there, the copy becomes
        // clip2.mov, without brackets because of the last argument.
        auto target = GlobalFunctions::getCurrentProjectFolder (8).getNonexistentChildFile (chosen.getFileNameWithoutExtension(),
                                                                                           chosen.getFileExtension(), false);

        // A failed copy leaves the file where it is, with no description.
        if (chosen.copyFileTo (target))
        {
            file = target;
            description = TRANS ("Imported from directory: XDRX").replace ("XDRX", chosen.getParentDirectory().getFullPathName());
        }
    }

    // Each path ends here: a declined question, a failed copy and a file already in the project
    // all pass the chosen file with an empty description.
    edit.setVideoFile (file, description);
}
