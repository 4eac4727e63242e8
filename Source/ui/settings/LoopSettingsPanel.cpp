/*
 * Fills the loop page's rows and carries out what the user does in them. Reads and writes go by
 * row name: getProperty and setProperty compare the name with the row ids and turn to the loop
 * library, the library manager or the user settings, so the page keeps no copy of the values.
 * Menus and row refreshes are posted to the message loop, since they start inside a row's own
 * call, and check that the page still lives when they run. The scan button is tied to the loop
 * scan set-up task from construction to destruction.
 */
#include "LoopSettingsPanel.h"
#include "../propertypanels/PropertyComp.h"
#include "../propertypanels/ReorderingPropertyComp.h"
#include "../propertypanels/UIPropertyPanel.h"
#include "../../misc/SetupTaskManager.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // The rows, keyed by their English texts (the page compares their display texts).
    const PropertyId userLoopsRow ("User Loops Path"), loopDirectoriesRow ("Loop Directories"),
                     scanRow ("Scan for Loops<p>"), fileTypesRow ("File Types to Add<p>"),
                     addLoopsRow ("Add Loops"), previewRow ("Loop Previewing"),
                     syncRow ("Sync Loop Previews to Edit"), libraryOrderRow ("Library Order");

    // Goes through text to a number, so a stored true (text "1") and a stored "1" both count as
    // on, while an empty value or a word without leading digits reads as 0, off.
    bool isOn (const UserSetting& key)
    {
        return GlobalFunctions::getUserSetting (key).toString().getIntValue() != 0;
    }

    /** The word with its first letter in the other case. */
    juce::String withFirstLetter (const juce::String& word, bool upper)
    {
        if (word.isEmpty())
            return word;

        const auto first = word.substring (0, 1);
        return (upper ? first.toUpperCase() : first.toLowerCase()) + word.substring (1);
    }
}

//==============================================================================
LoopSettingsPanel::LoopSettingsPanel()
    : PropertySetSettingsPanel ("Loop Database", false),
      addLoopsChoices { TRANS ("Import"), TRANS ("Add path"), TRANS ("Ask") },
      previewChoices { TRANS ("Don't match tempo or pitch"), TRANS ("Match tempo"), TRANS ("Match pitch"), TRANS ("Match tempo and pitch") }
{
    // The rows come first: createPropertySet sets scanButton, and the registration does nothing
    // while that is null.
    rebuildPropertyPanel();
    registerScanButtonWithSetupTask();
}

LoopSettingsPanel::~LoopSettingsPanel()
{
    // Undoes registerScanButtonWithSetupTask. Both checks are needed: the task manager may not
    // exist, and scanButton turns null by itself if the row was deleted earlier.
    if (auto* tasks = SetupTaskManager::getInstance(); tasks != nullptr && scanButton != nullptr)
        tasks->removeTaskComponent (SetupTaskManager::loopScanTask, scanButton.getComponent());
}

juce::String LoopSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n"
             + TRANS ("Here you can add any folders where you have audio loop files and then click 'Scan for Loops' to make them available from the loop-browser.");
}

//==============================================================================
void LoopSettingsPanel::setUserLoopPaths (const juce::File& folder)
{
    GlobalFunctions::setSettingValue (SettingKeys::userLoopPaths, folder.getFullPathName());
}

int LoopSettingsPanel::getLoopPreviewMode()
{
    // The number is also the index into previewChoices, so the order of those texts must stay in
    // step with the stored modes. Text that is not a number reads as 0.
    return GlobalFunctions::getUserSetting (SettingKeys::loopPreviewMode).toString().getIntValue();
}

void LoopSettingsPanel::setLoopPreviewMode (int mode)
{
    // Kept as text, which getLoopPreviewMode turns back into a number: mode 2 is stored as "2".
    GlobalFunctions::setUserSetting (SettingKeys::loopPreviewMode, juce::String (mode));
}

bool LoopSettingsPanel::isLoopPreviewSynced()
{
    return isOn (SettingKeys::loopPreviewsSynced);
}

void LoopSettingsPanel::setLoopPreviewSynced (bool synced)
{
    GlobalFunctions::setUserSetting (SettingKeys::loopPreviewsSynced, synced);
}

