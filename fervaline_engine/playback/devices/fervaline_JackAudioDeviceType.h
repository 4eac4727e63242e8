#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The "JACK" driver type the engine offers: the toolkit's own, whose devices it hands out as
    JackAudioDevices, so that a server that dies cannot take the process with it.

    The toolkit's scan and its devices' opening ask the server: they run as JackServerCalls, so
    a server that stopped answering holds the caller 3 s at most, and its devices are then
    listed as none. Each scan fills a toolkit type of its own, taken once it has ended: a scan
    left running on a stopped server owns the type it fills. A device keeps the type that made
    it (its reports of changed ports go there).

    Made by ProbingAudioDeviceManager when a server runs, owned by it. Message thread.
*/
class JackAudioDeviceType  : public juce::AudioIODeviceType,
                             private juce::AudioIODeviceType::Listener
{
public:
    using ToolkitTypeMaker = std::function<std::unique_ptr<juce::AudioIODeviceType>()>;

    /** Scans with types that the function makes (the toolkit's JACK type when none is given). */
    explicit JackAudioDeviceType (ToolkitTypeMaker makeToolkitType = {});
    ~JackAudioDeviceType() override;

    //==============================================================================
    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    //==============================================================================
    ToolkitTypeMaker makeToolkitType;

    // The last scan's, when it ended in time; null before the first scan and after one that
    // the server did not answer.
    std::shared_ptr<juce::AudioIODeviceType> toolkitType;

    // Types this one listens to: the devices they made may still report changes.
    std::vector<std::weak_ptr<juce::AudioIODeviceType>> heardTypes;

    void audioDeviceListChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDeviceType)
};

} // namespace fervaline_engine
