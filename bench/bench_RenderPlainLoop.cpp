// The limit for bench_RenderEdit: the same reads, gains, pans, sum and 24-bit write, as a plain
// loop in 16384-frame blocks (no graph, no cache, no pre-roll).
//
//   bench_RenderPlainLoop <folder of WAVs> <output.wav>

#include "bench_RenderMixShared.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: bench_RenderPlainLoop <folder of WAVs> <output.wav>\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto output = cwd.getChildFile (argv[2]);
    const auto files = render_bench::getInputs (cwd.getChildFile (argv[1]));
    juce::WavAudioFormat wav;
    juce::OwnedArray<juce::AudioFormatReader> readers;
    juce::int64 length = 0;

    // Files that cannot be opened as WAV are skipped, and the flag makes the format delete their
    // streams. The longest input sets the output length.
    for (auto& f : files)
        if (auto* r = wav.createReaderFor (f.createInputStream().release(), true))
        {
            readers.add (r);
            length = juce::jmax (length, r->lengthInSamples);
        }

    if (readers.isEmpty())
        return 1;

    // A JUCE file output stream appends to an existing file, so an old result must go first.
    output.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.createOutputStream().release(),
                                                                          readers[0]->sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
        return 1;

    constexpr int blockSize = 16384;
    juce::AudioBuffer<float> in (2, blockSize), mix (2, blockSize);

    for (juce::int64 pos = 0; pos < length; pos += blockSize)
    {
        // The last block may be short: 40,000 frames give blocks of 16384, 16384 and 7232.
        const auto n = (int) juce::jmin ((juce::int64) blockSize, length - pos);
        mix.clear();

        for (int i = 0; i < readers.size(); ++i)
        {
            // A mono input fills both channels, and frames past an input's end are read as
            // silence, so shorter files need no special case.
            readers[i]->read (&in, 0, n, pos, true, true);
            mix.addFrom (0, 0, in, 0, 0, n, render_bench::leftGain (i));
            mix.addFrom (1, 0, in, 1, 0, n, render_bench::rightGain (i));
        }

        writer->writeFromAudioSampleBuffer (mix, 0, n);
    }

    // Returning destroys the writer, which completes the WAV header.
    return 0;
}
