/*
 * Builds a pattern of spikes over faint noise and finds it again in another buffer by its spacing.
 * The gaps differ, so the right offset lines up many spikes where a wrong one meets few. create
 * writes the positions that findOffset takes; findOffset lists the loud samples, tries the
 * offsets, then refines the best one.
 */
#include "LatencyTestSignal.h"

void LatencyTestSignal::create (juce::AudioBuffer<float>& signal, juce::Array<int>& spikePositions,
                                double sampleRate, juce::Random& random)
{
    const int length = juce::jmax (0, (int) sampleRate / 4);
    signal.setSize (1, length);
    spikePositions.clearQuick();

    auto* data = signal.getWritePointer (0);

    for (int i = 0; i < length; ++i)
    {
        const auto a = random.nextFloat(), b = random.nextFloat(), c = random.nextFloat(), d = random.nextFloat();
        data[i] = 0.06f * (a - b + c - d);
    }

    // Gaps grow by about a sixth: the positions run 0, 50, then 108 to 112. The p + 1 test keeps
    // both halves of a pair inside the buffer.
    for (int p = 0, spacing = 50; p + 1 < length;)
    {
        spikePositions.add (p);
        data[p] = 0.99f;
        data[p + 1] = -0.99f;
        p += spacing;
        spacing += spacing / 6 + random.nextInt (5);
    }
}

int LatencyTestSignal::findOffset (const juce::Array<int>& spikePositions, const float* samples, int numSamples)
{
    juce::Array<int> found;
    float average = 0.0f;

    for (int i = 0, lastSpike = 0; i < numSamples - 10; ++i)
    {
        const auto s = std::abs (samples[i]);

        // A spike must exceed five times the running average; the 20-sample gap keeps the pair's
        // second half from counting again.
        if (s > 5.0f * average && i > lastSpike + 20)
        {
            found.add (i);
            lastSpike = i;
        }

        average = 0.975f * average + 0.025f * s;
    }

    const int needed = spikePositions.size() / 3;

    if (found.isEmpty() || found.size() < needed)
        return notFound;

    // Matches of the positions at one offset; with a list, each match's exact distance too.
    auto countMatches = [&] (int offset, juce::Array<int>* distances)
    {
        int count = 0;

        // Both lists ascend, so f never steps back. It stops at the last entry, so found must not
        // be empty.
        for (int p = 0, f = 0; p < spikePositions.size(); ++p)
        {
            const int target = spikePositions.getUnchecked (p) + offset;

            while (found.getUnchecked (f) < target - 5 && f < found.size() - 1)
                ++f;

            if (std::abs (found.getUnchecked (f) - target) <= 5)
            {
                ++count;

                if (distances != nullptr)
                    distances->add (found.getUnchecked (f) - spikePositions.getUnchecked (p));
            }
        }

        return count;
    };

    // Starting at needed means that a match must beat it: with 20 positions, needed is 6 and 7
    // must match.
    int bestCount = needed, bestOffset = notFound;

    for (int offset = 0; offset < numSamples - 2048; ++offset)
    {
        const int count = countMatches (offset, nullptr);

        if (count > bestCount)
        {
            bestCount = count;
            bestOffset = offset;

            if (count == spikePositions.size())
                break;
        }
    }

    if (bestOffset == notFound)
        return notFound;

    // The first offset that matches lies up to 5 samples before the true one, as each spike may
    // match anywhere within 5 samples: the median of the matched spikes' own distances is exact.
    juce::Array<int> distances;
    countMatches (bestOffset, &distances);
    distances.sort();
    // Not empty here: bestCount is above needed, so at least one spike matched.
    return distances[distances.size() / 2];
}
