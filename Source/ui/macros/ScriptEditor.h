#pragma once

#include "FervalineCodeTokeniser.h"
#include "MacrosManager.h"

#include <juce_gui_extra/juce_gui_extra.h>

class MacroKeyMappingEditorComponent;
class SpinningWaitComponent;

//==============================================================================
/**
    Shows the script of the command selected in a key-mapping editor. Built-in actions are
    read-only; a user macro can be renamed and edited, and every edit is test-run in the macro
    engine 300 ms after the last change (or when the focus leaves, or another command is shown)
    and stored only when it ran without error. The buttons create, delete, import and export
    macros; the code editor's right-click menu offers the built-in snippets, and resting the
    mouse on a call of the script object shows its signature.

    The key-mapping editor is not owned and must outlive this editor. Message thread only.
*/
class ScriptEditor  : public juce::Component,
                      public juce::SettableTooltipClient,
                      private juce::CodeDocument::Listener,
                      private juce::Timer,
                      private juce::ChangeListener,
                      private juce::Button::Listener,
                      private juce::ValueTree::Listener
{
public:
    explicit ScriptEditor (MacroKeyMappingEditorComponent&);
    ~ScriptEditor() override;

    /** Shows a command: commits a pending edit of the previous one first. -1 shows nothing. */
    void setCommandID (int commandID);
    int getCommandID() const noexcept                       { return commandID; }

    /** Test-runs a pending edit and stores it when it ran without error. */
    void commitScript();

    /** Later on the message thread: selects the command's row alone in the key-mapping editor,
        scrolls to it and, when asked, opens its name for editing. */
    void selectCommandAsync (int commandID, bool startRenaming);

    static constexpr int testRunDelayMs = 300;

    class MacroCodeEditorComponent;
    class HelpProcesser;
    class ParseIndicator;

    //==============================================================================
    // For the page that hosts the editor, and for tests.
    juce::CodeDocument& getDocument() noexcept              { return document; }
    MacroCodeEditorComponent& getCodeEditor() noexcept      { return *codeEditor; }
    ParseIndicator& getParseIndicator() noexcept            { return *parseIndicator; }
    juce::Label& getNameLabel() noexcept                    { return nameLabel; }
    juce::TextButton& getAddButton() noexcept               { return addButton; }
    juce::TextButton& getDeleteButton() noexcept            { return deleteButton; }
    juce::TextButton& getExportButton() noexcept            { return exportButton; }
    juce::TextButton& getImportButton() noexcept            { return importButton; }
    bool isEditPending() const noexcept                     { return isTimerRunning(); }

    /** @internal */
    void resized() override;
    /** @internal */
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    //==============================================================================
    juce::SharedResourcePointer<MacrosManager> macros;
    juce::Component::SafePointer<MacroKeyMappingEditorComponent> keyEditor;
    int commandID = -1;
    juce::ValueTree library;

    juce::Label nameLabel;
    juce::ShapeButton scriptIcon { "script", juce::Colours::white, juce::Colours::white, juce::Colours::white };
    juce::TextButton importButton, exportButton, deleteButton, addButton;

    juce::CodeDocument document;
    FervalineCodeTokeniser tokeniser;
    std::unique_ptr<MacroCodeEditorComponent> codeEditor;
    std::unique_ptr<ParseIndicator> parseIndicator;
    bool isShowingCommand = false;     // the document is being replaced, not edited

    void showCommand();
    void showHelpAt (juce::CodeDocument::Position);

    void codeDocumentTextInserted (const juce::String&, int) override;
    void codeDocumentTextDeleted (int, int) override;
    void documentChanged();
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditor)
};

//==============================================================================
/**
    The script's code editor: its right-click menu adds the script menu as "Actions" and the
    allowed values of the argument at the caret as "Arguments", and its help function is called
    with the position the user rests on.
*/
class ScriptEditor::MacroCodeEditorComponent  : public juce::CodeEditorComponent
{
public:
    MacroCodeEditorComponent (juce::CodeDocument&, juce::CodeTokeniser*);
    ~MacroCodeEditorComponent() override;

    /** Called with the document position whose help should show. */
    std::function<void (juce::CodeDocument::Position)> helpFunction;

    /** The signature of the call at a position; empty when there is none. */
    juce::String getHelpTextAt (juce::CodeDocument::Position);

    /** The named action called at the caret and the index of the argument the caret is in;
        an invalid tree when the caret is in no known call. */
    std::pair<juce::ValueTree, int> getActionAndArgumentAtCaret();

    HelpProcesser& getHelpProcesser() noexcept      { return *helpProcesser; }

    /** @internal */
    void addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*) override;
    /** @internal */
    void performPopupMenuAction (int menuItemID) override;

private:
    juce::SharedResourcePointer<MacrosManager> macros;
    std::unique_ptr<HelpProcesser> helpProcesser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroCodeEditorComponent)
};

//==============================================================================
/**
    Calls the code editor's help function once the mouse has rested on it for 1.5 s (a move of
    one pixel counts as a move), or 1.5 s after the last key press while the mouse is over it.
*/
class ScriptEditor::HelpProcesser  : public juce::Timer,
                                     private juce::KeyListener,
                                     private juce::MouseInactivityDetector::Listener
{
public:
    explicit HelpProcesser (MacroCodeEditorComponent&);
    ~HelpProcesser() override;

    static constexpr int delayMs = 1500;

    /** Calls the help function for the position under the mouse when the mouse is over the
        editor; stops the timer first in any case. */
    void showHelpUnderMouse();

    /** @internal */
    void timerCallback() override                   { showHelpUnderMouse(); }

private:
    MacroCodeEditorComponent& editor;
    juce::MouseInactivityDetector detector;

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void mouseBecameActive() override               { stopTimer(); }
    void mouseBecameInactive() override             { showHelpUnderMouse(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpProcesser)
};

//==============================================================================
/**
    The outcome of the latest test run: a spinner while one is due, then a tick, or a cross
    that shows the error text as a bubble when clicked.
*/
class ScriptEditor::ParseIndicator  : public juce::Component,
                                      private juce::Button::Listener
{
public:
    ParseIndicator();
    ~ParseIndicator() override;

    /** Shows the spinner until the next result. */
    void showPending();

    /** Shows a tick for a result without error text, else a cross holding the error text. */
    void setResult (const juce::Result&);

    bool isPending() const;
    bool isShowingTick() const                      { return tick.isVisible(); }
    bool isShowingCross() const                     { return cross.isVisible(); }
    const juce::String& getErrorText() const noexcept   { return errorText; }

    juce::Button& getCrossButton() noexcept         { return cross; }

    /** @internal */
    void resized() override;

private:
    juce::ShapeButton tick, cross;
    std::unique_ptr<SpinningWaitComponent> spinner;
    juce::String errorText;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParseIndicator)
};
