#pragma once

#include "../SimpleDialogBox.h"
#include "ProgramNameRows.h"

#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

//==============================================================================
/**
    The editor of one program-name set of the program manager: pick a bank, rename it, set its
    bank-select numbers (MSB, LSB, each 0..127), name its programs one at a time in the list of
    128 rows, and through "Options..." number the set from 0, fill, reset or clear a bank, and
    export or import the whole set. Every change goes into the user settings at once, and they
    are written to their file half a second after the last change, so that nothing typed is lost
    if the program dies with the dialog open; closing it saves and writes once more.

    Opened with launchMidiProgramManagerDialog; it deletes itself when closed. Message thread.
*/
class MidiProgramManagerDialog  : public SimpleDialogBox,
                                  public ProgramNameEditorState,
                                  private fervaline_engine::CountdownTimer
{
public:
    /** setIndex is the manager's 1-based index of the set. */
    explicit MidiProgramManagerDialog (int setIndex);
    ~MidiProgramManagerDialog() override;

    int getCurrentBank() const override         { return currentBank; }
    int getProgramSetIndex() const override     { return setIndex; }

    /** The ids of the options menu. */
    enum OptionsItem
    {
        generalMidiNames = 1,
        resetBank        = 2,
        clearBank        = 3,
        exportSet        = 4,
        importSet        = 5,
        zeroBased        = 6
    };

    /** Carries out one item of the options menu (what the menu's answer leads to). */
    void performOption (int itemId);

    /** Asks for the bank's new name; an empty or cancelled one changes nothing. */
    void showRenameBox();

    /** How long after the last change the settings file is written. */
    static constexpr int settingsWriteDelayMs = 500;

    /** The last path kind the export and import remember their folder under. */
    static constexpr const char* lastPathKind = "importProgramSetFile";

    //==============================================================================
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    /** @internal */
    void closeButtonPressed() override;
    /** @internal */
    void comboBoxChanged (juce::ComboBox*) override;
    /** @internal */
    void setBankComboBox (juce::ComboBox* box) override     { bankCombo = box; }
    /** @internal */
    void programNamesChanged() override;

    /** The list of program names and the bank chooser (null before the rows are made). */
    ProgramNameComp* getProgramList() const noexcept        { return programNameComp; }
    juce::ComboBox* getBankComboBox() const noexcept        { return bankCombo; }

private:
    int currentBank = 0;
    const int setIndex;
    juce::ComboBox* bankCombo = nullptr;
    ProgramNameComp* programNameComp = nullptr;

    void showOptionsMenu();
    void exportAllBanks();
    void importAllBanks();
    void refillBankComboBox();
    void refreshList();
    void saveSets();
    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProgramManagerDialog)
};

/** Opens the editor on the set (1-based); nothing for an index the manager does not hold. */
void launchMidiProgramManagerDialog (int setIndex);
