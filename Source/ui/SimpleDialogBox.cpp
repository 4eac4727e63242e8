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

void SimpleDialogBox::closeAndDeleteSoon()
{
    exitModalState (0);
    setVisible (false);

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SimpleDialogBox> (this)]
    {
        delete safe.getComponent();
    });
}
