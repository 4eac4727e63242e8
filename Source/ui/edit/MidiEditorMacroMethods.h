#pragma once

#include "../macros/MacroMethodMaps.h"

//==============================================================================
/**
    The MIDI editor's script methods: six switches without arguments and "midiTool" (tool
    name, key down, milliseconds since the key went down), which sets the MidiToolStatus's tool
    on the key's press and, when the key was held longer than 500 ms, the previous tool back on
    its release. The panel, preview and step-entry switches flip the status; an unknown tool name
    says "Unknown MIDI tool".
*/
MacroMethodMaps::VoidMethods getMidiEditorMacroMethods();
MacroMethodMaps::StringBoolIntMethods getMidiToolMacroMethods();

/** True for the tool names "midiTool" knows: "selection", "pencil", "eraser", "line". */
bool isKnownMidiToolName (const juce::String&);
