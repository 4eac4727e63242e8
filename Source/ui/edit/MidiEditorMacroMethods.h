#pragma once

#include "../macros/MacroMethodMaps.h"

//==============================================================================
/**
    The MIDI editor's script methods: six switches without arguments and "midiTool" (tool
    name, key down, milliseconds since the key went down). Until the MIDI editor panels exist
    there is no editor to act on, so the switches do nothing and a known tool name selects
    nothing; an unknown tool name says "Unknown MIDI tool".
*/
MacroMethodMaps::VoidMethods getMidiEditorMacroMethods();
MacroMethodMaps::StringBoolIntMethods getMidiToolMacroMethods();

/** True for the tool names "midiTool" knows: "selection", "pencil", "eraser", "line". */
bool isKnownMidiToolName (const juce::String&);
