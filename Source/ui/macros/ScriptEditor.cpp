/*
 * Shows the script of the command selected in the key-mapping editor and turns edits of it into
 * stored scripts by way of a delayed test run. A change message leads to setCommandID, which
 * commits the previous command's edit and then reloads the name, buttons and document through
 * showCommand. Typing restarts a timer, and commitScript checks the text and stores it if the
 * check passes. The running timer is itself the mark of a pending edit, so stopping it without a
 * commit drops that edit. The code editor, its hover help and the result indicator are helper
 * classes owned from here.
 */
#include "ScriptEditor.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../settings/MacroArgumentHints.h"
#include "../settings/MacroKeyMappingEditorComponent.h"
#include "../../misc/SpinningWaitComponent.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace
{
    const juce::Identifier macroType ("MACRO");
    const juce::Identifier nameProperty ("name");
    const juce::Identifier scriptProperty ("script");

    // These characters bound the word that performPopupMenuAction replaces around the caret.
    bool isWordCharacter (juce::juce_wchar c)      { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; }

    // The area is in the target's own coordinates; both callers pass bounds taken from the target
    // itself.
    void showBubble (const juce::String& text, juce::Component& target, juce::Rectangle<int> area)
    {
        fervaline_engine::ApplicationServices::get().showBubbleMessageAt (text, &target, area, 0);
    }
}

