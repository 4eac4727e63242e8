// The engine's own raw float format (".fvlnaudio", freeze files), read from a stream and mapped.

#include "fervaline_FuzzTarget.h"
#include "fervaline_FuzzAudioSeeds.h"

#include <fervaline_engine/audio_files/fervaline_FloatAudioFormat.h>

using namespace fervaline_engine;

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        FloatAudioFormat format;
        return { fervaline_fuzz::makeAudioFile (format, 1, 44100, 32),
                 fervaline_fuzz::makeAudioFile (format, 2, 48000, 32, {}, 1000),
                 fervaline_fuzz::makeAudioFile (format, 16, 192000, 32, {}, 10) };
    }

    // Reads the whole length through one buffer of fixed size, so a long claim costs time but no
    // memory. A length of 2500 is read as 1024, 1024 and 452 samples; a length of 0 reads nothing.
    void readAll (juce::AudioFormatReader& reader)
    {
        // The reader's length is what it may claim: at most what the bytes hold.
        constexpr int block = 1024;
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, block);

        // The position stays 64-bit; only the block count, at most 1024, is narrowed to int.
        for (juce::int64 pos = 0; pos < reader.lengthInSamples; pos += block)
            reader.read (&buffer, 0, (int) juce::jmin ((juce::int64) block, reader.lengthInSamples - pos), pos, true, true);
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        FloatAudioFormat format;

        // The stream uses the input without copying it, so data must outlive the reader. The
        // reader owns the stream, and the final true has it deleted when the format refuses it.
        if (std::unique_ptr<juce::AudioFormatReader> reader { format.createReaderFor (new juce::MemoryInputStream (data, size, false), true) })
        {
            // This comes before the length check because a count of 0 would make the product below
            // 0 and let any length pass.
            fervaline_fuzz::require (reader->numChannels >= 1 && reader->numChannels <= (unsigned int) FloatAudioFormat::maxChannels,
                                     "channels out of range");
            // Each sample takes 4 bytes: 1000 samples of 2 channels need 8000 bytes.
            fervaline_fuzz::require (reader->lengthInSamples * reader->numChannels * 4 <= (juce::int64) size,
                                     "a length beyond the bytes");
            readAll (*reader);
        }

        auto f = fervaline_fuzz::writeInput ("input.fvlnaudio", data, size);

        if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped { format.createMemoryMappedReader (f) })
        {
            if (mapped->mapEntireFile())
            {
                // One range more than there are channels, so the reader is also asked for a
                // channel the file lacks.
                std::vector<juce::Range<float>> levels (mapped->numChannels + 1);
                mapped->readMaxLevels (0, mapped->lengthInSamples, levels.data(), (int) mapped->numChannels + 1);
                std::vector<float> sample (mapped->numChannels);
                mapped->getSample (0, sample.data());
                // Valid positions end at lengthInSamples - 1, so this asks for the one just past
                // the end; in an empty file position 0 is already that.
                mapped->getSample (mapped->lengthInSamples, sample.data());
                readAll (*mapped);
            }
        }
    }
}

FERVALINE_FUZZ_TARGET ("FloatAudioFormat", makeSeeds, runOne)
