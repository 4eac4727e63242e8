/*
 * Edits one program-name set that the MidiProgramManager singleton holds. Rows call getProperty
 * and setProperty with their display text, and the bank chooser calls comboBoxChanged, which moves
 * currentBank and refreshes what depends on it. Changes are written for setIndex and currentBank,
 * then passed to saveSets, which stores the sets and leaves the settings file to a countdown. The
 * manager is looked up again for each action, because it is not owned here and may be gone after a
 * modal box.
 */
#include "MidiProgramManagerDialog.h"
#include "DevicePanelHelpers.h"
#include "PropertyId.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Never creates the manager, so the answer can be null and has to be tested before use.
    MidiProgramManager* programs()  { return MidiProgramManager::getInstanceWithoutCreating(); }

    // getProperty and setProperty tell the rows apart by display text, so these texts must stay
    // distinct.
    const PropertyId renameRow ("Rename"), msbRow ("MSB"), lsbRow ("LSB"), optionsRow ("Options<p>");

    constexpr const char* programSetExtension = ".fvlnmidi";

    /** Bank-select numbers are MIDI data bytes: anything above 127 would read as a status byte. */
    std::optional<int> readDataByte (const juce::var& value)
    {
        // A fraction goes to the nearest whole number, so 12.6 becomes 13. An empty answer makes
        // setProperty keep the stored number.
        if (auto number = readRowNumber (value, 0.0, 127.0))
            return juce::roundToInt (*number);

        return std::nullopt;
    }
}

MidiProgramManagerDialog::MidiProgramManagerDialog (int index)
    : SimpleDialogBox (TRANS ("MIDI program names"), TRANS ("Done"), 8, 15),
      setIndex (index)
{
    auto& set = getPropertySet();
    set.addComponent (new BankNameComponent ({}, *this, set.getSelection()), 0, 0, 5, 1);
    set.addButton (renameRow, {}, 3, 5, 0, 3, 1);
    // The pointer is kept because refreshList and comboBoxChanged reach the list through it.
    programNameComp = new ProgramNameComp ({}, *this, set.getSelection());
    set.addComponent (programNameComp, 0, 2, 8, 8);
    // The 0 to 127 limits here and on the LSB row match readDataByte, which checks the value again
    // when it arrives in setProperty.
    set.addNumberProperty (msbRow, {}, 0, 11, 5, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 127.0, 1.0, 1.0);
    set.addNumberProperty (lsbRow, {}, 0, 12, 5, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 127.0, 1.0, 1.0);
    set.addButton (optionsRow, {}, 3, 0, 14, 3, 1);
    createContent();
}

MidiProgramManagerDialog::~MidiProgramManagerDialog()
{
    // saveSets starts the countdown, so it has to come before stopCountdown. The direct call to
    // countdownEnded then does the pending file write now, while the object is still whole.
    saveSets();
    stopCountdown();
    countdownEnded();

    // Without this the box could call comboBoxChanged on a dialog that is already destroyed.
    if (bankCombo != nullptr)
        bankCombo->removeListener (this);
}

void MidiProgramManagerDialog::saveSets()
{
    if (auto* m = programs())
        m->saveSets();

    // The settings file is otherwise written only at exit: a crash meanwhile would lose it all.
    startCountdown (settingsWriteDelayMs);
}

// Also called directly by the destructor, so it must work without a countdown having run. The
// settings object may be gone by then, hence the null test.
void MidiProgramManagerDialog::countdownEnded()
{
    if (auto* settings = UserSettings::getInstanceWithoutCreating())
        settings->saveIfNeeded();
}

void MidiProgramManagerDialog::programNamesChanged()
{
    saveSets();
}

//==============================================================================
juce::var MidiProgramManagerDialog::getProperty (const juce::String& name)
{
    auto* m = programs();
    // The MSB sits above the low byte, not in 7-bit steps: a bank number of 258 shows as MSB 1
    // (258 >> 8) and LSB 2 (258 & 255). Without a manager both rows show 0.
    const auto word = m != nullptr ? m->getBankNumber (setIndex, currentBank) : 0;

    if (name == msbRow.getDisplayText())    return word >> 8;
    if (name == lsbRow.getDisplayText())    return word & 255;

    // Any other row, such as the two buttons, gets its own name back as its value.
    return name;
}