//==============================================================================
ScriptEditor::ScriptEditor (MacroKeyMappingEditorComponent& editor)
    : keyEditor (&editor),
      library (macros->getScriptLibrary()),
      importButton (TRANS ("Import"), TRANS ("Browse to import script files (you can also drag files directly onto this page to import them)")),
      exportButton (TRANS ("Export")),
      deleteButton (TRANS ("Delete")),
      addButton (TRANS ("Add a new macro"))
{
    setTooltip (TRANS ("Edit scripts for macros in Javascript. Right click to show a list of actions."));

    addAndMakeVisible (nameLabel);
    nameLabel.setColour (juce::Label::textColourId, textColour);

    scriptIcon.setShape (PredefinedGraphics::getInstance().scriptShape, false, true, false);
    scriptIcon.setColours (textColourDim, textColourDim, textColourDim);
    // Clicks on the icon pass through to the component behind it.
    scriptIcon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (scriptIcon);

    for (auto* b : { &importButton, &exportButton, &deleteButton, &addButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // The editor refers to the document and the tokeniser. Both are declared before it in the
    // class, so it is destroyed before them.
    codeEditor = std::make_unique<MacroCodeEditorComponent> (document, &tokeniser);
    codeEditor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    codeEditor->helpFunction = [this] (juce::CodeDocument::Position p) { showHelpAt (p); };
    addAndMakeVisible (*codeEditor);

    parseIndicator = std::make_unique<ParseIndicator>();
    addAndMakeVisible (*parseIndicator);

    // Three sources drive this editor: the selection in the key-mapping editor, changes of the
    // text, and macros joining or leaving the library.
    editor.addChangeListener (this);
    document.addListener (this);
    library.addListener (this);

    // Called directly because commandID already starts at -1, and setCommandID (-1) would return
    // without filling anything in.
    showCommand();
}

ScriptEditor::~ScriptEditor()
{
    // Comes first, while the timer still marks a pending edit and the document still holds its
    // text; otherwise an edit made in the last 300 ms would be lost.
    commitScript();

    library.removeListener (this);
    document.removeListener (this);

    if (keyEditor != nullptr)
        keyEditor->removeChangeListener (this);

    // Unlinks the label from the macro's name property by giving it a value of its own.
    nameLabel.getTextValue().referTo (juce::Value());
}

//==============================================================================
void ScriptEditor::setCommandID (int newID)
{
    // A repeated message for the same command must not reload the document, since that would
    // overwrite an edit still waiting for its test run.
    if (newID == commandID)
        return;

    // Must come before the ID changes, because commitScript stores under commandID. With an edit
    // of macro 5 pending and 7 selected, the text goes to 5.
    commitScript();
    commandID = newID;
    showCommand();
}

// Fills every part of the view from commandID. It does not commit, so a caller with a pending edit
// has to deal with that first.
void ScriptEditor::showCommand()
{
    auto tree = macros->findTreeForCommandID (commandID);
    const bool editable = commandID != -1 && ! macros->isBuiltIn (commandID) && tree.isValid();

    deleteButton.setVisible (editable);
    exportButton.setVisible (editable);
    codeEditor->setReadOnly (! editable);

    nameLabel.setTooltip (TRANS ("Shortcut name") + (editable ? " (" + TRANS ("Double click to Edit") + ")" : juce::String()));
    nameLabel.setEditable (false, editable, false);
    // The label shares the tree's property, so a rename is written straight into the macro without
    // passing through commitScript. An invalid tree gets a fresh value, which empties the label.
    nameLabel.getTextValue().referTo (tree.isValid() ? tree.getPropertyAsValue (nameProperty, nullptr) : juce::Value());

    {
        // Replacing the text fires the same callbacks as typing; the flag keeps documentChanged
        // from scheduling a test run for text that was merely loaded. It is restored at the end of
        // the block.
        const juce::ScopedValueSetter<bool> replacing (isShowingCommand, true);
        document.replaceAllContent (macros->getScript (commandID));
        // Without this, undo could bring the previous command's text into this command's document.
        document.clearUndoHistory();
        document.setSavePoint();
    }

    stopTimer();
    // ID 0 is what valueTreeChildRemoved sets once the shown macro is gone.
    codeEditor->setEnabled (commandID != 0);
    // The buttons that are shown may have changed, and the layout gives space to the visible ones
    // alone.
    resized();
}

void ScriptEditor::commitScript()
{
    // No running timer means no edit since the last commit or load, so repeated calls cost
    // nothing.
    if (! isTimerRunning())
        return;

    // Stopped before the script is checked, so a nested call made while the check runs finds
    // nothing pending.
    stopTimer();

    const auto script = document.getAllContent();
    const auto result = macros->checkScript (script);
    parseIndicator->setResult (result);

    // A script that fails stays in the document with its error shown, while the macro keeps the
    // last script that passed.
    if (result.wasOk())
        macros->setScript (commandID, script);
}

void ScriptEditor::selectCommandAsync (int id, bool startRenaming)
{
    // Both components are held weakly, because either may be deleted before the message is
    // delivered.
    juce::WeakReference<ScriptEditor> self (this);
    auto editor = keyEditor;

    juce::MessageManager::callAsync ([self, editor, id, startRenaming]
    {
        if (self == nullptr || editor == nullptr)
            return;

        // A new macro's row comes with the key set's rebuild, which may still be on its way.
        editor->getMappings().dispatchPendingMessages();

        auto& tree = editor->getTreeView();

        // Without a row for the ID nothing happens: no selection, no scrolling and no renaming.
        if (auto* item = MacroKeyMappingEditorComponent::findMappingItem (tree.getRootItem(), id))
        {
            item->setSelected (true, true);
            tree.scrollToKeepItemVisible (item);

            if (startRenaming)
            {
                // Set directly rather than by waiting for the selection's change message, so that
                // the label is already bound to this macro's name when its text editor opens.
                self->setCommandID (id);
                self->nameLabel.showEditor();
            }
        }
    });
}

void ScriptEditor::showHelpAt (juce::CodeDocument::Position position)
{
    const auto text = codeEditor->getHelpTextAt (position);

    if (text.isNotEmpty())
        showBubble (text, *codeEditor, codeEditor->getCharacterBounds (position));
}

//==============================================================================
void ScriptEditor::resized()
{
    // Space is cut from the right in turn, so a hidden button leaves no gap. The strip is 28 high
    // and loses 4 on each side, leaving 20; the icon takes a 20 by 20 square on the left and the
    // name gets what remains.
    auto area = getLocalBounds();
    auto top = area.removeFromTop (28).reduced (4);

    addButton.setBounds (top.removeFromRight (100));

    if (deleteButton.isVisible())
        deleteButton.setBounds (top.removeFromRight (50));

    if (exportButton.isVisible())
        exportButton.setBounds (top.removeFromRight (50));

    importButton.setBounds (top.removeFromRight (50));
    scriptIcon.setBounds (top.removeFromLeft (top.getHeight()));
    nameLabel.setBounds (top);

    codeEditor->setBounds (area.reduced (4));
    // Lies over the code editor's bottom right corner, 20 by 20 and 4 in from the edges. It was
    // added later, so it is in front.
    parseIndicator->setBounds (getLocalBounds().removeFromBottom (20).removeFromRight (20).translated (-4, -4));
}

void ScriptEditor::focusOfChildComponentChanged (FocusChangeType)
{
    // Focus in a child counts too, so moving from the script to the name label does not commit.
    if (! hasKeyboardFocus (true))
        commitScript();
}

//==============================================================================
void ScriptEditor::codeDocumentTextInserted (const juce::String&, int)     { documentChanged(); }
void ScriptEditor::codeDocumentTextDeleted (int, int)                       { documentChanged(); }

void ScriptEditor::documentChanged()
{
    if (isShowingCommand)
        return;

    // Each edit restarts the delay, so the test run waits for a pause in typing. The spinner stays
    // until commitScript hands over a result.
    parseIndicator->showPending();
    startTimer (testRunDelayMs);
}

void ScriptEditor::timerCallback()
{
    // commitScript stops the timer, so this repeating timer fires once per pause.
    commitScript();
}

void ScriptEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (keyEditor != nullptr)
        setCommandID (keyEditor->getSelectedCommandID());
}

void ScriptEditor::buttonClicked (juce::Button* b)
{
    // -1 once the key-mapping editor is gone.
    const int selected = keyEditor != nullptr ? keyEditor->getSelectedCommandID() : -1;

    if (b == &addButton)
    {
        // An ID of 0 means that no macro was made, so there is nothing to select or rename.
        if (auto id = macros->createNewMacro(); id != 0)
            selectCommandAsync (id, true);
    }
    else if (b == &deleteButton)
    {
        macros->deleteMacro (selected);
    }
    else if (b == &exportButton)
    {
        macros->exportMacro (selected);
    }
    else if (b == &importButton)
    {
        macros->browseAndImportScripts();
    }
}

void ScriptEditor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Other children, and changes deeper in the tree, are ignored.
    if (parent == library && child.hasType (macroType))
        selectCommandAsync (MacrosManager::getCommandID (child), false);
}

