/*
 * Shows and edits the names of MIDI banks and programs, with a shared editor state saying which
 * program set and bank are current. The bank row reports choices to that state, and the list fills
 * its reusable row components from the program manager. Each row component remembers the set, bank
 * and program it was given, so typed text is stored under that program even if the state has moved
 * on. Text must therefore be committed before a row component is given another program.
 */
#include "ProgramNameRows.h"
#include "DevicePanelHelpers.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>

using namespace fervaline_engine;

namespace
{
    // Null when no manager exists: names then show empty and edits are not stored.
    MidiProgramManager* programs()  { return MidiProgramManager::getInstanceWithoutCreating(); }
}

//==============================================================================
BankNameComponent::BankNameComponent (const juce::String& tooltip, ProgramNameEditorState& s, const SelectableList& selection)
    : PropertyComp ("Bank", tooltip, selection),
      state (s),
      setIndex (s.getProgramSetIndex())
{
    // Ids are the bank index plus one, because a combo box uses id 0 for no selection.
    if (auto* m = programs())
        for (int i = 0; i < MidiProgramManager::numBanks; ++i)
            comboBox.addItem (m->getBankName (setIndex, i), i + 1);

    // The dialog makes this row again after a bank is renamed: it stays on its bank.
    comboBox.setSelectedId (state.getCurrentBank() + 1, juce::dontSendNotification);
    comboBox.addListener (&state);
    addAndMakeVisible (comboBox);
    // The state gets a pointer to a box that this row owns, so the box lives no longer than the
    // row.
    state.setBankComboBox (&comboBox);
}

BankNameComponent::~BankNameComponent()
{
    // The dialog may be gone already (the panel holds its rows longer): only our own box.
    comboBox.removeListener (&state);
}

void BankNameComponent::refresh()
{
    comboBox.setSelectedId (state.getCurrentBank() + 1, juce::dontSendNotification);
}

void BankNameComponent::resized()
{
    comboBox.setBounds (getWidth() / 3, 0, (2 * getWidth()) / 3, getHeight());
}

void BankNameComponent::paint (juce::Graphics& g)
{
    g.setColour (contrastingTextColour (containerBackground, 1.0f));
    g.setFont (juce::jmin (0.6f * (float) getHeight(), 15.0f));
    g.drawFittedText (TRANS ("Bank name"), 2, 0, getWidth() - 7, getHeight(), juce::Justification::centredLeft, 4);
}

//==============================================================================
ProgramNameListBox::ProgramNameListBox (ProgramNameEditorState& s)
    : state (s)
{
    setOutlineThickness (2);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    setModel (this);
}

// Wraps at both ends: with 10 rows, forward from 9 goes to 0 and back from 0 goes to 9. With
// nothing selected the row is -1, so forward gives the first row and back the last.
void ProgramNameListBox::selectNextOrPrevious (bool forward)
{
    const auto numRows = getNumRows();
    auto row = getSelectedRow (0);

    if (forward)
        row = row + 1 >= numRows ? 0 : row + 1;
    else
        row = row - 1 < 0 ? numRows - 1 : row - 1;

    // The row has to be on screen, because moveToNextRow then asks the list for its component, and
    // rows out of view have none.
    scrollToEnsureRowIsOnscreen (row);
    selectRow (row);
}

// The list box hands over its old component and takes ownership of the one returned, so a
// component of another kind is deleted here before it is replaced.
juce::Component* ProgramNameListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<ProgramNameListBoxRowComponent*> (existing);

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new ProgramNameListBoxRowComponent (state, *this);
    }

    // A row being typed into keeps its editor while it shows the same program (the list
    // refreshes rows on every selection change); one that moves to another program or bank
    // stores what was typed first.
    if (rowComponent->isEditing() && ! rowComponent->showsProgram (row))
        rowComponent->commitEdit();

    // Asked again after the possible commit, which closes the editor: true now means that the row
    // is still being typed into for the same program.
    const bool keepEditor = rowComponent->isEditing();
    // This overwrites the remembered set, bank and program, so it must follow the commit above;
    // otherwise the typed name would be stored under the new program.
    rowComponent->setNumberText (juce::String (row + 1));

    auto* m = programs();

    if (! keepEditor)
        rowComponent->setProgramName (m != nullptr ? m->getProgramName (state.getProgramSetIndex(), state.getCurrentBank(), row)
                                            : juce::String());
    return rowComponent;
}

//==============================================================================
ProgramNameListBoxRowComponent::ProgramLabel::ProgramLabel (ProgramNameListBoxRowComponent& r)
    : row (r)
{
    setFont (14.0f);
    setEditable (true, false, false);
    setWantsKeyboardFocus (true);
}

juce::TextEditor* ProgramNameListBoxRowComponent::ProgramLabel::createEditorComponent()
{
    // A name typed before and not yet stored goes in first.
    row.labelChanged();

    auto* editor = new ProgramLabelTextEditor (getName(), row);
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);
    editor->setText (getText(), false);
    return editor;
}

ProgramNameListBoxRowComponent::ProgramLabelTextEditor::ProgramLabelTextEditor (const juce::String& name,
                                                                                ProgramNameListBoxRowComponent& r)
    : juce::TextEditor (name),
      row (r)
{
}

bool ProgramNameListBoxRowComponent::ProgramLabelTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::tabKey)
        return juce::TextEditor::keyPressed (key);

    // Committing deletes this editor: only locals from here on.
    auto& theRow = row;
    // The direction is taken before the commit as well: Shift+Tab goes back, Tab goes forward.
    const bool forward = ! key.getModifiers().isShiftDown();
    // The commit comes before the move, since selecting and scrolling can give this component
    // another program.
    theRow.commitEdit();
    theRow.moveToNextRow (forward);
    // Reports the key as used, so Tab does not also move the keyboard focus in the usual way.
    return true;
}

