#include "SimpleDialogBox.h"

SimpleDialogBox::SimpleDialogBox (const juce::String& name, const juce::String& buttonText, int columns, int rows)
    : StandardDialogueBox (name, columns, rows, 50),
      buttonNames (buttonText)
{
}

void SimpleDialogBox::buttonPressed (int)
{
    closeButtonPressed();
}
