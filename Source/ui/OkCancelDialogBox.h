#pragma once

#include "StandardDialogueBox.h"

//==============================================================================
/** A dialog with a cancel button on the left, which closes it, and an OK button, which calls
    okButtonPressed. Message thread only. */
class OkCancelDialogBox  : public StandardDialogueBox
{
public:
    OkCancelDialogBox (const juce::String& name, const juce::String& cancelText, const juce::String& okText,
                       int numColumns, int numRows, int columnWidth);

    juce::StringArray getButtonNames() override                 { return buttonNames; }

    /** 0 closes, 1 is OK; a button that is not in the list does nothing. */
    void buttonPressed (int buttonIndex) override;

    virtual void okButtonPressed() = 0;

private:
    juce::StringArray buttonNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkCancelDialogBox)
};