//==============================================================================
ProgramNameListBoxRowComponent::ProgramNameListBoxRowComponent (ProgramNameEditorState& s, ProgramNameListBox& box)
    : state (s),
      listBox (box),
      label (std::make_unique<ProgramLabel> (*this))
{
    label->addListener (this);
    addAndMakeVisible (*label);
}

ProgramNameListBoxRowComponent::~ProgramNameListBoxRowComponent()
{
    label->removeListener (this);
}

juce::Label& ProgramNameListBoxRowComponent::getLabel() noexcept
{
    return *label;
}

void ProgramNameListBoxRowComponent::setNumberText (const juce::String& numberFromOne)
{
    // The text counts from 1 and the index from 0: "1" gives 0 and "128" gives 127, the last MIDI
    // program.
    programIndex = juce::jlimit (0, 127, numberFromOne.getIntValue() - 1);
    setIndex = state.getProgramSetIndex();
    bankIndex = state.getCurrentBank();

    auto* m = programs();
    // In a zero-based set the row given "5" shows 4; the stored index is 4 either way.
    numberText = m != nullptr && m->isZeroBased (setIndex) ? juce::String (programIndex) : numberFromOne;
    repaint();
}

void ProgramNameListBoxRowComponent::setProgramName (const juce::String& newName)
{
    // The name is set before the label, so a change notice that leads to labelChanged finds both
    // equal and does not store a name that was just read.
    name = newName;
    // True discards what is in the editor; text worth keeping must go through commitEdit first.
    label->hideEditor (true);
    label->setText (newName, juce::sendNotificationSync);
}

void ProgramNameListBoxRowComponent::labelChanged()
{
    // A pasted line break or tab would break the one-line menus that show the name.
    const auto text = cleanDeviceAliasText (label->getText()).trim();

    // Setting a label's text closes its editor, so the cleaned text is put back only when none is
    // open.
    if (label->getCurrentTextEditor() == nullptr && label->getText() != text)
        label->setText (text, juce::dontSendNotification);

    if (text == name)
        return;

    // Updated before the manager and the state are told, so a refresh that comes back here finds
    // nothing new to store.
    name = text;

    if (auto* m = programs())
    {
        m->setProgramName (setIndex, bankIndex, programIndex, text);
        state.programNamesChanged();
    }
}

void ProgramNameListBoxRowComponent::commitEdit()
{
    // False keeps the typed text, moving it from the editor into the label, where labelChanged
    // reads it. If closing the editor has already stored it, the second call finds the name
    // unchanged and returns.
    label->hideEditor (false);
    labelChanged();
}

bool ProgramNameListBoxRowComponent::isEditing() const
{
    return label->isBeingEdited();
}

bool ProgramNameListBoxRowComponent::showsProgram (int row) const
{
    // All three must match: the same row number in another bank or set is a different program.
    return programIndex == row && bankIndex == state.getCurrentBank() && setIndex == state.getProgramSetIndex();
}

void ProgramNameListBoxRowComponent::editorOpened()
{
    // Tab moves on from the selected row: a row clicked into becomes it.
    if (! listBox.isRowSelected (programIndex))
        listBox.selectRow (programIndex);
}

void ProgramNameListBoxRowComponent::moveToNextRow (bool forward)
{
    listBox.selectNextOrPrevious (forward);

    // Typing goes on in the row moved to.
    if (auto* next = dynamic_cast<ProgramNameListBoxRowComponent*> (listBox.getComponentForRowNumber (listBox.getSelectedRow (0))))
        next->label->showEditor();
}

void ProgramNameListBoxRowComponent::resized()
{
    // The left tenth stays free for the number that paint draws.
    label->setBoundsRelative (0.1f, 0.0f, 0.9f, 1.0f);
}

void ProgramNameListBoxRowComponent::paint (juce::Graphics& g)
{
    g.setColour (contrastingTextColour (containerBackground, 1.0f));
    g.setFont (14.0f);
    g.drawText (numberText + ":", getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, false);
}

//==============================================================================
ProgramNameComp::ProgramNameComp (const juce::String& tooltip, ProgramNameEditorState& state, const SelectableList& selection)
    : PropertyComp ("Program Names", tooltip, selection),
      listBox (state)
{
    listBox.setRowHeight (18);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha (0.2f));
    addAndMakeVisible (listBox);
}

void ProgramNameComp::showNewBank()
{
    // The scroll position goes back to the top, so a new bank starts at its first program.
    listBox.updateContent();
    listBox.scrollToEnsureRowIsOnscreen (0);
    listBox.getVerticalScrollBar().setCurrentRangeStart (0.0);
    listBox.repaint();
}

void ProgramNameComp::refreshList()
{
    // The row components are brought up to date before the loop asks for them. Rows out of view
    // give null and are skipped. The loop can ignore what refreshComponentForRow returns, because
    // a component of the right kind is reused and handed back.
    listBox.updateContent();

    // updateContent only refreshes rows whose number changed: the names are read again.
    for (int row = 0; row < listBox.getNumRows(); ++row)
        if (auto* c = listBox.getComponentForRowNumber (row))
            listBox.refreshComponentForRow (row, listBox.isRowSelected (row), c);

    listBox.repaint();
}

void ProgramNameComp::resized()
{
    listBox.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}
