// Audio files through the engine's readers: information, plain and memory-mapped reading, the
// silence search, section copies (which copy metadata into a new file) and reversing. The first
// byte of an input chooses the file's extension.

#include "fervaline_FuzzTarget.h"
#include "fervaline_FuzzAudioSeeds.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileLimits.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>

using namespace fervaline_engine;

namespace
{
    // The order is part of the input format: withExtension() stores an index into this list and
    // runOne() reads it back. Reordering it would give seeds and saved inputs another extension.
    const char* const extensions[] = { ".wav", ".aif", ".flac", ".ogg", ".mp3" };

    // Only the first byte of the int is appended, which is its low byte on a little-endian
    // machine: index 3 becomes the single byte 3, followed by the audio file.
    juce::MemoryBlock withExtension (int index, const juce::MemoryBlock& file)
    {
        juce::MemoryBlock b;
        b.append (&index, 1);
        b.append (file.getData(), file.getSize());
        return b;
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;

        juce::StringPairArray cues;
        cues.set ("NumCuePoints", "2");

        // Identifiers count from 1 while the keys and orders count from 0: Cue0 gets identifier 1
        // at offset 0, Cue1 gets identifier 2 at offset 50.
        for (int i = 0; i < 2; ++i)
        {
            auto prefix = "Cue" + juce::String (i);
            cues.set (prefix + "Identifier", juce::String (i + 1));
            cues.set (prefix + "Order", juce::String (i));
            cues.set (prefix + "Offset", juce::String (50 * i));
            cues.set (prefix + "ChunkStart", "0");
            cues.set (prefix + "BlockStart", "0");
            cues.set (prefix + "ChunkID", "1635017060");
        }

        cues.set ("NumCueLabels", "1");
        // Refers to the cue by its identifier, so this label belongs to Cue0; Cue1 stays without
        // one.
        cues.set ("CueLabel0Identifier", "1");
        // The last character takes two bytes in UTF-8, so the text's length in bytes differs from
        // its length in characters.
        cues.set ("CueLabel0Text", juce::String::fromUTF8 ("Intro \xc3\xa9"));
        // Merges into the cue keys already set, so one seed carries cues, a label, broadcast
        // metadata and the acid values together.
        cues.addArray (juce::WavAudioFormat::createBWAVMetadata ("a description", "fervaline", "ref", juce::Time (2020, 1, 2, 3, 4), 44100, {}));
        cues.set ("acid beats", "4");
        cues.set ("acid root note", "60");

        juce::StringPairArray loops;
        loops.set ("NumSampleLoops", "1");
        loops.set ("Loop0Identifier", "0");
        loops.set ("Loop0Start", "10");
        loops.set ("Loop0End", "100");
        loops.set ("MidiUnityNote", "60");

        // The first byte follows the list of extensions. No seed uses index 4, so ".mp3" is
        // reached only when an input's first byte is changed.
        return { withExtension (0, fervaline_fuzz::makeAudioFile (wav, 2, 44100, 16, cues)),
                 withExtension (0, fervaline_fuzz::makeAudioFile (wav, 1, 48000, 24, loops)),
                 withExtension (0, fervaline_fuzz::makeAudioFile (wav, 2, 96000, 32)),
                 withExtension (1, fervaline_fuzz::makeAudioFile (aiff, 2, 44100, 16, loops)),
                 withExtension (2, fervaline_fuzz::makeAudioFile (flac, 2, 44100, 16)),
                 withExtension (3, fervaline_fuzz::makeAudioFile (ogg, 1, 44100, 16, {}, 3000)) };
    }

    // Memory stays at one block however long the file claims to be. For 10000 samples the reads
    // are 4096, 4096 and 1808, the last one cut so that it ends at the length.
    void readAll (juce::AudioFormatReader& reader)
    {
        constexpr int block = 4096;
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, block);
        const auto length = reader.lengthInSamples;   // as the engine reads: the length as checked

        for (juce::int64 pos = 0; pos < length; pos += block)
            reader.read (&buffer, 0, (int) juce::jmin ((juce::int64) block, length - pos), pos, true, true);
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        // The extension byte is required. An input of just that byte goes on and is tested as an
        // empty audio file.
        if (size < 1)
            return;

        // The remainder makes every byte value a valid choice: 7 % 5 is 2, so ".flac".
        auto ext = extensions[data[0] % std::size (extensions)];
        auto f = fervaline_fuzz::writeInput (juce::String ("input") + ext, data + 1, size - 1);
        auto out = fervaline_fuzz::getScratchFolder().getChildFile ("copy.wav");
        auto reversed = fervaline_fuzz::getScratchFolder().getChildFile ("reversed.wav");
        // Results of the previous input must not be there when this one is copied and reversed.
        out.deleteFile();
        reversed.deleteFile();

        auto info = AudioFileInfo::readFrom (AudioFile (f));
        fervaline_fuzz::require (info.numChannels <= AudioFileLimits::maxChannels, "too many channels passed");
        (void) getAudioFileDescription (info, 3);

        juce::AudioFormat* format = nullptr;

        // A null reader is an accepted refusal. The reader lives only as long as this if
        // statement, so it is closed before the file is opened again for mapping.
        if (std::unique_ptr<juce::AudioFormatReader> reader { AudioFileUtils::createReaderFor (f, format) })
        {
            // Checked before readAll(), which sizes its buffer from this channel count.
            fervaline_fuzz::require (reader->numChannels >= 1 && reader->numChannels <= (unsigned int) AudioFileLimits::maxChannels,
                                     "a reader with " + juce::String (reader->numChannels) + " channels");
            readAll (*reader);
        }

        if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped { AudioFileUtils::createMemoryMappedReader (f, format) })
        {
            // The calls below read straight from the mapped memory, so mapping must have succeeded
            // first. A length above zero keeps lengthInSamples - 1 from becoming a negative
            // position.
            if (mapped->mapEntireFile() && mapped->lengthInSamples > 0)
            {
                // One element per channel, as readMaxLevels() and getSample() write a result for
                // each channel they are asked for.
                std::vector<juce::Range<float>> levels (mapped->numChannels);
                mapped->readMaxLevels (0, mapped->lengthInSamples, levels.data(), (int) mapped->numChannels);
                std::vector<float> sample (mapped->numChannels);
                // The last sample is where a length that reaches past the mapped data would show.
                mapped->getSample (mapped->lengthInSamples - 1, sample.data());
                readAll (*mapped);
            }
        }

        auto range = AudioFileUtils::findNonSilentRange (f, -40.0f);
        // Keeps the section between 1 and 1000 samples: a range ending at 0 copies 1, one ending
        // at 300 copies 300, and one ending at 5000 copies 1000. This runs even for a file the
        // readers above refused.
        AudioFileUtils::copySectionToNewFile (f, out, juce::Range<juce::int64> (0, juce::jmax ((juce::int64) 1, juce::jmin ((juce::int64) 1000, range.getEnd()))));
        float progress = 0;
        // Neither the copy nor the reversal has its result checked, since both may refuse a broken
        // file; here only a crash, a sanitizer report or a slow run counts as a finding.
        AudioFileUtils::reverse (f, AudioFile (reversed), progress, nullptr, false);
    }
}

FERVALINE_FUZZ_TARGET ("AudioFile", makeSeeds, runOne)
