#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_fuzz
{

/** A short file of a sine in the given format (written by the format's own writer), with the
    metadata given: the audio targets' seeds. */
inline juce::MemoryBlock makeAudioFile (juce::AudioFormat& format, int numChannels, double rate, int bits,
                                        const juce::StringPairArray& metadata = {}, int numFrames = 200)
{
    // The stream writes into the block, which keeps the bytes after the writer deletes it.
    juce::MemoryBlock result;
    auto* out = new juce::MemoryOutputStream (result, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, rate, (unsigned int) numChannels,
                                                                              bits, metadata, 0));

    if (writer == nullptr)
    {
        delete out;
        return result;
    }

    juce::AudioBuffer<float> buffer (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, i < 20 ? 0.0f : 0.5f * std::sin ((float) i * 0.1f * (float) (c + 1)));

    writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);
    writer->flush();
    writer.reset();   // the writer owned the stream and wrote its final header into it

    return result;
}

} // namespace fervaline_fuzz
