/*
 * Keeps the captions with cancel first, so button index 0 closes the dialog and a higher one runs
 * the derived class's okButtonPressed.
 */
#include "OkCancelDialogBox.h"

OkCancelDialogBox::OkCancelDialogBox (const juce::String& name, const juce::String& cancelText, const juce::String& okText,
                                      int columns, int rows, int width)
    : StandardDialogueBox (name, columns, rows, width),
      buttonNames (juce::StringArray (cancelText, okText))
{
}

void OkCancelDialogBox::buttonPressed (int buttonIndex)
{
    // An unknown button (-1) must not run the dialog's action.
    if (buttonIndex == 0)
        closeButtonPressed();
    else if (buttonIndex > 0)
        okButtonPressed();
}
