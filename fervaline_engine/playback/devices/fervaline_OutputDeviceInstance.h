#pragma once

#include "fervaline_OutputDevice.h"
#include "../audionodes/fervaline_AudioNode.h"

#include <memory>

namespace fervaline_engine
{

class DevicePlaybackContext;
class Edit;

//==============================================================================
/**
    One playback context's use of an output device: it holds the audio node graph the context
    built for that output and renders it on the audio thread under its lock.

    Owned by the playback context's device list; replaceAudioNode on the message thread, the
    rendering on the audio thread.
*/
class OutputDeviceInstance
{
public:
    OutputDeviceInstance (OutputDevice&, DevicePlaybackContext*, Edit*);
    virtual ~OutputDeviceInstance();

    OutputDevice& getOutputDevice() const noexcept      { return device; }
    DevicePlaybackContext* getContext() const noexcept  { return context; }
    Edit* getEdit() const noexcept                      { return edit; }

    /** Installs the node under the lock and hands back the old one, which the caller deletes
        outside the audio thread's reach. */
    std::unique_ptr<AudioNode> replaceAudioNode (std::unique_ptr<AudioNode>);

    /** The graph now installed (message thread; the renderer reads it under the lock). */
    AudioNode* getAudioNode() const noexcept            { return audioNode.get(); }

    /** Held by the renderer for a whole block, so that a graph is never swapped while it renders. */
    juce::CriticalSection& getLock() noexcept           { return lock; }

protected:
    OutputDevice& device;
    DevicePlaybackContext* const context;
    Edit* const edit;
    std::unique_ptr<AudioNode> audioNode;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDeviceInstance)
};

} // namespace fervaline_engine
