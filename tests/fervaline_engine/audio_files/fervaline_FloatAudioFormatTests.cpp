/*
 * Exercises a 32-bit float audio format whose samples follow a 512-byte header. Some tests write a
 * file through the format's own writer, then check it with Python, sox or the format's readers.
 * Others build the header bytes by hand, so that byte order, limits and frame counts can take
 * values the writer would not produce. Stream and memory-mapped readers are tried on the same
 * files, since both must agree on sample values and on where the data ends.
 */
#include "fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_FloatAudioFormat.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>

using namespace fervaline_engine;

namespace
{
    class FloatAudioFormatTest  : public fervaline_test::AudioFileTest
    {
    protected:
        // The file is complete once this returns: the writer is destroyed on the way out, which
        // flushes and closes its stream. The name must be new in the folder, because
        // createOutputStream appends to an existing file.
        juce::File write (const juce::String& name, const juce::AudioBuffer<float>& data, double rate)
        {
            auto f = folder.getChildFile (name);
            auto out = f.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) data.getNumChannels(), 32, {}, 0));
            EXPECT_NE (writer, nullptr);

            if (writer != nullptr)
            {
                // The writer owns the stream from here. Releasing it only after the null check
                // matters: a failed createWriterFor leaves ownership with the caller, and a
                // successful one without this release would delete the stream twice.
                out.release();
                writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
            }

            return f;
        }

        std::unique_ptr<juce::AudioFormatReader> read (const juce::File& f)
        {
            // The reader takes over the stream, and the true argument has the stream deleted when
            // the header is refused.
            return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (f.createInputStream().release(), true));
        }

        /** A header as the file layout defines it, written by hand. */
        static juce::MemoryBlock makeHeader (juce::uint32 magic, int rate, int frames, int channels, int byteOrder)
        {
            // The fields take 20 bytes (four ints and two shorts) and zeros fill the rest up to
            // 512. They are little-endian even when byteOrder is 1, which concerns the samples
            // alone.
            juce::MemoryOutputStream out;
            out.writeInt ((int) magic);
            out.writeInt (512);
            out.writeInt (rate);
            out.writeInt (frames);
            out.writeShort ((short) channels);
            out.writeShort ((short) byteOrder);

            while (out.getPosition() < 512)
                out.writeByte (0);

            return out.getMemoryBlock();
        }

        // Every channel starts at -0.5 and rises, so its minimum is the first frame and its
        // maximum the last. Channel 1, frame 2 gives 2 * 0.001 * 2 - 0.5 = -0.496. Long ramps go
        // far beyond 1.0, so clipping would show.
        static juce::AudioBuffer<float> ramp (int channels, int frames)
        {
            juce::AudioBuffer<float> b (channels, frames);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    b.setSample (c, i, (float) (c + 1) * 0.001f * (float) i - 0.5f);

            return b;
        }

        FloatAudioFormat format;
    };
}

TEST_F (FloatAudioFormatTest, PythonReaderSeesTheHeaderAndSamplesWeWrite)
{
    auto data = ramp (2, 3);
    auto f = write ("three.fvlnaudio", data, 44100.0);
    EXPECT_EQ (f.getSize(), 512 + 24);

    // Parses the layout without using the engine, so a mistake shared by its writer and reader
    // still shows. A failed assert ends the script before it prints the expected line.
    auto script = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
magic, off, rate, frames, ch, order = struct.unpack('<4siiihh', d[:20])
assert magic == b'FVLF' and off == 512 and order == 0 and not any(d[20:512])
vals = struct.unpack('<%df' % (frames * ch), d[off:off + frames * ch * 4])
print(rate, frames, ch, ' '.join('%.6f' % v for v in vals))
)PY";

    auto out = run ({ "/usr/bin/python3", "-c", script, f.getFullPathName() });
    // Samples are interleaved by frame: -0.5 twice, then -0.499 and -0.498, then -0.498 and
    // -0.496.
    EXPECT_EQ (out, "44100 3 2 -0.500000 -0.500000 -0.499000 -0.498000 -0.498000 -0.496000");
}

