#pragma once

#include "fervaline_Selectable.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A Selectable that is reference-counted (plug-ins, step-clip pattern instances, comp groups).

    Releasing the last reference calls lastReferenceReleased(), then notifyListenersOfDeletion(),
    then deletes the object. Hold it in a juce::ReferenceCountedObjectPtr; message thread.
*/
class ReferenceCountedSelectable  : public Selectable
{
public:
    ReferenceCountedSelectable() = default;
    ~ReferenceCountedSelectable() override = default;

    /** Called before the deletion notice when the last reference goes. */
    virtual void lastReferenceReleased() {}

    //==============================================================================
    void incReferenceCount() noexcept   { ++refCount; }

    /** Drops a reference; the last one sends the deletion notice and deletes the object. */
    void decReferenceCount()
    {
        if (decReferenceCountWithoutDeleting())
            delete this;
    }

    /** Drops a reference; after the last one the notices have been sent and the caller deletes
        the object (this is what juce::ReferenceCountedObjectPtr calls). */
    bool decReferenceCountWithoutDeleting()
    {
        jassert (refCount.load() > 0);

        if (--refCount != 0)
            return false;

        lastReferenceReleased();
        notifyListenersOfDeletion();
        return true;
    }

    int getReferenceCount() const noexcept   { return refCount.load(); }

    using Ptr = juce::ReferenceCountedObjectPtr<ReferenceCountedSelectable>;

private:
    std::atomic<int> refCount { 0 };    // changed by whichever thread takes or drops a reference

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceCountedSelectable)
};

} // namespace fervaline_engine
