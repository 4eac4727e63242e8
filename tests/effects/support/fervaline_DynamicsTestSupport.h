#pragma once

// Signals, an independent gain-computer oracle and sox's compand for the dynamics effects' tests.

#include "fervaline_EffectTestFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fervaline_test
{

/** A 1 kHz square wave of exactly +-amplitude (its peak and rms agree), on every channel. */
inline juce::AudioBuffer<float> makeSquareWave (float amplitude, double rate, int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    const auto halfPeriod = rate / 2000.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = ((int) std::floor (i / halfPeriod)) % 2 == 0 ? amplitude : -amplitude;

        for (int c = 0; c < numChannels; ++c)
            b.setSample (c, i, v);
    }

    return b;
}

inline float decibels (float gain)     { return 20.0f * std::log10 (gain); }
inline float fromDecibels (float db)   { return std::pow (10.0f, db / 20.0f); }

/** The largest magnitude of a channel over [start, end). */
inline float peakOf (const juce::AudioBuffer<float>& b, int channel, int start, int end)
{
    float m = 0.0f;

    for (int i = start; i < end; ++i)
        m = std::max (m, std::abs (b.getSample (channel, i)));

    return m;
}

/** The oracle's gain in dB for each level (tests/effects/oracles/dynamics_gain_computer.py). */
inline std::vector<float> oracleGains (const char* mode, float threshold, float ratio, float knee, bool limit,
                                       const std::vector<float>& levels)
{
    juce::StringArray args { "/usr/bin/python3",
                             getTestSourceFolder().getChildFile ("effects/oracles/dynamics_gain_computer.py").getFullPathName(),
                             mode, juce::String (threshold), juce::String (ratio), juce::String (knee), limit ? "1" : "0" };

    for (auto l : levels)
        args.add (juce::String (l, 6));

    int exitCode = -1;
    auto out = runProgram (args, exitCode);
    EXPECT_EQ (exitCode, 0) << out;   // a python without numpy fails here

    std::vector<float> gains;

    for (auto& line : juce::StringArray::fromLines (out.trim()))
        gains.push_back (line.getFloatValue());

    EXPECT_EQ (gains.size(), levels.size());
    gains.resize (levels.size(), 0.0f);
    return gains;
}

/** The steady output level in dB of sox's compand (its arguments after "compand") over a 3 s
    square wave of that level at 48 kHz, read over its last 20 ms. */
inline float soxCompandSteadyLevel (float inputDecibels, const juce::StringArray& compandArguments)
{
    juce::TemporaryFile in (".wav"), out (".wav");
    const double rate = 48000.0;
    auto square = makeSquareWave (fromDecibels (inputDecibels), rate, (int) (3 * rate), 1);
    EXPECT_TRUE (writeFloatWav (in.getFile(), square, rate));

    juce::StringArray args { in.getFile().getFullPathName(), "-b", "32", "-e", "floating-point",
                             out.getFile().getFullPathName(), "compand" };
    args.addArray (compandArguments);
    EXPECT_TRUE (runSox (args));

    auto result = readWav (out.getFile());

    if (result.getNumSamples() < 2000)
        return 1000.0f;

    return decibels (peakOf (result, 0, result.getNumSamples() - 960, result.getNumSamples()));
}

} // namespace fervaline_test

#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_ParameterBinding.h>

namespace fervaline_test
{

/** Sets plain parameter values by id. */
inline void setParameters (fervaline::FervalineAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (auto& [id, v] : values)
    {
        fervaline::ParameterBinding binding (p.getParameterState(), id);
        ASSERT_NE (binding.parameter, nullptr) << id;
        binding.setValue (v);
    }
}

/** Runs the whole buffer (every channel the processor takes) through processBlock in blocks. */
inline void processInBlocks (juce::AudioProcessor& p, juce::AudioBuffer<float>& b, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < b.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, b.getNumSamples() - start);
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), start, n);
        p.processBlock (view, midi);
    }
}

/** The index of the first sample above half of the channel's peak, or -1. */
inline int firstAboveHalf (const juce::AudioBuffer<float>& b, int channel)
{
    const auto half = peakOf (b, channel, 0, b.getNumSamples()) * 0.5f;

    for (int i = 0; i < b.getNumSamples(); ++i)
        if (half > 0.0f && std::abs (b.getSample (channel, i)) > half)
            return i;

    return -1;
}

} // namespace fervaline_test

namespace fervaline_test
{

/** The plain value of a parameter by id. */
inline float plainValueOf (fervaline::FervalineAudioProcessor& p, const char* id)
{
    return p.getParameterState().getRawParameterValue (id)->load();
}

/** The steady output level (dB, channel 0) of a 1 kHz square wave through a prepared effect at
    48 kHz, with an optional sidechain square on the channel after the main ones. */
inline float steadyEffectLevel (juce::AudioProcessor& p, float mainDecibels, int mainChannels = 2,
                                float sidechainDecibels = -1000.0f)
{
    const int n = 48000 / 2;
    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    auto main = makeSquareWave (fromDecibels (mainDecibels), 48000.0, n, mainChannels);
    juce::AudioBuffer<float> b (channels, n);
    b.clear();

    for (int c = 0; c < mainChannels; ++c)
        b.copyFrom (c, 0, main, c, 0, n);

    if (sidechainDecibels > -1000.0f && channels > mainChannels)
        b.copyFrom (mainChannels, 0, makeSquareWave (fromDecibels (sidechainDecibels), 48000.0, n, 1), 0, 0, n);

    processInBlocks (p, b, 256);
    return decibels (peakOf (b, 0, n - 960, n));
}

} // namespace fervaline_test
