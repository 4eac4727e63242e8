#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    The loop-back latency tests' signal and its detector: a quarter second of soft noise with
    spike pairs (0.99, -0.99) at ever wider, slightly random spacings, and the search that finds
    that pattern in a buffer and answers its offset. Measuring the pattern's offset in what
    came back, less its offset in what was sent, gives the round trip.

    Plain functions on buffers; any thread (findOffset allocates: not on the audio thread).
*/
struct LatencyTestSignal
{
    /** What findOffset answers when the pattern is not there. */
    static constexpr int notFound = -100000;

    /** Fills a one-channel buffer of (int) sampleRate / 4 samples and lists the spike positions. */
    static void create (juce::AudioBuffer<float>& signal, juce::Array<int>& spikePositions,
                        double sampleRate, juce::Random&);

    /** The offset at which the most spike positions (each within ±5 samples) meet spikes found in
        the samples (the first offset matching all of them wins), made exact by the median of the
        matched spikes' own distances. notFound when fewer than a third of the positions could
        match. */
    static int findOffset (const juce::Array<int>& spikePositions, const float* samples, int numSamples);
};