//==============================================================================
void LoopSettingsPanel::createPropertySet (PropertyCompSet& set)
{
    set.addFileProperty (userLoopsRow, TRANS ("Folder for user created loops") + "$userloopspath$", 0, 0, 24, 1, false, 5.0f);
    set.addPathBoxProperty (TRANS ("Directories to search for loops") + "$loopdirectories$", 0, 1, 24, 6, 5.0f);

    // Only the scan row is remembered, for the set-up task. It is held by a SafePointer, so a
    // rebuilt or deleted row leaves null and not a dangling pointer.
    if (auto* row = set.addButton (scanRow, TRANS ("Search the loop directories for loops") + "$scanforloops$", 3, 0, 8, 8, 1))
        scanButton = row;

    set.addButton (fileTypesRow, TRANS ("Sets the file types to search for") + "$loopfiletypes$", 3, 0, 9, 8, 1);
    set.addChoiceProperty (addLoopsRow, addLoopsChoices, TRANS ("How to handle tagged files") + "$newloops$", 0, 11, 16, 1, nullptr);
    set.addChoiceProperty (previewRow, previewChoices, TRANS ("loop previewing behaviour"), 0, 12, 16, 1, nullptr);
    set.addButtonPropertyWithTarget (syncRow, TRANS ("Enables syncing of audio file previews to playing Edits"), 3, 0, 13, 16, 1,
                                     nullptr, 0.4f, nullptr);
    set.addComponent (new ReorderingPropertyComp (TRANS ("The order in which to display libraries in the search side panel"),
                                                  set.getSelection(), 5.0f), 0, 15, 16, 4);
}

void LoopSettingsPanel::registerScanButtonWithSetupTask()
{
    if (auto* tasks = SetupTaskManager::getInstance(); tasks != nullptr && scanButton != nullptr)
        tasks->addTaskComponent (SetupTaskManager::loopScanTask, scanButton.getComponent());
}

// Answers in the form the row shows: the button rows give their own label, the choice rows the
// chosen text and not its index, and the order row the capitalised words. A name that is no row of
// this page gives an empty var.
juce::var LoopSettingsPanel::getProperty (const juce::String& name)
{
    if (isRow (name, userLoopsRow))        return LoopLibrary::getUserLoopPaths (false).getFullPathName();
    if (isRow (name, loopDirectoriesRow))  return LoopLibrary::getLoopPaths();
    if (isRow (name, scanRow))             return scanRow.getDisplayText();
    if (isRow (name, fileTypesRow))        return fileTypesRow.getDisplayText();
    if (isRow (name, addLoopsRow))         return addLoopsChoices[LoopLibrary::getNewLoopMode()];
    // StringArray gives an empty string for an index out of range, so a stored mode outside 0 to 3
    // shows as a blank choice.
    if (isRow (name, previewRow))          return previewChoices[getLoopPreviewMode()];
    if (isRow (name, syncRow))             return isLoopPreviewSynced();
    if (isRow (name, libraryOrderRow))     return toShownOrder (LibraryManager::getLibraryOrder());

    return {};
}

// The counterpart of getProperty: it takes the row's shown text and turns it back into what is
// stored. For the two button rows the value is ignored, as the call itself is the click.
void LoopSettingsPanel::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, userLoopsRow))
    {
        // A typed folder name is not taken: only the chooser changes the folder.
        if (value.toString().startsWithIgnoreCase ("$browse"))
            browseForUserLoopFolder();
        else
            refreshRows();
    }
    else if (isRow (name, loopDirectoriesRow))
    {
        LoopLibrary::setLoopPaths (value.toString());
    }
    else if (isRow (name, scanRow))
    {
        showMenuLater (createScanMenu, [] (LoopSettingsPanel& page, int result) { page.applyScanMenuResult (result); });
    }
    else if (isRow (name, fileTypesRow))
    {
        showMenuLater (createFileTypeMenu, [] (LoopSettingsPanel&, int result) { applyFileTypeMenuResult (result); });
    }
    else if (isRow (name, addLoopsRow))
    {
        LoopLibrary::setNewLoopMode (addLoopsChoices.indexOf (value.toString()));
    }
    else if (isRow (name, previewRow))
    {
        // The row hands over the shown text, so its place in the list is the mode: the third
        // choice gives 2. Text not in the list gives -1 and leaves the stored mode alone.
        if (auto index = previewChoices.indexOf (value.toString()); index >= 0)
            setLoopPreviewMode (index);
    }
    else if (isRow (name, syncRow))
    {
        setLoopPreviewSynced ((bool) value);
    }
    else if (isRow (name, libraryOrderRow))
    {
        libraryManager->setLibraryOrder (fromShownOrder (value.toString()));
    }
}

void LoopSettingsPanel::refreshRows()
{
    // Later: the row that asked is still inside its own call.
    juce::Component::SafePointer<LoopSettingsPanel> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        // The page may be deleted between the post and this call, and its property panel may be
        // null, so both are checked here and not when posting.
        if (safe != nullptr)
            if (auto* panel = safe->getPropertyPanel())
                panel->refreshAllProperties();
    });
}

void LoopSettingsPanel::browseForUserLoopFolder()
{
    const auto current = LoopLibrary::getUserLoopPaths (false);
    const auto chosen = ApplicationServices::get().browseForFolder (TRANS ("Select the directory to use") + "...", current);

    // An empty result or a path that is not an existing folder leaves the setting as it was.
    if (chosen != juce::File() && chosen.isDirectory())
        setUserLoopPaths (chosen);

    // Runs whether or not a folder was taken, so the row drops the browse text it was given and
    // reads the stored folder again.
    refreshRows();
}

