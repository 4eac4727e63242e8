#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box that never takes the keyboard focus (the keys stay with the edit window). */
class NoKeyboardComboBox  : public juce::ComboBox
{
public:
    NoKeyboardComboBox()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }
};
