#pragma once

// Noise files, renders and measured responses for the Equaliser's and the Crossover's tests.

#include "fervaline_DynamicsTestSupport.h"

#include <map>

namespace fervaline_test
{

/** 1/12-octave levels in dB by bin centre (tests/effects/oracles/band_levels.py). */
using BandLevels = std::map<int, float>;

inline BandLevels bandLevels (const juce::StringArray& oracleArguments)
{
    juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("effects/oracles/band_levels.py").getFullPathName() };
    args.addArray (oracleArguments);
    int exitCode = -1;
    auto out = runProgram (args, exitCode);
    EXPECT_EQ (exitCode, 0) << out;   // a python without numpy and scipy fails here

    BandLevels levels;

    for (auto& line : juce::StringArray::fromLines (out.trim()))
        if (line.isNotEmpty())
            levels[(int) std::round (line.upToFirstOccurrenceOf (" ", false, false).getDoubleValue())]
                = line.fromFirstOccurrenceOf (" ", false, false).getFloatValue();

    EXPECT_GT (levels.size(), 100u);
    return levels;
}

/** The measured response of a rendered file's channel against its input. */
inline BandLevels measuredLevels (const juce::File& input, const juce::File& output, int channel)
{
    return bandLevels ({ "ratio", input.getFullPathName(), output.getFullPathName(), juce::String (channel) });
}

/** The largest difference over the bins where the reference is above the floor; the number of
    bins compared goes to `compared`, the centre of the worst to `worstCentre`. */
inline float largestDifference (const BandLevels& ours, const BandLevels& reference, float floorDb, int& compared,
                                int* worstCentre = nullptr)
{
    float worst = 0.0f;
    compared = 0;

    for (auto& [centre, level] : reference)
    {
        auto it = ours.find (centre);

        if (level <= floorDb || it == ours.end())
            continue;

        if (std::abs (it->second - level) > worst && worstCentre != nullptr)
            *worstCentre = centre;

        worst = std::max (worst, std::abs (it->second - level));
        ++compared;
    }

    return worst;
}

/** sox white noise at 48 kHz, mono, at -20 dBFS or so, as a float WAV. */
inline bool makeNoiseFile (const juce::File& file, int seconds, int channels = 1)
{
    return runSox ({ "-n", "-r", "48000", "-c", juce::String (channels), "-b", "32", "-e", "floating-point",
                     file.getFullPathName(), "synth", juce::String (seconds), "whitenoise", "vol", "0.1" });
}

/** The mono file on every input channel, through the processor in blocks of 128, all outputs
    written to the file. */
inline juce::AudioBuffer<float> renderThrough (juce::AudioProcessor& p, const juce::AudioBuffer<float>& mono, const juce::File& output)
{
    const auto channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> b (channels, mono.getNumSamples());
    b.clear();

    for (int c = 0; c < p.getTotalNumInputChannels(); ++c)
        b.copyFrom (c, 0, mono, 0, 0, mono.getNumSamples());

    p.prepareToPlay (48000.0, 128);
    processInBlocks (p, b, 128);
    juce::AudioBuffer<float> outs (p.getTotalNumOutputChannels(), b.getNumSamples());

    for (int c = 0; c < outs.getNumChannels(); ++c)
        outs.copyFrom (c, 0, b, c, 0, b.getNumSamples());

    if (output != juce::File())
        EXPECT_TRUE (writeFloatWav (output, outs, 48000.0));

    return outs;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;

    return true;
}

} // namespace fervaline_test
