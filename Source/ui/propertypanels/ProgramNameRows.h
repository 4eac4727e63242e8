#pragma once

#include "PropertyComp.h"

//==============================================================================
/**
    What the program-name rows need of the dialog that places them: the set and bank being
    edited. It listens to the bank combo box, which the bank row tells it about.
*/
class ProgramNameEditorState  : public juce::ComboBox::Listener
{
public:
    ~ProgramNameEditorState() override = default;

    /** The manager's 1-based index of the set being edited. */
    virtual int getProgramSetIndex() const = 0;

    /** The bank shown, 0..15. */
    virtual int getCurrentBank() const = 0;

    /** The bank row's combo box, the one whose changes count. */
    virtual void setBankComboBox (juce::ComboBox*) {}

    /** A row stored a program name. */
    virtual void programNamesChanged() {}
};

//==============================================================================
/** The bank chooser: the 16 banks of the set by name ("Bank n" for a bank without one). */
class BankNameComponent  : public PropertyComp
{
public:
    BankNameComponent (const juce::String& tooltip, ProgramNameEditorState&, const fervaline_engine::SelectableList&);
    ~BankNameComponent() override;

    juce::ComboBox& getComboBox() noexcept          { return comboBox; }

    /** Shows the dialog's current bank. */
    void refresh() override;

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    ProgramNameEditorState& state;
    const int setIndex;
    juce::ComboBox comboBox { "comboBox" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankNameComponent)
};

//==============================================================================
/** The 128 editable program names of the dialog's set and bank; it is its own model. */
class ProgramNameListBox  : public juce::ListBox,
                            public juce::ListBoxModel
{
public:
    explicit ProgramNameListBox (ProgramNameEditorState&);

    /** Selects the row after (or before) the first selected one, wrapping at both ends, and
        scrolls it into view. */
    void selectNextOrPrevious (bool forward);

    ProgramNameEditorState& getState() const noexcept  { return state; }

    /** @internal */
    int getNumRows() override                       { return 128; }
    /** @internal */
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    /** @internal */
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

private:
    ProgramNameEditorState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramNameListBox)
};

//==============================================================================
/** One program's row: its number and a label that edits the name on a single click. */
class ProgramNameListBoxRowComponent  : public juce::Component,
                                        private juce::Label::Listener
{
public:
    ProgramNameListBoxRowComponent (ProgramNameEditorState&, ProgramNameListBox&);
    ~ProgramNameListBoxRowComponent() override;

    /** The program's number counting from 1, as text; shown one less in a set counting from 0. */
    void setNumberText (const juce::String& numberFromOne);

    /** Shows the name (dropping whatever was being typed). */
    void setProgramName (const juce::String& newName);

    /** Closes the editor keeping what was typed, and stores it when it changed. */
    void commitEdit();

    /** Selects the next (or previous) row of the list and opens its editor. */
    void moveToNextRow (bool forward);

    /** Whether the name is being typed. */
    bool isEditing() const;

    /** Whether the row shows that program of the dialog's current set and bank. */
    bool showsProgram (int row) const;

    /** The label's editor came up: the row becomes the list's selected one. */
    void editorOpened();

    int getProgramIndex() const noexcept            { return programIndex; }
    juce::String getNumberText() const              { return numberText; }
    juce::Label& getLabel() noexcept;

    /** Stores the label's text when it differs from the name last stored or shown. */
    void labelChanged();

    class ProgramLabel;
    class ProgramLabelTextEditor;

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    int programIndex = 0, setIndex = 0, bankIndex = 0;
    ProgramNameEditorState& state;
    ProgramNameListBox& listBox;
    std::unique_ptr<ProgramLabel> label;
    juce::String name, numberText;

    void labelTextChanged (juce::Label*) override   { labelChanged(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramNameListBoxRowComponent)
};

class ProgramNameListBoxRowComponent::ProgramLabel  : public juce::Label
{
public:
    explicit ProgramLabel (ProgramNameListBoxRowComponent&);

    ProgramNameListBoxRowComponent& row;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override                   { row.labelChanged(); }
    void editorShown (juce::TextEditor*) override   { row.editorOpened(); }
};

class ProgramNameListBoxRowComponent::ProgramLabelTextEditor  : public juce::TextEditor
{
public:
    ProgramLabelTextEditor (const juce::String& name, ProgramNameListBoxRowComponent&);

    /** Tab commits the row and moves to the next one (Shift-Tab: the previous one). */
    bool keyPressed (const juce::KeyPress&) override;

private:
    ProgramNameListBoxRowComponent& row;
};

//==============================================================================
/** The row holding the program list. */
class ProgramNameComp  : public PropertyComp
{
public:
    ProgramNameComp (const juce::String& tooltip, ProgramNameEditorState&, const fervaline_engine::SelectableList&);

    /** Another bank: the list reads its names again from its top row. */
    void showNewBank();

    /** The names again, where the list is. */
    void refreshList();

    ProgramNameListBox& getListBox() noexcept       { return listBox; }

    /** @internal */
    void refresh() override                         { refreshList(); }

    /** @internal */
    void resized() override;

private:
    ProgramNameListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramNameComp)
};
