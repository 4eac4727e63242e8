/*
 * Binds a device to a context and exchanges its node graph under the lock.
 */
#include "fervaline_OutputDeviceInstance.h"

namespace fervaline_engine
{

OutputDeviceInstance::OutputDeviceInstance (OutputDevice& d, EditPlaybackContext& c)
    : device (d), context (c)
{
}

OutputDeviceInstance::~OutputDeviceInstance() = default;

std::unique_ptr<AudioNode> OutputDeviceInstance::replaceAudioNode (std::unique_ptr<AudioNode> newNode)
{
    const juce::ScopedLock sl (lock);
    // After the swap newNode holds the old graph, so it is destroyed by the caller, after the lock
    // is released.
    std::swap (audioNode, newNode);
    return newNode;
}

} // namespace fervaline_engine
