#pragma once

#include "fervaline_OutputDevice.h"
#include "../audionodes/fervaline_AudioNode.h"

#include <memory>

namespace fervaline_engine
{

class EditPlaybackContext;

//==============================================================================
/**
    One enabled output device in one playback context: holds the root of the graph that the
    context built for the device, behind a lock that the renderer holds for a whole block, so
    that a graph is never swapped while it renders.

    Owned by its playback context; made and deleted on the message thread. The MIDI output work
    derives the MIDI instance (timecode, clock, delays) from it.
*/
class OutputDeviceInstance
{
public:
    OutputDeviceInstance (OutputDevice&, EditPlaybackContext&);
    virtual ~OutputDeviceInstance();

    OutputDevice& getDevice() const noexcept                { return device; }
    EditPlaybackContext& getContext() const noexcept        { return context; }

    /** Under the lock, puts the new graph in and hands the old one back: the caller deletes it
        outside every lock. */
    std::unique_ptr<AudioNode> replaceAudioNode (std::unique_ptr<AudioNode>);

    /** The graph now installed (message thread; the renderer reads it under the lock). */
    AudioNode* getAudioNode() const noexcept                { return audioNode.get(); }

    juce::CriticalSection& getLock() noexcept               { return lock; }

protected:
    OutputDevice& device;
    EditPlaybackContext& context;
    std::unique_ptr<AudioNode> audioNode;
    juce::CriticalSection lock;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDeviceInstance)
};

} // namespace fervaline_engine
