#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The toolkit's JACK device, held so that the death of its server cannot crash the process.

    When a JACK server dies, libjack reports it on its own threads (often on two at once, its
    process thread and its server thread), and the toolkit's device closes itself from there and
    tells its callback that it stopped. The engine learns of that on the message thread and lets
    the device go; deleted then, the toolkit's device may still be running on libjack's threads
    (a second report calls into it later still), and the process dies of a pure virtual call.
    So the toolkit's device and the callback this class gives it live in a part of their own: a
    device stopped by its server is kept until the process ends instead of being deleted (a few
    hundred bytes per death of a server; the toolkit leaves the dead server's client open anyway,
    since closing it crashes libjack). A device closed on purpose is deleted with its toolkit part,
    whose close of its client asks the server: that runs as a JackServerCall, so a server that
    stopped answering holds the caller 3 s at most. So does close() (a change of the set-up),
    whose deactivation of the client asks the server too; a device whose server did not answer
    it is cut off, as one that its server stopped: it does not open again.

    It reports itself as not open from the moment its server stopped it, so nothing takes the
    dead device for a live one while the toolkit's device is still closing.

    Made by JackAudioDeviceType, owned by the toolkit's device manager. Message thread, but the
    audio callback and the report of a stop come on libjack's threads.
*/
class JackAudioDevice  : public juce::AudioIODevice
{
public:
    /** The type that made the toolkit's device is kept as long as that device: the device
        reports changes of its ports there. */
    explicit JackAudioDevice (std::unique_ptr<juce::AudioIODevice> toolkitDevice,
                              std::shared_ptr<juce::AudioIODeviceType> madeBy = {});
    ~JackAudioDevice() override;

    /** The toolkit's device inside (its type looks devices up by their own class). */
    juce::AudioIODevice& getToolkitDevice() const noexcept;

    /** True once the server stopped the device (any thread). */
    bool wasStoppedByItsServer() const noexcept;

    /** True once the server stopped the device or did not answer its close: the toolkit's
        device is not asked anything more (any thread). */
    bool isCutOffFromItsServer() const noexcept;

    //==============================================================================
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

private:
    //==============================================================================
    struct Core;
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDevice)
};

} // namespace fervaline_engine
