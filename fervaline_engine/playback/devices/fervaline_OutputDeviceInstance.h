#pragma once

#include "fervaline_OutputDevice.h"
#include "../audionodes/fervaline_AudioNode.h"
#include "../audionodes/fervaline_NodeRenderContext.h"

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
    /** The context of one live block that an output renders its graph into: continuous, not a
        render, the buffer and MIDI array from their start. */
    static NodeRenderContext makeLiveBlockContext (PlayHead& playHead, juce::Range<double> streamTime,
                                                   juce::AudioBuffer<float>& buffer, int numSamples,
                                                   juce::Array<juce::MidiMessage>& midi) noexcept
    {
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.streamTime = streamTime;
        rc.destBuffer = &buffer;
        rc.bufferStartSample = 0;
        rc.bufferNumSamples = numSamples;
        rc.midiBuffer = &midi;
        rc.midiBufferOffset = 0.0;
        rc.continuity = NodeRenderContext::blockContinuous;
        rc.isRendering = false;
        return rc;
    }

    OutputDevice& device;
    DevicePlaybackContext* const context;
    Edit* const edit;
    std::unique_ptr<AudioNode> audioNode;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDeviceInstance)
};

} // namespace fervaline_engine
