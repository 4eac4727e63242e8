#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

/** One block as an effect processes it (built on the stack by the processor base for each
    host block). Audio thread. */
struct EffectBlock
{
    juce::AudioBuffer<float>& buffer;
    juce::MidiBuffer& midi;
    int numInputChannels;    // the channels of all input buses
    int numOutputChannels;   // the channels of all output buses
    int numChannels;         // the buffer's
    int numSamples;          // the buffer's
};

/** What an effect is prepared for; processing is stopped while it prepares. */
struct EffectPrepareSpec
{
    double sampleRate;
    int blockSize;
};

} // namespace fervaline
