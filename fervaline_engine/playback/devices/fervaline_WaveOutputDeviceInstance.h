#pragma once

#include "fervaline_OutputDeviceInstance.h"
#include "fervaline_WaveOutputDevice.h"
#include "../fervaline_PlayHead.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

class LevelMeasurer;

//==============================================================================
/**
    A wave output in a playback context: renders the context's graph for the device into a
    two-channel buffer, clamps it to +-3 and copies it to the device's channels (mixed down to
    one channel for a mono output), then hands it to the context's level measurer.

    Owned by its playback context. prepareToPlay runs on the message thread, fillNextAudioBlock
    on the audio thread under the instance's lock, without allocating once prepared.
*/
class WaveOutputDeviceInstance  : public OutputDeviceInstance
{
public:
    WaveOutputDeviceInstance (WaveOutputDevice&, EditPlaybackContext&);
    ~WaveOutputDeviceInstance() override;

    /** Sizes the render buffer for blocks of up to that many samples. */
    void prepareToPlay (int blockSizeSamples);

    /** Adds the graph's block into the device's channels of the outputs, which the device
        manager cleared; a device channel the outputs do not have is skipped. */
    void fillNextAudioBlock (PlayHead&, juce::Range<double> streamTime, float* const* outputs,
                             int numOutputChannels, int numSamples, LevelMeasurer*);

private:
    juce::AudioBuffer<float> renderBuffer;
    juce::Array<juce::MidiMessage> midiMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveOutputDeviceInstance)
};

} // namespace fervaline_engine
