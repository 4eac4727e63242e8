#pragma once

#include "fervaline_LevelMeasurer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace fervaline
{

/** The level an effect hands its measurer for one channel of a block: 20 · log10 of the peak
    magnitude, at least -100, and -100 for silence or a buffer marked clear. A channel the
    buffer does not have is silence. Audio thread. */
inline float getBlockLevelDecibels (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    if (buffer.hasBeenCleared() || ! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || numSamples <= 0)
        return -100.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), numSamples);
    const float peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));

    return peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

/** Hands the measurers the levels of channels first, first + 1 ... of the block, one each. */
inline void measureBlockLevels (const juce::AudioBuffer<float>& buffer, int numSamples, int firstChannel,
                                LevelMeasurer* const* measurers, int numMeasurers) noexcept
{
    for (int m = 0; m < numMeasurers; ++m)
        measurers[m]->setLevel (getBlockLevelDecibels (buffer, firstChannel + m, numSamples));
}

} // namespace fervaline
