/*
 * Closes the dialog from its single button, and lets subclasses that own themselves put off their
 * own deletion.
 */
#include "SimpleDialogBox.h"

SimpleDialogBox::SimpleDialogBox (const juce::String& name, const juce::String& buttonText, int columns, int rows,
                                  int columnWidth)
    : StandardDialogueBox (name, columns, rows, columnWidth),
      buttonNames (buttonText)
{
}

void SimpleDialogBox::buttonPressed (int)
{
    closeButtonPressed();
}

void SimpleDialogBox::closeAndDeleteSoon()
{
    exitModalState (0);
    setVisible (false);

    // The safe pointer turns null if the dialog is deleted first, making the delete a no-op.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SimpleDialogBox> (this)]
    {
        delete safe.getComponent();
    });
}