void ScriptEditor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == library && child.hasType (macroType) && keyEditor != nullptr
         && keyEditor->getSelectedCommandID() == MacrosManager::getCommandID (child))
    {
        // The removed macro's pending edit has nowhere to go.
        stopTimer();
        setCommandID (0);
    }
}

//==============================================================================
ScriptEditor::MacroCodeEditorComponent::MacroCodeEditorComponent (juce::CodeDocument& d, juce::CodeTokeniser* t)
    : juce::CodeEditorComponent (d, t)
{
    setColour (backgroundColourId, containerBackground);
    setColour (defaultTextColourId, textColour);
    setColour (highlightColourId, mediaListHighlight);
    setColour (lineNumberBackgroundId, background);
    setColour (lineNumberTextId, textColourDim);
    setColour (juce::CaretComponent::caretColourId, textColour);

    if (t != nullptr)
        setColourScheme (t->getDefaultColourScheme());

    helpProcesser = std::make_unique<HelpProcesser> (*this);
}

ScriptEditor::MacroCodeEditorComponent::~MacroCodeEditorComponent()
{
    // The helper takes its listeners off this editor when destroyed, so it goes before the rest of
    // the editor.
    helpProcesser = nullptr;
}

juce::String ScriptEditor::MacroCodeEditorComponent::getHelpTextAt (juce::CodeDocument::Position position)
{
    auto& manager = *macros;
    return getMacroSignatureHint (getDocument(), position,
                                  [&manager] (const juce::String& name) { return manager.findActionForMethod (name); });
}

std::pair<juce::ValueTree, int> ScriptEditor::MacroCodeEditorComponent::getActionAndArgumentAtCaret()
{
    const auto caret = getCaretPos();
    const auto tokens = tokenizeMacroCallAtCaret (getDocument(), caret, caret);
    auto action = macros->findActionForMethod (getMacroMethodNameFromTokens (tokens));

    if (! action.isValid())
        return { {}, 0 };

    // The argument is the number of commas outside quotes between the call's bracket and the caret.
    const auto line = caret.getLineText().substring (0, caret.getIndexInLine());
    // Without a call on the line this is -1 and the search for the bracket starts at the line's
    // beginning. For "Fervaline.foo ('a,b', 2, " the quoted comma is skipped and the other two
    // give index 2.
    const int call = line.lastIndexOf ("Fervaline.");
    int bracket = line.indexOfChar (juce::jmax (0, call), '(');
    int index = 0;
    juce::juce_wchar quote = 0;

    for (int i = bracket + 1; bracket >= 0 && i < line.length(); ++i)
    {
        const auto c = line[i];

        if (quote != 0)             { if (c == quote) quote = 0; }
        else if (c == '\'' || c == '"')   quote = c;
        else if (c == ',')          ++index;
    }

    if (tokens[1] == "call")
        --index;    // the first value is the method's name

    // With the caret still inside the method name of a "call", the count has dropped to -1; it is
    // raised to 0.
    return { action, juce::jmax (0, index) };
}

void ScriptEditor::MacroCodeEditorComponent::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* e)
{
    // The help is shown right away for the caret, so the delayed one for the mouse is dropped.
    helpProcesser->stopTimer();

    if (helpFunction != nullptr)
        helpFunction (getCaretPos());

    juce::CodeEditorComponent::addPopupMenuItems (menu, e);

    const juce::PopupMenu::Item* last = nullptr;

    // The iterator runs forwards only, so the last item is found by walking through the whole
    // menu.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        last = &items.getItem();

    if (last != nullptr && ! last->isSeparator)
        menu.addSeparator();

    juce::PopupMenu actions;
    macros->fillMacroMenu (actions);
    menu.addSubMenu (TRANS ("Actions"), actions);

    auto [action, argument] = getActionAndArgumentAtCaret();

    if (action.isValid())
        addMacroArgumentsMenu (menu, action, argument);
}