TEST_F (FloatAudioFormatTest, SoxReadsTheDataBehindTheHeader)
{
    auto f = write ("long.fvlnaudio", ramp (2, 48000), 48000.0);
    auto raw = folder.getChildFile ("data.f32");
    juce::MemoryBlock all;
    f.loadFileAsData (all);
    // Raw f32 input has no header, hence the rate and channel options given to sox. Left in place,
    // the 512 bytes would count as 64 more stereo frames, 48064 in all.
    raw.replaceWithData (static_cast<const char*> (all.getData()) + 512, all.getSize() - 512);

    auto wav = folder.getChildFile ("fromRaw.wav");
    run ({ "sox", "-t", "f32", "-r", "48000", "-c", "2", raw.getFullPathName(), wav.getFullPathName() });
    EXPECT_EQ (soxi (wav, "-s"), "48000");
    EXPECT_EQ (soxi (wav, "-c"), "2");
}

TEST_F (FloatAudioFormatTest, RoundTripsSamplesThroughStreamAndMappedReaders)
{
    auto data = ramp (2, 20000);
    auto f = write ("trip.freeze", data, 96000.0);

    auto reader = read (f);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->lengthInSamples, 20000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> back (3, 20000);
    back.clear();
    back.setSample (2, 5, 7.0f);
    reader->read (&back, 0, 20000, 0, true, true);

    // Compares bits, not values within a tolerance, so any conversion on the way would fail.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (back.getReadPointer (c), data.getReadPointer (c), sizeof (float) * 20000));

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (f));
    ASSERT_NE (mapped, nullptr);
    EXPECT_FALSE (mapped->readSamples (nullptr, 0, 0, 0, 10));   // nothing mapped yet
    ASSERT_TRUE (mapped->mapEntireFile());

    juce::AudioBuffer<float> viaMap (2, 100);
    // Frames 19900 to 19999 end exactly at the last one, so index 99 here is frame 19999 of the
    // source.
    ASSERT_TRUE (mapped->read (&viaMap, 0, 100, 19900, true, true));
    EXPECT_EQ (viaMap.getSample (1, 99), data.getSample (1, 19999));

    float frame[2];
    mapped->getSample (123, frame);
    EXPECT_EQ (frame[0], data.getSample (0, 123));
    // One past the last frame must give zeros, not memory beyond the mapping.
    mapped->getSample (20000, frame);
    EXPECT_EQ (frame[1], 0.0f);

    juce::Range<float> levels[2];
    mapped->readMaxLevels (0, 20000, levels, 2);
    EXPECT_EQ (levels[1].getStart(), -0.5f);
    EXPECT_EQ (levels[1].getEnd(), data.getSample (1, 19999));
    // A start beyond the end must overwrite the levels left by the call above with an empty range
    // at zero.
    mapped->readMaxLevels (30000, 10, levels, 2);
    EXPECT_TRUE (levels[0].isEmpty() && levels[0].getStart() == 0.0f);
}

TEST_F (FloatAudioFormatTest, StoresDenormalsAsZero)
{
    juce::AudioBuffer<float> data (1, 2);
    // About 2^-146, below the smallest normal float of 2^-126. The 0.25 beside it shows that
    // normal values are kept.
    data.setSample (0, 0, std::numeric_limits<float>::denorm_min() * 8);
    data.setSample (0, 1, 0.25f);
    auto reader = read (write ("denormal.fvlnaudio", data, 44100.0));
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> back (1, 2);
    reader->read (&back, 0, 2, 0, true, true);
    EXPECT_EQ (back.getSample (0, 0), 0.0f);
    EXPECT_EQ (back.getSample (0, 1), 0.25f);
}

TEST_F (FloatAudioFormatTest, ReadsBigEndianDataWhenTheHeaderSaysSo)
{
    auto block = makeHeader (FloatAudioFormat::magic, 48000, 2, 1, 1);
    // The true argument appends, keeping the header in front of the samples.
    juce::MemoryOutputStream out (block, true);

    for (float v : { 0.5f, -0.25f })
    {
        juce::uint32 bits;
        // Copies the bit pattern; a cast would convert the value, turning 0.5 into 0.
        std::memcpy (&bits, &v, 4);
        out.writeIntBigEndian ((int) bits);
    }

    // Trims the block to the bytes written. Until then it can include spare capacity, which
    // getSize would count.
    out.flush();
    auto f = folder.getChildFile ("be.fvlnaudio");
    f.replaceWithData (block.getData(), block.getSize());

    auto reader = read (f);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> back (1, 2);
    reader->read (&back, 0, 2, 0, true, true);
    EXPECT_EQ (back.getSample (0, 0), 0.5f);
    EXPECT_EQ (back.getSample (0, 1), -0.25f);

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (f));
    ASSERT_NE (mapped, nullptr);
    mapped->mapEntireFile();
    float v;
    mapped->getSample (1, &v);
    EXPECT_EQ (v, -0.25f);
}

