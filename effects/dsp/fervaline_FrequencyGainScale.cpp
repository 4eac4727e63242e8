/*
 * Maps response-graph values to pixels and back, with y growing downward so that maxGain lands on
 * 0 and minGain on `height`. The decibel limits are derived from the gain limits, so a new range
 * goes in through setGainRange, or is followed by updateDecibelRange, before a decibel axis is
 * read.
 */
#include "fervaline_FrequencyGainScale.h"

namespace fervaline
{

float FrequencyGainScale::toDecibels (float gain)
{
    // Negated so that a NaN gain also takes the floor.
    if (! (gain > 0.0f))
        return -100.0f;

    return juce::jmax (-100.0f, 20.0f * std::log10 (gain));
}

float FrequencyGainScale::frequencyToX (float frequency) const
{
    if (logFrequencyAxis)
        return width * (std::log10 (frequency) - std::log10 (minFrequency))
                     / (std::log10 (maxFrequency) - std::log10 (minFrequency));

    return width * (frequency - minFrequency) / (maxFrequency - minFrequency);
}

float FrequencyGainScale::xToFrequency (float x) const
{
    if (width == 0.0f)
        return 0.0f;

    auto p = x / width;

    // Equal pixel steps multiply the frequency equally: with 20 to 20000, the middle (p = 0.5)
    // gives 20 * sqrt (1000), about 632.
    if (logFrequencyAxis)
        return minFrequency * std::pow (maxFrequency / minFrequency, p);

    return minFrequency + (maxFrequency - minFrequency) * p;
}

float FrequencyGainScale::gainToY (float gain) const
{
    auto p = decibelAxis ? (toDecibels (gain) - minDecibels) / (maxDecibels - minDecibels)
                         : (gain - minGain) / (maxGain - minGain);
    return height - height * p;
}

float FrequencyGainScale::yToDecibels (float y) const
{
    if (height == 0.0f)
        return 0.0f;

    auto p = (height - y) / height;

    if (decibelAxis)
        return minDecibels + p * (maxDecibels - minDecibels);

    return toDecibels (minGain + p * (maxGain - minGain));
}

void FrequencyGainScale::updateDecibelRange()
{
    minDecibels = toDecibels (minGain);
    maxDecibels = juce::jmax (toDecibels (maxGain), minDecibels);
}

void FrequencyGainScale::setGainRange (juce::Range<float> gains)
{
    if (gains.getStart() == minGain && gains.getEnd() == maxGain)
        return;

    minGain = gains.getStart();
    maxGain = gains.getEnd();
    updateDecibelRange();
}

} // namespace fervaline