void ScriptEditor::MacroCodeEditorComponent::performPopupMenuAction (int menuItemID)
{
    // The menu reports just an item ID, so the action is worked out again from the caret. The ID
    // is tried as an argument value first, then as a script's name hash, and what remains goes to
    // the base class.
    if (auto [action, argument] = getActionAndArgumentAtCaret(); action.isValid())
    {
        if (auto value = getMacroArgumentForMenuResult (menuItemID, action, argument); value.isNotEmpty())
        {
            const auto caret = getCaretPos();
            const auto line = caret.getLineText();
            // Widens the caret to the word around it. In "foo (bar, 1)" with the caret at 6, start
            // becomes 5 and end 8, so "bar" is replaced. With no word there both stay equal and
            // the value is inserted.
            int start = caret.getIndexInLine(), end = start;

            while (start > 0 && isWordCharacter (line[start - 1]))  --start;
            while (end < line.length() && isWordCharacter (line[end]))  ++end;

            const juce::CodeDocument::Position lineStart (getDocument(), caret.getLineNumber(), 0);
            getDocument().replaceSection (lineStart.getPosition() + start, lineStart.getPosition() + end, value);
            return;
        }
    }

    if (auto node = macros->findTreeWithNameHash (menuItemID); node.isValid())
    {
        insertTextAtCaret (node[scriptProperty].toString() + "\n");
        return;
    }

    juce::CodeEditorComponent::performPopupMenuAction (menuItemID);
}

//==============================================================================
ScriptEditor::HelpProcesser::HelpProcesser (MacroCodeEditorComponent& e)
    : editor (e), detector (e)
{
    detector.setMouseMoveTolerance (1);
    detector.setDelay (delayMs);
    detector.addListener (this);
    // The detector notices a resting mouse, while keys start the timer; both end in
    // showHelpUnderMouse.
    editor.addKeyListener (this);
}

ScriptEditor::HelpProcesser::~HelpProcesser()
{
    editor.removeKeyListener (this);
    detector.removeListener (this);
}

bool ScriptEditor::HelpProcesser::keyPressed (const juce::KeyPress&, juce::Component*)
{
    startTimer (delayMs);
    // Returning false lets the key carry on to the editor.
    return false;
}

void ScriptEditor::HelpProcesser::showHelpUnderMouse()
{
    stopTimer();

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = mouse.getComponentUnderMouse();

    // The mouse may be over a child of the editor, which counts as being over the editor.
    if (under == nullptr || ! (under == &editor || editor.isParentOf (under)) || editor.helpFunction == nullptr)
        return;

    const auto local = editor.getLocalPoint (nullptr, mouse.getScreenPosition()).roundToInt();
    editor.helpFunction (editor.getPositionAt (local.x, local.y));
}

//==============================================================================
ScriptEditor::ParseIndicator::ParseIndicator()
    : tick ("tick", green, green.brighter(), green.darker()),
      cross ("cross", red, red.brighter(), red.darker()),
      spinner (std::make_unique<SpinningWaitComponent>())
{
    tick.setShape (PredefinedGraphics::getInstance().tickShape, false, true, false);
    cross.setShape (PredefinedGraphics::getInstance().crossShape, false, true, false);
    tick.setInterceptsMouseClicks (false, false);
    cross.addListener (this);

    // Added invisible, so the indicator is blank until the first showPending or setResult.
    addChildComponent (tick);
    addChildComponent (cross);
    addChildComponent (*spinner);
}

// Defined here because the header merely declares SpinningWaitComponent, and deleting it needs the
// full type.
ScriptEditor::ParseIndicator::~ParseIndicator() = default;

void ScriptEditor::ParseIndicator::showPending()
{
    tick.setVisible (false);
    cross.setVisible (false);
    spinner->setVisible (true);
}

void ScriptEditor::ParseIndicator::setResult (const juce::Result& result)
{
    errorText = result.getErrorMessage();
    spinner->setVisible (false);
    tick.setVisible (errorText.isEmpty());
    cross.setVisible (errorText.isNotEmpty());
}

bool ScriptEditor::ParseIndicator::isPending() const
{
    return spinner->isVisible();
}

void ScriptEditor::ParseIndicator::resized()
{
    // The three share the same bounds, since one of them is shown at a time.
    for (auto* c : { (juce::Component*) &tick, (juce::Component*) &cross, (juce::Component*) spinner.get() })
        c->setBounds (getLocalBounds());
}

void ScriptEditor::ParseIndicator::buttonClicked (juce::Button*)
{
    if (errorText.isNotEmpty())
        showBubble (errorText, *this, getLocalBounds());
}
