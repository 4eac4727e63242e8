/*
 * Routes a script's call on the "Fervaline" object to a C++ action. Both invokeMethod() and the
 * script-side "call" method end in call(), which takes the method name as its first value and
 * looks it up in the maps the constructor filled. The number of values after the name decides
 * which maps are tried and in what order, and the values are converted to the parameter types of
 * the map that matched. While the owner is in test mode, call() answers before any look-up, so no
 * action runs.
 */
#include "MacroClass.h"
#include "MacroMethodBuilders.h"

namespace
{
    const juce::Identifier invocationMethodProperty ("invocationMethod");
    const juce::Identifier isKeyDownProperty ("isKeyDown");
    const juce::Identifier millisecsSinceKeyPressedProperty ("millisecsSinceKeyPressed");

    // Gives a pointer to the stored function, or null when the map lacks the name, so that call()
    // can test it and use it in one if. A look-up with operator[] would add an empty entry for
    // each unknown name instead.
    template <typename MapType>
    auto* find (MapType& map, const std::string& name)
    {
        auto i = map.find (name);
        return i != map.end() ? &i->second : nullptr;
    }

    const char* const objectReturningNames[] = { "insertTrack", "insertPlugin", "getTrackFromSelectedObject",
                                                 "getEditElements", "getSelectedEditElements", "getPresetFromLibrary" };

    // No values give a void var, not an empty array, so an action reached through map 10 or 13
    // without arguments has to accept a void.
    juce::var makeArray (const juce::var* values, int numValues)
    {
        if (numValues <= 0)
            return {};

        juce::Array<juce::var> array;

        for (int i = 0; i < numValues; ++i)
            array.add (values[i]);

        return array;
    }

    const char* getInvocationMethodName (juce::ApplicationCommandTarget::InvocationInfo::InvocationMethod method)
    {
        using Info = juce::ApplicationCommandTarget::InvocationInfo;

        switch (method)
        {
            case Info::fromKeyPress:    return "fromKeyPress";
            case Info::fromMenu:        return "fromMenu";
            case Info::fromButton:      return "fromButton";
            case Info::direct:
            default:                    return "direct";
        }
    }
}

MacrosManager::MacroClass::MacroClass (MacrosManager* ownerToUse)
    : owner (ownerToUse),
      placeholder (new juce::DynamicObject()),
      voidMethods (MacroMethodBuilders::createVoidMethods()),
      varMethods (MacroMethodBuilders::createVarMethods()),
      stringToVarMethods (MacroMethodBuilders::createStringToVarMethods()),
      doubleDoubleMethods (MacroMethodBuilders::createDoubleDoubleMethods()),
      boolMethods (MacroMethodBuilders::createBoolMethods()),
      intMethods (MacroMethodBuilders::createIntMethods()),
      stringMethods (MacroMethodBuilders::createStringMethods()),
      stringBoolMethods (MacroMethodBuilders::createStringBoolMethods()),
      stringBoolIntMethods (MacroMethodBuilders::createStringBoolIntMethods()),
      varArgMethods (MacroMethodBuilders::createVarArgMethods()),
      varVarMethods (MacroMethodBuilders::createVarVarMethods()),
      varToVarMethods (MacroMethodBuilders::createVarToVarMethods()),
      varArrayToVarMethods (MacroMethodBuilders::createVarArrayToVarMethods())
{
    // A script under test may go on to use the object a call gave it; with these two methods on
    // the placeholder, such a line runs on without touching an Edit.
    auto nothing = [] (const juce::var::NativeFunctionArgs&) { return juce::var(); };
    placeholder->setMethod ("getProperty", nothing);
    placeholder->setMethod ("setProperty", nothing);

    setProperty (invocationMethodProperty, "direct");
    setProperty (isKeyDownProperty, true);
    setProperty (millisecsSinceKeyPressedProperty, 0);

    // The lambda finds its object through thisObject instead of capturing it: a captured counted
    // pointer would make the object own itself, so that it was never freed.
    setMethod ("call", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* self = dynamic_cast<MacroClass*> (args.thisObject.getObject()))
            return self->call (args.arguments, args.numArguments);

        return {};
    });
}

