#pragma once

// Files and oracle runs that the effects' tests share: float WAVs and raw interleaved floats for
// the independent checkers under tests/effects/oracles, and the runs of those checkers.

#include "support/fervaline_TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fervaline_test
{

/** The file's samples, every channel (empty when it cannot be read). */
inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

/** Writes the buffer as a 32-bit float WAV, replacing the file. */
inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& b, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) b.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}

/** The first two channels as raw interleaved floats in a temporary file of that name. */
inline juce::File writeInterleaved (const juce::AudioBuffer<float>& b, const juce::String& name)
{
    std::vector<float> data ((size_t) b.getNumSamples() * 2);

    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            data[(size_t) (i * 2 + c)] = b.getSample (c, i);

    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    file.replaceWithData (data.data(), data.size() * sizeof (float));
    return file;
}

/** Runs the oracle script (under tests/effects/oracles) with python3; its output and exit code. */
inline juce::String runOracle (const juce::String& script, juce::StringArray arguments, int& exitCode, int timeoutMs = 60000)
{
    arguments.insert (0, getTestSourceFolder().getChildFile ("effects/oracles/" + script).getFullPathName());
    arguments.insert (0, "/usr/bin/python3");
    return runProgram (arguments, exitCode, timeoutMs);
}

/** The number an oracle script prints; a failure of the test and NaN when the script failed. */
inline double oracleNumber (const juce::String& script, const juce::StringArray& arguments)
{
    int exitCode = -1;
    const auto output = runOracle (script, arguments, exitCode, 120000);

    if (exitCode != 0)
    {
        ADD_FAILURE() << script << " failed (is python3-scipy installed?): " << output;
        return std::nan ("");
    }

    return output.trim().getDoubleValue();
}

/** The largest difference of two runs of n samples. */
inline float largestDifference (const float* a, const float* b, int n)
{
    float worst = 0.0f;

    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}

} // namespace fervaline_test
