#pragma once

#include "LabeledPropertyComp.h"

class StringPropComp;

//==============================================================================
/**
    A labelled row of editable text (one line or several). It takes the keyboard when its
    section shows, and a row destroyed while its box has the focus commits the typing first.
*/
class StringPropertyComp  : public LabeledPropertyComp
{
public:
    StringPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        bool multiLine, bool readOnly, float labelWidth);
    ~StringPropertyComp() override;

    StringPropComp& getTextBox() const noexcept         { return *textBox; }

    bool wantsFocus() override                          { return true; }

    /** @internal */
    void focusGained (FocusChangeType) override;

private:
    StringPropComp* textBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringPropertyComp)
};
