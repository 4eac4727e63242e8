/*
 * Sets up one dither state per channel from the bit depth and runs it over that channel's samples
 * in place.
 */
#include "fervaline_DitherBank.h"

namespace fervaline_engine
{

DitherBank::DitherBank (int numChannels, int bitDepth)
    : states ((size_t) juce::jmax (0, numChannels))
{
    const auto wordLength = std::pow (2.0, (double) (bitDepth - 1));
    // At 16 bits wordLength is 32768 and lsb about 0.0000305, which makes offset about 0.0000153.
    const auto lsb = 1.0 / wordLength;

    for (auto& s : states)
    {
        s = {};
        s.amplitude = (float) (lsb / 32767.0);
        s.offset = (float) (lsb * 0.5);
    }
}

void DitherBank::apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // A count beyond the buffer's end is cut to its size.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    for (int channel = juce::jmin (buffer.getNumChannels(), getNumChannels()); --channel >= 0;)
    {
        // Writing through the pointer keeps the buffer from being taken as clear.
        applyDither (states[(size_t) channel], buffer.getWritePointer (channel), numSamples);
    }
}

} // namespace fervaline_engine
