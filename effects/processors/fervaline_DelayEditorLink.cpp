/*
 * Hands each block's host position and samples from the audio thread to the editor. publish tries
 * two separate locks in turn, so a busy one costs only its own hand-over, and a missed position is
 * made good by the next block that gets through.
 */
#include "fervaline_DelayEditorLink.h"

#include <effects/framework/fervaline_HostPosition.h>

namespace fervaline
{

DelayEditorLink::DelayEditorLink()
    : lastPositionInfo (HostPosition::makeDefault())
{
}

juce::AudioPlayHead::CurrentPositionInfo DelayEditorLink::getLastPositionInfo() const
{
    const juce::ScopedLock sl (positionLock);
    return lastPositionInfo;
}

void DelayEditorLink::setOutputCallback (OutputCallback newCallback)
{
    {
        const juce::SpinLock::ScopedLockType sl (outputCallbackLock);
        std::swap (outputCallback, newCallback);
    }
    // The old callback goes here, outside the lock the audio thread tries.
}

void DelayEditorLink::publish (const juce::AudioPlayHead::CurrentPositionInfo& position, const juce::AudioBuffer<float>& processed)
{
    {
        const juce::ScopedTryLock sl (positionLock);

        if (sl.isLocked())
            lastPositionInfo = position;
    }

    const juce::SpinLock::ScopedTryLockType sl (outputCallbackLock);

    // The callback is tested too, since calling an empty std::function throws.
    if (sl.isLocked() && outputCallback)
        outputCallback (processed);
}

} // namespace fervaline
