#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Hands a key event of a floating window (a call-out, a pane on the desktop) to the
    application's key mappings, so that the key commands keep working while it has the focus.
    False when there is no command manager or no mapping took the key. Message thread.
*/
bool forwardKeyPressToMappings (const juce::KeyPress&, juce::Component* originator);
bool forwardKeyStateToMappings (bool isKeyDown, juce::Component* originator);
