#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

/** Writes a stereo 16-bit WAV of a chord with a little noise and a click every 22050 samples:
    material a stretcher has to work on (tones, noise and transients). */
inline void writeChordWithClicks (const juce::File& file, double sampleRate, int seconds)
{
    auto numSamples = (int) sampleRate * seconds;
    juce::AudioBuffer<float> audio (2, numSamples);
    juce::Random random (1);

    for (int i = 0; i < numSamples; ++i)
    {
        auto t = i / sampleRate;
        auto v = 0.2 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
               + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 277.2 * t)
               + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 329.6 * t)
               + 0.02 * (random.nextFloat() - 0.5f)
               + ((i % 22050) < 40 ? 0.4 : 0.0);
        audio.setSample (0, i, (float) v);
        audio.setSample (1, i, (float) (0.8 * v));
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          sampleRate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
}
