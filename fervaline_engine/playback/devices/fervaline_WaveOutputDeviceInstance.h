#pragma once

#include "fervaline_OutputDeviceInstance.h"
#include "fervaline_WaveOutputDevice.h"
#include "fervaline_OutputDither.h"
#include "fervaline_OutputLevelMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

class PlayHead;

//==============================================================================
/**
    A playback context's wave output: each block it renders its graph into a two-channel
    buffer, dithers it (when the device asks for it), clamps it to +-3, copies it to the
    device's channels (swapped when reversed, mixed down for a mono output) and shows it on the
    context's meter.

    Owned by the playback context's device list; prepareToPlay on the message thread,
    fillNextAudioBlock on the audio thread under the instance's lock.
*/
class WaveOutputDeviceInstance  : public OutputDeviceInstance
{
public:
    /** The dithers are the dither states of the even and odd channels (none: no dither). */
    WaveOutputDeviceInstance (WaveOutputDevice&, DevicePlaybackContext*, Edit*,
                              OutputLevelMeter* meter = nullptr,
                              std::unique_ptr<OutputDither> evenChannelDither = {},
                              std::unique_ptr<OutputDither> oddChannelDither = {});
    ~WaveOutputDeviceInstance() override;

    WaveOutputDevice& getWaveOutput() const noexcept    { return static_cast<WaveOutputDevice&> (device); }

    /** Sizes the buffer; the dither's levels follow the bit depth (16..32; 0: no device, 16). */
    void prepareToPlay (int blockSize, int bitDepth);

    /** The dither amplitude and offset of a bit depth: 2^(1-b) / 32767 and 2^(1-b) / 2. */
    static std::pair<float, float> getDitherLevels (int bitDepth) noexcept;

    /** Audio thread: renders the block and adds nothing else to the outputs than its channels
        (which the callback has cleared). */
    void fillNextAudioBlock (PlayHead&, juce::Range<double> streamTime,
                             float* const* outputs, int numOutputChannels, int numSamples);

private:
    OutputLevelMeter* const meter;
    std::unique_ptr<OutputDither> dithers[2];
    juce::Array<juce::MidiMessage> midiMessages;
    juce::AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveOutputDeviceInstance)
};

} // namespace fervaline_engine
