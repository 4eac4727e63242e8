#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The "JACK" driver type the engine offers: the toolkit's own, whose devices it hands out as
    JackAudioDevices, so that a server that dies cannot take the process with it.

    Made by ProbingAudioDeviceManager when a server runs, owned by it. Message thread.
*/
class JackAudioDeviceType  : public juce::AudioIODeviceType,
                             private juce::AudioIODeviceType::Listener
{
public:
    /** Wraps the given type (the toolkit's JACK type when none is given). */
    explicit JackAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> toolkitType = {});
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
    std::unique_ptr<juce::AudioIODeviceType> toolkitType;

    void audioDeviceListChanged() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDeviceType)
};

} // namespace fervaline_engine