TEST_F (FloatAudioFormatTest, RejectsHeadersOutsideTheReadableRange)
{
    struct Case { const char* name; juce::uint32 magic; int rate, channels; bool readable; };
    const Case cases[] =
    {
        { "good",               FloatAudioFormat::magic, 44100,   2, true },
        { "wrong magic",        0x12345678,              44100,   2, false },
        { "rate too low",       FloatAudioFormat::magic, 1000,    2, false },
        { "rate too high",      FloatAudioFormat::magic, 400000,  2, false },
        { "no channels",        FloatAudioFormat::magic, 44100,   0, false },
        { "too many channels",  FloatAudioFormat::magic, 44100,  17, false },
        { "22050 is readable",  FloatAudioFormat::magic, 22050,   1, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With zero frames and no data, only the header fields can decide the result.
        auto block = makeHeader (c.magic, c.rate, 0, c.channels, 0);
        auto f = folder.getChildFile ("case.fvlnaudio");
        f.replaceWithData (block.getData(), block.getSize());
        EXPECT_EQ (read (f) != nullptr, c.readable);
    }
}

TEST_F (FloatAudioFormatTest, HeaderOnlyFileHasNoMappedReader)
{
    auto block = makeHeader (FloatAudioFormat::magic, 44100, 0, 2, 0);
    auto f = folder.getChildFile ("empty.fvlnaudio");
    f.replaceWithData (block.getData(), block.getSize());

    auto reader = read (f);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 0);
    // No frames means nothing to map, so this gives null although the stream reader opens with
    // length 0.
    EXPECT_EQ (format.createMemoryMappedReader (f), nullptr);
}

TEST_F (FloatAudioFormatTest, TruncatedDataReadsAsSilence)
{
    // Claims 1000 frames, while only one sample follows.
    auto block = makeHeader (FloatAudioFormat::magic, 44100, 1000, 1, 0);
    juce::MemoryOutputStream out (block, true);
    out.writeFloat (0.75f);
    out.flush();
    auto f = folder.getChildFile ("short.fvlnaudio");
    f.replaceWithData (block.getData(), block.getSize());

    auto reader = read (f);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> back (1, 1000);
    back.applyGain (0.0f);
    // A nonzero fill exposes frames the reader leaves untouched: merely stopping at the end of the
    // file would leave 3.0 in frames 1 to 999.
    juce::FloatVectorOperations::fill (back.getWritePointer (0), 3.0f, 1000);
    reader->read (&back, 0, 1000, 0, true, true);
    EXPECT_EQ (back.getSample (0, 0), 0.75f);
    EXPECT_EQ (back.getMagnitude (1, 999), 0.0f);

    // The mapped reader maps only the frames the file holds.
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (f));
    ASSERT_NE (mapped, nullptr);
    // 516 bytes less the 512 of the header leave 4, one mono frame.
    EXPECT_EQ (mapped->lengthInSamples, 1);
}

TEST_F (FloatAudioFormatTest, FileWithoutExtensionIsOpenedByItsMagic)
{
    auto data = ramp (1, 10);
    auto named = write ("x.fvlnaudio", data, 44100.0);
    auto bare = folder.getChildFile ("noextension");
    // The same bytes without an extension, so only the content can select the format.
    ASSERT_TRUE (named.copyFileTo (bare));

    juce::AudioFormat* found = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (bare, found));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (found->getFormatName(), "Fervaline audio file");

    auto text = folder.getChildFile ("notes");
    text.replaceWithText ("just some words, long enough to be a header? no.");
    EXPECT_EQ (AudioFileUtils::createReaderFor (text, found), nullptr);
    // Still set by the successful call above, so this also shows that a refusal resets it.
    EXPECT_EQ (found, nullptr);
}
