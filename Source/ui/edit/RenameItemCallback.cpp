/*
 * Runs a one-line text edit as a modal state. The constructor hands this object to the modal
 * manager as the callback, the key and focus handlers all go through endEdit(), and its result
 * code arrives in modalStateFinished().
 */
#include "RenameItemCallback.h"

RenameItemCallback::RenameEditor::RenameEditor()
{
    setMultiLine (false, false);
}

void RenameItemCallback::RenameEditor::inputAttemptWhenModal()
{
    exitModalState (0);
}

//==============================================================================
RenameItemCallback::RenameItemCallback (juce::Component& parent, juce::Rectangle<int> bounds, RenameFunction fn)
    : onRename (std::move (fn))
{
    editor.addListener (this);
    editor.setBounds (bounds);
    parent.addAndMakeVisible (editor);
    editor.toFront (false);

    if (! editor.isCurrentlyModal (false))
    {
        // The last argument keeps the manager from deleting the editor, which is a member of this
        // callback and goes with it.
        editor.enterModalState (true, this, false);
        editor.setVisible (true);
        editor.grabKeyboardFocus();
    }
}

RenameItemCallback::~RenameItemCallback()
{
    editor.removeListener (this);
}

void RenameItemCallback::modalStateFinished (int returnValue)
{
    // Zero means cancelled. An empty text is passed on like any other name.
    if (returnValue != 0 && onRename != nullptr)
        onRename (editor.getText());
}

void RenameItemCallback::endEdit (int result)
{
    // The first ending counts: the focus that leaves after a Return must not undo it.
    if (! hasEnded)
    {
        hasEnded = true;
        editor.exitModalState (result);
    }
}

void RenameItemCallback::textEditorReturnKeyPressed (juce::TextEditor&)     { endEdit (1); }
void RenameItemCallback::textEditorEscapeKeyPressed (juce::TextEditor&)     { endEdit (0); }
void RenameItemCallback::textEditorFocusLost (juce::TextEditor&)            { endEdit (0); }
