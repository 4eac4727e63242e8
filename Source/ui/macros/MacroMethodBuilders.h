#pragma once

#include "MacroMethodMaps.h"

//==============================================================================
/**
    The thirteen builders of the "Fervaline" object's method maps, one per call signature, each
    returning a new map filled in registration order. The first takes in the MIDI editor's six
    switches after "jumpToMarkOut" (keeping any entry already there); the ninth is the MIDI
    editor's "midiTool" map. Every adapter only carries the converted arguments into the action
    body and its result back; "isSoloIsolate" and "isMute" answer a bool inside the var.
*/
namespace MacroMethodBuilders
{
    MacroMethodMaps::VoidMethods                createVoidMethods();                // 1
    MacroMethodMaps::VarMethods                 createVarMethods();                 // 2
    MacroMethodMaps::StringToVarMethods         createStringToVarMethods();         // 3
    MacroMethodMaps::DoubleDoubleMethods        createDoubleDoubleMethods();        // 4
    MacroMethodMaps::BoolMethods                createBoolMethods();                // 5
    MacroMethodMaps::IntMethods                 createIntMethods();                 // 6
    MacroMethodMaps::StringMethods              createStringMethods();              // 7
    MacroMethodMaps::StringBoolMethods          createStringBoolMethods();          // 8
    MacroMethodMaps::StringBoolIntMethods       createStringBoolIntMethods();       // 9
    MacroMethodMaps::VarArgMethods              createVarArgMethods();              // 10
    MacroMethodMaps::VarVarMethods              createVarVarMethods();              // 11
    MacroMethodMaps::VarToVarMethods            createVarToVarMethods();            // 12
    MacroMethodMaps::VarToVarMethods            createVarArrayToVarMethods();       // 13
}
