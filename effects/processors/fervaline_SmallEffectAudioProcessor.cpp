/*
 * Wraps a subclass's processMeteredBlock() between two level measurements on the same buffer, and
 * keeps the sample rate and its inverse for subclasses to use.
 */
#include "fervaline_SmallEffectAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>

namespace fervaline
{

SmallEffectAudioProcessor::SmallEffectAudioProcessor (const ProcessorInfo& info)
    : FervalineAudioProcessor (info)
{
}

SmallEffectAudioProcessor::~SmallEffectAudioProcessor() = default;

void SmallEffectAudioProcessor::storeSampleRate (const EffectPrepareSpec& setup) noexcept
{
    // The fallback also keeps the division below away from zero.
    sampleRate = setup.sampleRate > 0.0 ? (float) setup.sampleRate : 44100.0f;
    inverseSampleRate = 1.0f / sampleRate;
}

void SmallEffectAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    LevelMeasurer* ins[] = { &inputLeft, &inputRight };
    LevelMeasurer* outs[] = { &outputLeft, &outputRight };

    // Measured before the subclass works, since it may overwrite this buffer.
    measureBlockLevels (buffer, n, 0, ins, juce::jmin (2, block.numInputChannels));
    processMeteredBlock (block);
    measureBlockLevels (buffer, n, 0, outs, juce::jmin (2, block.numOutputChannels));
}

} // namespace fervaline
