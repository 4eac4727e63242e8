#pragma once

#include "Refreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PropertyComp;

//==============================================================================
/**
    The text box of a text row: shows the row's value as text and, when the user commits
    (Return, or the focus leaving) a text that differs from the value, restarts the undo timer
    and sends it to the row. Escape brings the row's value back. At most 2048 characters.

    Message thread only.
*/
class StringPropComp  : public juce::TextEditor,
                        public Refreshable,
                        private juce::TextEditor::Listener
{
public:
    StringPropComp (PropertyComp& row, bool multiLine, bool readOnly);
    ~StringPropComp() override;

    static constexpr int maxLength = 2048;

    /** Sends the text to the row when it differs from the row's value. */
    void commit();

    void refresh() override;

    /** @internal */
    void focusLost (FocusChangeType) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    PropertyComp& row;
    bool selectsAllOnFocus;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void giveFocusToRowHolder();
    void applyColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringPropComp)
};
