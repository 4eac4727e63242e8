/*
 * Turns block energies into beat indexes: each block's energy enters a ring of the last 43, and
 * the average of that ring times the threshold factor decides. Nothing is judged until the ring is
 * full, so a source under 43 blocks gives no beats.
 */
#include "fervaline_BeatDetector.h"

namespace fervaline_engine
{

BeatDetector::BeatDetector (double sampleRate, float sensitivity)
    : blockSize (juce::jmax (1, juce::roundToInt (sampleRate / 43.06640625))),
      thresholdFactor (juce::jlimit (0.0f, 1.0f, sensitivity) * 3.2 + 0.8)
{
}

void BeatDetector::processBlock (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    double energy = 0.0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getReadPointer (ch, startSample);

        for (int i = 0; i < numSamples; ++i)
            energy += (double) samples[i] * (double) samples[i];
    }

    addBlockEnergy (energy);
}

double BeatDetector::getAverageEnergy() const
{
    double sum = 0.0;

    for (auto e : history)
        sum += e;

    return sum / historyLength;
}

void BeatDetector::addBlockEnergy (double energy)
{
    auto index = numBlocks++;
    history[(size_t) (index % historyLength)] = energy;

    if (index < historyLength - 1)
        return;

    // The average includes the judged block itself. At sensitivity 0.5 the factor is 2.4: energy
    // 10 among 42 blocks of 1 averages 1.21, so the threshold is 2.9.
    auto threshold = getAverageEnergy() * thresholdFactor;

    // The first full history judges all of its own blocks at once.
    if (index == historyLength - 1)
    {
        for (int i = 0; i < historyLength; ++i)
            if (history[(size_t) i] > threshold)
                beats.add (i);

        return;
    }

    if (energy > threshold)
        beats.add (index);
}

} // namespace fervaline_engine
