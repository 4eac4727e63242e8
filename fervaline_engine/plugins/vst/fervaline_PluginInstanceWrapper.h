#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/**
    The only way a hosted (external) plug-in reaches its instance. The instance lives either
    in this process, owned by the wrapper, or in a hosting child process reached through the
    plug-in process manager by the wrapper's plug-in id; every operation takes the local
    instance when there is one.

    Only the operations the renderer needs are here so far (the channel counts, the offline
    switch); the hosting work adds the rest of the forwarding table. Until child-process
    hosting exists a wrapper without a local instance answers as one whose creation failed:
    not loaded, no channels, setters ignored.

    Owned by its plug-in; no lock of its own: the caller decides the thread, as it does for the
    instance.
*/
class PluginInstanceWrapper
{
public:
    /** Wraps an instance made in this process; null stands for a failed creation. */
    PluginInstanceWrapper (AudioFilter& owner, std::unique_ptr<juce::AudioPluginInstance> localInstance);
    ~PluginInstanceWrapper();

    AudioFilter& getOwner() const noexcept                      { return owner; }

    /** The instance in this process, or null. */
    juce::AudioPluginInstance* getLocalInstance() const noexcept { return instance.get(); }

    bool isLoaded() const noexcept                              { return instance != nullptr; }

    /** The channels of all input (or output) buses together; 0 without an instance. */
    int getTotalNumInputChannels() const;
    int getTotalNumOutputChannels() const;

    /** Offline processing lets the instance take as long as it needs per block (renders);
        realtime is what live playback needs. */
    void setNonRealtime (bool isNonRealtime);

private:
    AudioFilter& owner;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstanceWrapper)
};

} // namespace fervaline_engine
