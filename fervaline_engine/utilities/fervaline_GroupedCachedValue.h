#pragma once

#include "fervaline_CachedValueGroup.h"

#include <type_traits>

namespace fervaline_engine
{

//==============================================================================
/**
    A typed copy of one property of a CachedValueGroup's node, read once when bound and again
    whenever the property changes: juce::CachedValue's interface without a listener of its own
    (see CachedValueGroup for why).

    Like juce::CachedValue it is updated by the node's change message, so an object that listens
    to the same node and reads it in its own callback calls forceUpdateOfCachedValue() first.
    Message thread; get() is a plain read.
*/
template <typename Type>
class GroupedCachedValue  : public CachedValueGroup::Member
{
public:
    GroupedCachedValue() = default;

    void referTo (CachedValueGroup& g, const juce::Identifier& id, juce::UndoManager* um)
    {
        referTo (g, id, um, Type());
    }

    void referTo (CachedValueGroup& g, const juce::Identifier& id, juce::UndoManager* um, const Type& defaultToUse)
    {
        join (g, id, um);
        defaultValue = defaultToUse;
        cachedValue = getTypedValue();
    }

    operator Type() const noexcept                  { return cachedValue; }
    Type get() const noexcept                       { return cachedValue; }
    Type& operator*() noexcept                      { return cachedValue; }
    Type* operator->() noexcept                     { return &cachedValue; }

    template <typename OtherType>
    bool operator== (const OtherType& other) const  { return cachedValue == other; }

    template <typename OtherType>
    bool operator!= (const OtherType& other) const  { return cachedValue != other; }

    juce::Value getPropertyAsValue()                { return getValueTree().getPropertyAsValue (property, undoManager); }
    bool isUsingDefault() const                     { return ! getValueTree().hasProperty (property); }
    Type getDefault() const                         { return defaultValue; }
    void setDefault (const Type& value)             { defaultValue = value; }

    GroupedCachedValue& operator= (const Type& newValue)
    {
        setValue (newValue, undoManager);
        return *this;
    }

    void setValue (const Type& newValue, juce::UndoManager* undoManagerToUse)
    {
        if (cachedValue != newValue || isUsingDefault())
        {
            cachedValue = newValue;

            // Unbound, or its group gone: there is no node to write to.
            if (auto& tree = getValueTree(); tree.isValid())
                tree.setProperty (property, juce::VariantConverter<Type>::toVar (newValue), undoManagerToUse);
        }
    }

    void resetToDefault()                           { resetToDefault (undoManager); }

    void resetToDefault (juce::UndoManager* undoManagerToUse)
    {
        getValueTree().removeProperty (property, undoManagerToUse);
        forceUpdateOfCachedValue();
    }

    void forceUpdateOfCachedValue() override        { cachedValue = getTypedValue(); }

private:
    Type defaultValue {}, cachedValue {};

    Type getTypedValue() const
    {
        if (auto* value = getValueTree().getPropertyPointer (property))
        {
            if constexpr (std::is_same_v<Type, double> || std::is_same_v<Type, float>)
                return (Type) readNumber (*value);
            else if constexpr (std::is_same_v<Type, bool>)
                return readFlag (*value);
            else
                return juce::VariantConverter<Type>::fromVar (*value);
        }

        return defaultValue;
    }
};

} // namespace fervaline_engine
