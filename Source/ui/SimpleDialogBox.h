#pragma once

#include "StandardDialogueBox.h"

//==============================================================================
/** A dialog with one button, which closes it. Message thread only. */
class SimpleDialogBox  : public StandardDialogueBox
{
public:
    SimpleDialogBox (const juce::String& name, const juce::String& buttonText, int numColumns, int numRows,
                     int columnWidth = 50);

    juce::StringArray getButtonNames() override                 { return buttonNames; }

    /** Any button closes the dialog. */
    void buttonPressed (int buttonIndex) override;

protected:
    /** Ends the modal state, hides the dialog and deletes it once the present call (one of its
        own buttons, say) has returned: for dialogs that own themselves. */
    void closeAndDeleteSoon();

private:
    juce::StringArray buttonNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDialogBox)
};