void MacrosManager::MacroClass::setCallInfo (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    setProperty (invocationMethodProperty, getInvocationMethodName (info.invocationMethod));
    setProperty (isKeyDownProperty, info.isKeyDown);
    setProperty (millisecsSinceKeyPressedProperty, info.millisecsSinceKeyPressed);
}

juce::var MacrosManager::MacroClass::call (const juce::var* values, int numValues)
{
    if (numValues <= 0 || ! values[0].isString())
        return {};

    auto name = values[0].toString().toStdString();
    auto* args = values + 1;
    auto n = numValues - 1;

    if (owner != nullptr && owner->isInTestMode())
    {
        for (auto* objectName : objectReturningNames)
            if (name == objectName)
                return juce::var (placeholder.get());

        return {};
    }

    // The count tells apart a name that sits in two maps: mergeSelectedClips() is found in map 1
    // and mergeSelectedClips (true) in map 5.
    if (n == 0)
    {
        if (auto* f = find (voidMethods, name))             { (*f)(); return {}; }
        if (auto* f = find (varMethods, name))              return (*f)();
    }

    if (n == 1)
    {
        if (auto* f = find (stringToVarMethods, name))      return (*f) (args[0].toString());
        if (auto* f = find (boolMethods, name))             { (*f) ((bool) args[0]); return {}; }
        if (auto* f = find (intMethods, name))              { (*f) ((int) args[0]); return {}; }
        if (auto* f = find (stringMethods, name))           { (*f) (args[0].toString()); return {}; }
        // A single value is handed over as it is, not as an array of one. This has to come before
        // the general map 10 look-up further down, which would wrap it.
        if (auto* f = find (varArgMethods, name))           { (*f) (args[0]); return {}; }
    }

    if (n == 2)
    {
        if (auto* f = find (doubleDoubleMethods, name))     { (*f) ((double) args[0], (double) args[1]); return {}; }
        if (auto* f = find (stringBoolMethods, name))       { (*f) (args[0].toString(), (bool) args[1]); return {}; }
        if (auto* f = find (varVarMethods, name))           { (*f) (args[0], args[1]); return {}; }
    }

    if (n == 3)
        if (auto* f = find (stringBoolIntMethods, name))    { (*f) (args[0].toString(), (bool) args[1], (int) args[2]); return {}; }

    // Reached with no value, or with two or more: f (a, b) arrives as the array [a, b], and f() as
    // a void var.
    if (auto* f = find (varArgMethods, name))               { (*f) (makeArray (args, n)); return {}; }
    // Values after the first are dropped here, so an action that needs them all belongs in map 13.
    if (auto* f = find (varToVarMethods, name))             return (*f) (n > 0 ? args[0] : juce::var());
    if (auto* f = find (varArrayToVarMethods, name))        return (*f) (makeArray (args, n));

    return {};
}

int MacrosManager::MacroClass::countMapsHolding (const std::string& name) const
{
    int count = 0;
    // The maps have different types, so the visitor is a generic lambda, compiled once for each of
    // them.
    forEachMap ([&] (int, const auto& map) { count += map.count (name) > 0 ? 1 : 0; });
    return count;
}

std::vector<std::pair<int, std::string>> MacrosManager::MacroClass::getAllEntries() const
{
    std::vector<std::pair<int, std::string>> entries;

    forEachMap ([&entries] (int mapNumber, const auto& map)
    {
        for (auto& entry : map)
            entries.emplace_back (mapNumber, entry.first);
    });

    return entries;
}

bool MacrosManager::MacroClass::hasMethod (const juce::Identifier& methodName) const
{
    return countMapsHolding (methodName.toString().toStdString()) > 0
            || juce::DynamicObject::hasMethod (methodName);
}

juce::var MacrosManager::MacroClass::invokeMethod (juce::Identifier methodName, const juce::var::NativeFunctionArgs& args)
{
    // The name goes in front of the arguments because call() expects that layout; the array keeps
    // the copies alive until the action has returned.
    juce::Array<juce::var> values;
    values.add (methodName.toString());

    for (int i = 0; i < args.numArguments; ++i)
        values.add (args.arguments[i]);

    return call (values.begin(), values.size());
}
