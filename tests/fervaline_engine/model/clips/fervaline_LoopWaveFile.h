#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_test
{

/** Writes a silent mono wave file carrying a loop chunk of 16 beats in numerator/4, root note
    62, not a one-shot; returns false when no writer could be made. */
inline bool writeLoopWaveFile (const juce::File& file, int numerator, double tempo, int numSamples)
{
    juce::StringPairArray meta;
    meta.set (juce::WavAudioFormat::acidBeats, "16");
    meta.set (juce::WavAudioFormat::acidNumerator, juce::String (numerator));
    meta.set (juce::WavAudioFormat::acidDenominator, "4");
    meta.set (juce::WavAudioFormat::acidRootSet, "1");
    meta.set (juce::WavAudioFormat::acidRootNote, "62");
    meta.set (juce::WavAudioFormat::acidOneShot, "0");
    meta.set (juce::WavAudioFormat::acidTempo, juce::String (tempo));
    meta.set (juce::WavAudioFormat::acidStretch, "1");
    meta.set (juce::WavAudioFormat::acidDiskBased, "0");
    meta.set (juce::WavAudioFormat::acidizerFlag, "1");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100, 1, 16, meta, 0));

    if (writer == nullptr)
        return false;

    juce::AudioBuffer<float> silence (1, numSamples);
    silence.clear();
    return writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
}

} // namespace fervaline_test