//==============================================================================
void LoopSettingsPanel::showMenuLater (std::function<juce::PopupMenu()> createMenu, std::function<void (LoopSettingsPanel&, int)> apply)
{
    // The lambda holds copies of both functions, as showMenuLater has returned by the time it
    // runs. It must not capture this: safe is its only way to the page.
    juce::Component::SafePointer<LoopSettingsPanel> safe (this);
    juce::MessageManager::callAsync ([safe, createMenu, apply]
    {
        if (safe == nullptr)
            return;

        // The menu is built only now, so its ticks show the settings at the moment it opens.
        const int result = ApplicationServices::get().showMenu (createMenu());

        // Checked a second time because the page can be closed while the menu is open.
        if (safe != nullptr)
            apply (*safe, result);
    });
}

juce::PopupMenu LoopSettingsPanel::createScanMenu()
{
    juce::PopupMenu menu;
    menu.addItem (scanNewAndChanged, TRANS ("Scan for new and changed loops"));
    menu.addItem (clearAndRescanAll, TRANS ("Clear database and rescan all loops"));
    return menu;
}

void LoopSettingsPanel::applyScanMenuResult (int result)
{
    // Only the two known ids go on; a dismissed menu gives 0 and stops here, before any question
    // or scan.
    if (result != scanNewAndChanged && result != clearAndRescanAll)
        return;

    const bool clearExisting = result == clearAndRescanAll;

    // Only the clearing scan loses custom tags, so only it asks. The question comes before the
    // library is touched, and cancelling also leaves the set-up task unmarked.
    if (clearExisting
         && ! GlobalFunctions::showOkCancelBox (TRANS ("Rescan loops"),
                                                TRANS ("This will clear your loop database and rescan all loop directories. Any custom loop tags will be lost."),
                                                TRANS ("OK"), TRANS ("Cancel")))
        return;

    libraryManager->getLoopLibrary().scanForLoops (clearExisting, true);

    if (auto* tasks = SetupTaskManager::getInstance())
        tasks->markTaskCompleted (SetupTaskManager::loopScanTask);
}

// Items count from 1 and the array from 0: item 4 reads index 3, waveAiffLoops. The array's order
// must match the texts in createFileTypeMenu, or a tick would switch another type's setting.
const UserSetting& LoopSettingsPanel::getFileTypeSetting (int item)
{
    static const UserSetting* const settings[] = { &SettingKeys::appleLoops, &SettingKeys::acidLoops, &SettingKeys::rexLoops,
                                                   &SettingKeys::waveAiffLoops, &SettingKeys::mp3OggEtcLoops };
    jassert (item >= 1 && item <= 5);
    // The clamp keeps the index inside the array where jassert is compiled out. It also turns 0
    // into item 1, so callers must sort out a dismissed menu first.
    return *settings[juce::jlimit (1, 5, item) - 1];
}

juce::PopupMenu LoopSettingsPanel::createFileTypeMenu()
{
    const juce::String texts[] = { TRANS ("Apple loops"), TRANS ("Acid loops"), TRANS ("REX"), TRANS ("WAV/AIFF"),
                                   TRANS ("MP3/Ogg/etc") + "..." };
    juce::PopupMenu menu;

    for (int item = 1; item <= 5; ++item)
        menu.addItem (item, texts[item - 1], true, isOn (getFileTypeSetting (item)));

    return menu;
}

void LoopSettingsPanel::applyFileTypeMenuResult (int result)
{
    // Needed before getFileTypeSetting, which would take 0 as item 1 and so switch Apple loops
    // when the menu is merely dismissed.
    if (result < 1 || result > 5)
        return;

    // The next scan takes the new choice; none starts now.
    const auto& key = getFileTypeSetting (result);
    GlobalFunctions::setUserSetting (key, ! isOn (key));
}

//==============================================================================
juce::String LoopSettingsPanel::toShownOrder (const juce::StringArray& storedOrder)
{
    // Turns "loop", "preset", "plugin" into "Loop Preset Plugin". The space is the only separator,
    // so a stored name with a space in it would come back as two.
    juce::StringArray words;

    for (auto& word : storedOrder)
        words.add (withFirstLetter (word, true));

    return words.joinIntoString (" ");
}

juce::StringArray LoopSettingsPanel::fromShownOrder (const juce::String& shownText)
{
    juce::StringArray words;

    // Splits at white space; doubled spaces give empty tokens, which are skipped. "Loop  Preset"
    // becomes "loop" and "preset". Only the first letter changes, so stored names that begin in
    // lower case survive the round trip.
    for (auto& word : juce::StringArray::fromTokens (shownText, false))
        if (word.isNotEmpty())
            words.add (withFirstLetter (word, false));

    return words;
}
