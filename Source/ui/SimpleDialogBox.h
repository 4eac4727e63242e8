#pragma once

#include "StandardDialogueBox.h"

//==============================================================================
/** A dialog with one button, which closes it. Message thread only. */
class SimpleDialogBox  : public StandardDialogueBox
{
public:
    SimpleDialogBox (const juce::String& name, const juce::String& buttonText, int numColumns, int numRows);

    juce::StringArray getButtonNames() override                 { return buttonNames; }

    /** Any button closes the dialog. */
    void buttonPressed (int buttonIndex) override;

private:
    juce::StringArray buttonNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDialogBox)
};
