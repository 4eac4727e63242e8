#pragma once

#include "fervaline_LevelMeasurer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace fervaline
{

/** The block levels every effect hands its meters. Audio thread, no allocation. A NaN or an
    infinity never reaches a meter. */

/** 20 · log10 of a peak magnitude, held to -100 ... 200 dB; -100 for silence (or a NaN). */
inline float getPeakLevelDecibels (float peak) noexcept
{
    return peak > 0.0f ? juce::jlimit (-100.0f, 200.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

/** The level of one channel of a block: its peak magnitude in decibels, and -100 for silence or
    a buffer marked clear. A channel the buffer does not have is silence; a NaN sample counts as
    nothing. */
inline float getBlockLevelDecibels (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    if (buffer.hasBeenCleared() || ! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || numSamples <= 0)
        return -100.0f;

    const auto* samples = buffer.getReadPointer (channel);
    float peak = 0.0f;

    for (int i = 0; i < juce::jmin (numSamples, buffer.getNumSamples()); ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));   // a NaN loses every comparison

    return getPeakLevelDecibels (peak);
}

/** The loudest channel's level (a sidechain's one meter). */
inline float getLoudestChannelLevelDecibels (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    float level = -100.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        level = juce::jmax (level, getBlockLevelDecibels (buffer, c, numSamples));

    return level;
}

/** Hands the measurers the levels of channels first, first + 1 ... of the block, one each. */
inline void measureBlockLevels (const juce::AudioBuffer<float>& buffer, int numSamples, int firstChannel,
                                LevelMeasurer* const* measurers, int numMeasurers) noexcept
{
    for (int m = 0; m < numMeasurers; ++m)
        measurers[m]->setLevel (getBlockLevelDecibels (buffer, firstChannel + m, numSamples));
}

/** The same for a processor's array of measurers: channel c to measurer c. */
inline void measureBlockLevels (const juce::AudioBuffer<float>& buffer, LevelMeasurer* measurers, int numMeasurers) noexcept
{
    for (int m = 0; m < numMeasurers; ++m)
        measurers[m].setLevel (getBlockLevelDecibels (buffer, m, buffer.getNumSamples()));
}

} // namespace fervaline
