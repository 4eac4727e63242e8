#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Calls a function when a property of one tree changes (its children's changes are left out),
    for objects whose own tree listener is taken or private, as a plug-in's is.

    Owned by the object it calls back, which it must not outlive. Message thread.
*/
class PropertyWatcher  : private juce::ValueTree::Listener
{
public:
    PropertyWatcher (const juce::ValueTree& tree, std::function<void (const juce::Identifier&)> onChange)
        : state (tree), callback (std::move (onChange))
    {
        state.addListener (this);
    }

    ~PropertyWatcher() override         { state.removeListener (this); }

private:
    juce::ValueTree state;
    std::function<void (const juce::Identifier&)> callback;

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        if (v == state && callback != nullptr)
            callback (id);
    }

    JUCE_DECLARE_NON_COPYABLE (PropertyWatcher)
};

} // namespace fervaline_engine
