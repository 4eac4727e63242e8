#pragma once

#include "fervaline_Prefetch.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The value of a cached property for the audio thread: an atomic copy that follows the
    property (set, removed, undone, the tree redirected), so that a switch the user flips while
    playing is read without a race. Reads the tree itself, so it does not depend on the order in
    which the tree tells its listeners.

    Owned beside the cached value it follows; follow() after the cached value's referTo. Written on
    the message thread, read on any.
*/
template <typename Type>
class AudioThreadValue  : private juce::ValueTree::Listener
{
public:
    AudioThreadValue() = default;
    ~AudioThreadValue() override        { tree.removeListener (this); }

    void follow (juce::CachedValue<Type>& cached)
    {
        tree.removeListener (this);
        source = &cached;
        tree = cached.getValueTree();
        tree.addListener (this);
        update();
    }

    Type get() const noexcept           { return live.load (std::memory_order_relaxed); }

    /** Asks for the value's cache line ahead of a get() (see prefetchForReading). */
    void fetchAhead() const noexcept    { prefetchForReading (&live); }

private:
    const juce::CachedValue<Type>* source = nullptr;
    juce::ValueTree tree;
    std::atomic<Type> live {};          // written by the message thread, read by the audio thread

    void update()
    {
        if (source == nullptr)
            return;

        const auto& id = source->getPropertyID();
        live.store (tree.hasProperty (id) ? juce::VariantConverter<Type>::fromVar (tree[id]) : source->getDefault(),
                    std::memory_order_relaxed);
    }

    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
    {
        if (t == tree && source != nullptr && id == source->getPropertyID())
            update();
    }

    void valueTreeRedirected (juce::ValueTree&) override    { update(); }

    JUCE_DECLARE_NON_COPYABLE (AudioThreadValue)
};

} // namespace fervaline_engine
