#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    What a playback context's level measurer takes from its outputs: each wave output's
    rendered block. The context's measurer implements it.

    Not owned by the outputs; audio thread.
*/
class OutputLevelMeter
{
public:
    virtual ~OutputLevelMeter() = default;

    virtual void processBuffer (const juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept = 0;
};

} // namespace fervaline_engine
