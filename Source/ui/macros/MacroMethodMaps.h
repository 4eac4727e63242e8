#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string>

//==============================================================================
/**
    The maps behind the methods scripts call on the "Fervaline" object: one map per call
    signature, from the method name (its UTF-8 bytes, so look-ups are exact and case-sensitive)
    to the adapter that runs the action. The call routine (MacrosManager::MacroClass) picks a
    map by the number of script values and converts the values to the map's parameter types.
*/
namespace MacroMethodMaps
{
    template <typename Signature>
    using Map = std::map<std::string, std::function<Signature>>;

    using VoidMethods               = Map<void()>;                                      // 1
    using VarMethods                = Map<juce::var()>;                                 // 2
    using StringToVarMethods        = Map<juce::var (const juce::String&)>;             // 3
    using DoubleDoubleMethods       = Map<void (double, double)>;                       // 4
    using BoolMethods               = Map<void (bool)>;                                 // 5
    using IntMethods                = Map<void (int)>;                                  // 6
    using StringMethods             = Map<void (const juce::String&)>;                  // 7
    using StringBoolMethods         = Map<void (const juce::String&, bool)>;            // 8
    using StringBoolIntMethods      = Map<void (const juce::String&, bool, int)>;       // 9
    using VarArgMethods             = Map<void (juce::var)>;                            // 10
    using VarVarMethods             = Map<void (juce::var, juce::var)>;                 // 11
    using VarToVarMethods           = Map<juce::var (juce::var)>;                       // 12 and 13
}