void MidiProgramManagerDialog::setProperty (const juce::String& name, const juce::var& value)
{
    auto* m = programs();

    if (m == nullptr)
        return;

    // Read first because each number row replaces one half of the word and must keep the other.
    const auto word = m->getBankNumber (setIndex, currentBank);

    if (name == renameRow.getDisplayText())
    {
        showRenameBox();
    }
    else if (name == msbRow.getDisplayText())
    {
        // With 258 stored, an MSB of 5 gives 1280 | 2 = 1282, so the LSB stays 2.
        if (auto msb = readDataByte (value))
            m->setBankNumber (setIndex, currentBank, (*msb << 8) | (word & 255));
    }
    else if (name == lsbRow.getDisplayText())
    {
        // With 258 stored, an LSB of 7 gives 256 | 7 = 263, so the MSB stays 1.
        if (auto lsb = readDataByte (value))
            m->setBankNumber (setIndex, currentBank, (word & ~255) | *lsb);
    }
    else if (name == optionsRow.getDisplayText())
    {
        // performOption does its own saving, so a dismissed menu returns from here without a
        // write.
        showOptionsMenu();
        return;
    }
    else
    {
        return;
    }

    saveSets();
    refreshContent();
}

//==============================================================================
void MidiProgramManagerDialog::showRenameBox()
{
    auto* m = programs();

    if (m == nullptr)
        return;

    // The current name goes in as the starting text, and the same string is read afterwards as the
    // answer.
    auto name = m->getBankName (setIndex, currentBank);

    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Rename Bank"), TRANS ("Please enter a new name for the bank") + ":",
                                                        TRANS ("Name"), name))
        return;

    // A pasted line break would break the bank chooser's one-line items.
    name = cleanDeviceAliasText (name).trim();

    // The manager is looked up a second time because it may have gone while the box was open.
    if (name.isEmpty() || programs() == nullptr)
        return;

    programs()->setBankName (setIndex, currentBank, name);
    saveSets();
    refillBankComboBox();
}

void MidiProgramManagerDialog::refillBankComboBox()
{
    auto* m = programs();

    if (bankCombo == nullptr || m == nullptr)
        return;

    // Clearing the box loses its selection, so the id is kept to be set again below. The clear is
    // silent, so that comboBoxChanged does not run on a half-filled box.
    const auto selected = bankCombo->getSelectedId();
    bankCombo->clear (juce::dontSendNotification);

    // Item ids are the bank index plus one, since a ComboBox uses id 0 for "nothing selected".
    for (int bank = 0; bank < MidiProgramManager::numBanks; ++bank)
        bankCombo->addItem (m->getBankName (setIndex, bank), bank + 1);

    bankCombo->setSelectedId (selected, juce::sendNotificationAsync);
}

void MidiProgramManagerDialog::refreshList()
{
    if (programNameComp != nullptr)
        programNameComp->refreshList();
}

void MidiProgramManagerDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box != bankCombo || box->getSelectedId() <= 0)
        return;

    // Focus and row selection are dropped while currentBank still names the old bank, so an edit
    // that ends on losing focus goes to the bank it was typed for.
    if (isShowing())
        grabKeyboardFocus();

    if (programNameComp != nullptr)
        programNameComp->getListBox().deselectAllRows();

    // Turns the item id back into a bank index: id 3 is bank 2.
    currentBank = juce::jlimit (0, MidiProgramManager::numBanks - 1, box->getSelectedId() - 1);

    if (programNameComp != nullptr)
    {
        programNameComp->refreshList();
        programNameComp->showNewBank();
    }

    refreshContent();
}

