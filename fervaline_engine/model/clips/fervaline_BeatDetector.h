#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace fervaline_engine
{

//==============================================================================
/**
    Finds beats in audio by block energy: a block is a beat when its energy stands above the
    average of the last 43 blocks (about one second) by a factor set by the sensitivity.

    Blocks are about 1/43 s long (1024 samples at 44.1 kHz); the caller feeds whole blocks in
    order and reads the beats as block indexes, rising. A plain object for one pass over one
    source, on any one thread.
*/
class BeatDetector
{
public:
    /** Sensitivity 0..1 gives threshold factors 0.8..4.0 (higher finds fewer beats). */
    BeatDetector (double sampleRate, float sensitivity);

    /** The samples per block for this rate: rate / 43.06640625, rounded. */
    int getBlockSize() const noexcept                   { return blockSize; }

    /** One block: the sum of the squares of every sample of every channel. */
    void processBlock (const juce::AudioBuffer<float>&, int startSample, int numSamples);

    /** One block given by its energy. */
    void addBlockEnergy (double energy);

    const juce::Array<juce::int64>& getBeats() const noexcept   { return beats; }

    static constexpr int historyLength = 43;

private:
    int blockSize = 1024;
    double thresholdFactor = 2.4;
    std::array<double, historyLength> history {};
    juce::int64 numBlocks = 0;
    juce::Array<juce::int64> beats;

    double getAverageEnergy() const;
};

} // namespace fervaline_engine
