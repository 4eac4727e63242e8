#pragma once

#include "../StandardDialogueBox.h"
#include "ProgramNameRows.h"

//==============================================================================
/**
    The editor of one program-name set of the program manager: pick a bank, rename it, set its
    bank-select numbers (MSB, LSB), and name its programs one at a time. Closing it ("Done" or
    the close button) saves the sets. The bank is picked in the bank row, the programs are
    named in the list of 128 rows under it.

    Opened with launchMidiProgramManagerDialog; it deletes itself when closed. Message thread.
*/
class MidiProgramManagerDialog  : public StandardDialogueBox,
                                  public ProgramNameEditorState
{
public:
    /** setIndex is the manager's 1-based index of the set. */
    explicit MidiProgramManagerDialog (int setIndex);
    ~MidiProgramManagerDialog() override;

    int getCurrentBank() const override         { return currentBank; }
    int getProgramSetIndex() const override     { return setIndex; }
    int getCurrentProgram() const noexcept      { return currentProgram; }

    //==============================================================================
    juce::StringArray getButtonNames() override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    /** @internal */
    void closeButtonPressed() override;
    /** @internal */
    void comboBoxChanged (juce::ComboBox*) override;
    /** @internal */
    void setBankComboBox (juce::ComboBox* box) override     { bankComboBox = box; }

    /** The list of program names (null before the rows are made). */
    ProgramNameComp* getProgramList() const noexcept        { return programList; }

private:
    const int setIndex;
    void buildRows();

    int currentBank = 0, currentProgram = 0;
    juce::ComboBox* bankComboBox = nullptr;
    ProgramNameComp* programList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProgramManagerDialog)
};

/** Opens the editor on the set (1-based); nothing for an index the manager does not hold. */
void launchMidiProgramManagerDialog (int setIndex);
