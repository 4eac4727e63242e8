/*
 * Sums blocks from several sources at the start of one buffer and measures them when a new stream
 * start arrives. setSize must come first: until then the sum has no samples and addBuffer adds
 * nothing.
 */
#include "fervaline_SharedLevelMeasurer.h"

namespace fervaline_engine
{

SharedLevelMeasurer::SharedLevelMeasurer() = default;
SharedLevelMeasurer::~SharedLevelMeasurer() = default;

void SharedLevelMeasurer::setSize (int blockSizeSamples)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // A smaller block size leaves the buffer as it is; growing it drops what was summed so far.
    if (sum.getNumChannels() != 2 || sum.getNumSamples() < blockSizeSamples)
    {
        sum.setSize (2, juce::jmax (sum.getNumSamples(), blockSizeSamples));
        sum.clear();
    }
}

void SharedLevelMeasurer::addBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    // Clipped to both buffers: start 400 with 256 samples asked for in a 512-sample buffer leaves
    // 112.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - startSample, sum.getNumSamples());

    if (numSamples <= 0 || buffer.hasBeenCleared())
        return;

    for (int c = juce::jmin (buffer.getNumChannels(), sum.getNumChannels()); --c >= 0;)
        sum.addFrom (c, 0, buffer, c, startSample, numSamples);
}

void SharedLevelMeasurer::startNextBlock (double streamStart) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (streamStart == lastStreamTime)
        return;

    lastStreamTime = streamStart;
    processBuffer (sum, 0, sum.getNumSamples());
    sum.clear();
}

} // namespace fervaline_engine
