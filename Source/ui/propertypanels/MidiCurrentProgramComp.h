#pragma once

#include "PropertyComp.h"

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    The MIDI clip panel's read-only row naming the program in force at the edit cursor in the
    selected clips. It follows the view state's cursor position: the text is worked out again on
    each move (and stays empty until the first).

    Owned by its panel; listens to the cursor for as long as it lives. Message thread.
*/
class MidiCurrentProgramComp  : public PropertyComp,
                                private juce::Value::Listener
{
public:
    MidiCurrentProgramComp (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);
    ~MidiCurrentProgramComp() override;

    /** "(Program number at cursor: ...)" for the first selected MIDI clip under the time with a
        program change at or before it; empty when none has one. */
    static juce::String describeProgramAt (const fervaline_engine::SelectableList&, double editTime);

    const juce::String& getText() const noexcept    { return text; }

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    juce::Value cursorPosition;
    juce::String text;

    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCurrentProgramComp)
};
