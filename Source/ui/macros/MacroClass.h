#pragma once

#include "MacroMethodMaps.h"
#include "MacrosManager.h"

//==============================================================================
/**
    The object scripts see as "Fervaline". Its methods are the named actions, held in thirteen
    maps, one per call signature (MacroMethodBuilders fills them once, here). A call picks the
    map by the number of script values after the method name: none → map 1, else 2; one → 3, 5,
    6, 7, 10; two → 4, 8, 11; three → 9; failing those map 10 with an array of all the values,
    then 12 with the first value, then 13 with an array of all of them. A name in no map, or
    only in maps of another count, gives a void value and runs nothing.

    Script-visible properties, set before each command's script runs: "invocationMethod"
    ("direct", "fromKeyPress", "fromMenu", "fromButton"), "isKeyDown" and
    "millisecsSinceKeyPressed". Scripts can also say Fervaline.call ("name", ...).

    Owned by the script engine it is registered on. Message thread only.
*/
class MacrosManager::MacroClass  : public juce::DynamicObject
{
public:
    /** The owner's test mode, when it has one, turns every call into nothing: a name whose
        action gives an object gives a placeholder (whose getProperty and setProperty do
        nothing), any other a void value. */
    explicit MacroClass (MacrosManager* owner = nullptr);

    /** The call routine: the first value is the method name; a first value that is not a text
        gives a void value. */
    juce::var call (const juce::var* values, int numValues);

    /** Sets the three invocation properties. */
    void setCallInfo (const juce::ApplicationCommandTarget::InvocationInfo&);

    /** True when any of the maps holds the name, else the object's own methods decide. */
    bool hasMethod (const juce::Identifier& methodName) const override;
    juce::var invokeMethod (juce::Identifier methodName, const juce::var::NativeFunctionArgs&) override;

    /** How many maps hold the name (for the registry's tests: only "mergeSelectedClips" is in two). */
    int countMapsHolding (const std::string& name) const;

    /** Every entry of every map, as (map number 1..13, name), in map order. */
    std::vector<std::pair<int, std::string>> getAllEntries() const;

private:
    MacrosManager* owner;
    juce::DynamicObject::Ptr placeholder;

    template <typename Function>
    void forEachMap (Function&& f) const
    {
        f (1, voidMethods);           f (2, varMethods);            f (3, stringToVarMethods);
        f (4, doubleDoubleMethods);   f (5, boolMethods);           f (6, intMethods);
        f (7, stringMethods);         f (8, stringBoolMethods);     f (9, stringBoolIntMethods);
        f (10, varArgMethods);        f (11, varVarMethods);        f (12, varToVarMethods);
        f (13, varArrayToVarMethods);
    }

    MacroMethodMaps::VoidMethods voidMethods;
    MacroMethodMaps::VarMethods varMethods;
    MacroMethodMaps::StringToVarMethods stringToVarMethods;
    MacroMethodMaps::DoubleDoubleMethods doubleDoubleMethods;
    MacroMethodMaps::BoolMethods boolMethods;
    MacroMethodMaps::IntMethods intMethods;
    MacroMethodMaps::StringMethods stringMethods;
    MacroMethodMaps::StringBoolMethods stringBoolMethods;
    MacroMethodMaps::StringBoolIntMethods stringBoolIntMethods;
    MacroMethodMaps::VarArgMethods varArgMethods;
    MacroMethodMaps::VarVarMethods varVarMethods;
    MacroMethodMaps::VarToVarMethods varToVarMethods;
    MacroMethodMaps::VarToVarMethods varArrayToVarMethods;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroClass)
};