//==============================================================================
void MidiProgramManagerDialog::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (zeroBased, TRANS ("Use zero based numbering"), true, programs() != nullptr && programs()->isZeroBased (setIndex));
    menu.addItem (generalMidiNames, TRANS ("Set current bank to general MIDI names"));
    menu.addItem (resetBank, TRANS ("Reset current bank"));
    menu.addItem (clearBank, TRANS ("Clear current bank"));
    menu.addSeparator();
    menu.addItem (exportSet, TRANS ("Export all banks") + "...");
    menu.addItem (importSet, TRANS ("Import all banks") + "...");

    // A dismissed menu gives 0, which performOption ignores.
    performOption (ApplicationServices::get().showMenu (menu));
}

void MidiProgramManagerDialog::performOption (int itemId)
{
    auto* m = programs();

    if (m == nullptr || itemId <= 0)
        return;

    switch (itemId)
    {
        case zeroBased:
            m->setZeroBased (setIndex, ! m->isZeroBased (setIndex));
            break;

        case generalMidiNames:
            for (int program = 0; program < 128; ++program)
                m->setProgramName (setIndex, currentBank, program, MidiProgramManager::getGeneralMidiProgramName (program));
            break;

        case resetBank:
            for (int program = 0; program < 128; ++program)
                m->clearProgramName (setIndex, currentBank, program);
            break;

        // Stores an empty name for each program, whereas resetBank calls clearProgramName on it.
        case clearBank:
            for (int program = 0; program < 128; ++program)
                m->setProgramName (setIndex, currentBank, program, {});
            break;

        // Export changes no names and import saves and refreshes by itself, so both return before
        // the shared steps at the end.
        case exportSet:
            exportAllBanks();
            return;

        case importSet:
            importAllBanks();
            return;

        default:
            return;
    }

    saveSets();
    refreshList();
}

void MidiProgramManagerDialog::exportAllBanks()
{
    auto& services = ApplicationServices::get();
    const auto chosen = services.browseForFile (TRANS ("Select a file to export"), GlobalFunctions::getLastPath (lastPathKind),
                                                juce::String ("*") + programSetExtension, true);

    if (chosen == juce::File())
        return;

    // Replaces any extension that was typed: "drums.txt" becomes "drums.fvlnmidi".
    const auto file = chosen.withFileExtension (programSetExtension);

    // The chooser saw the name before the extension was put on: ask here about the file written.
    if (file.exists()
         && ! services.showOkCancelBox (TRANS ("Save program names"),
                                        TRANS ("A file already exists with this name - do you want to overwrite it?"),
                                        TRANS ("Overwrite"), TRANS ("Cancel")))
        return;

    auto* m = programs();
    const bool written = m != nullptr && m->exportProgramSet (setIndex, file);
    // The folder is remembered even when the export failed, so the next chooser opens there.
    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);

    if (! written)
        services.showWarningMessage (TRANS ("Export"), TRANS ("Export failed"));
}

void MidiProgramManagerDialog::importAllBanks()
{
    auto& services = ApplicationServices::get();
    const auto file = services.browseForFile (TRANS ("Select a file to import"), GlobalFunctions::getLastPath (lastPathKind),
                                              juce::String ("*") + programSetExtension + ";*.midnam", false);

    if (file == juce::File())
        return;

    auto* m = programs();
    const bool read = m != nullptr && m->importProgramSet (setIndex, file);
    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);

    if (! read)
        services.showWarningMessage (TRANS ("Import"), TRANS ("Import failed"));
    else
        saveSets();

    // Runs after a failed import too, so the list, chooser and rows show whatever the manager now
    // holds.
    refreshList();
    refillBankComboBox();
    refreshContent();
}

//==============================================================================
void MidiProgramManagerDialog::closeButtonPressed()
{
    closeAndDeleteSoon();
}

void launchMidiProgramManagerDialog (int setIndex)
{
    // Unlike programs(), this creates the manager if needed, so the dialog finds one when it
    // opens.
    auto* m = MidiProgramManager::getInstance();

    if (setIndex < 1 || setIndex >= m->getProgramSetNames().size())    // names[0] is General MIDI
        return;

    (new MidiProgramManagerDialog (setIndex))->launch();
}
