#include "fervaline_AudioFileTestSupport.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileLimits.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/audio_files/fervaline_FloatAudioFormat.h>
#include <fervaline_engine/utilities/fervaline_OutsideText.h>

using namespace fervaline_engine;

namespace
{
    class HostileAudioFile  : public fervaline_test::AudioFileTest {};

    /** A WAV file written field by field, so that every field can lie. */
    struct WavBytes
    {
        int format = 1, channels = 2, rate = 44100, bits = 16;
        juce::uint32 claimedDataSize = 0xffffffff;   // ~0u: the real size
        int dataBytes = 400;
        bool rf64 = false;
        juce::uint64 rf64DataSize = 0;
        int secondFmtAfterData = 0;   // its format tag (0: none)
        const char* chunkAfterData = nullptr;   // "LIST" (an adtl list) or another type, with 16 bytes
        juce::uint32 chunkSize = 0;             // and the size it claims

        juce::MemoryBlock make() const
        {
            juce::MemoryOutputStream out;
            out.write (rf64 ? "RF64" : "RIFF", 4);
            out.writeInt (-1);
            out.write ("WAVE", 4);

            if (rf64)
            {
                out.write ("ds64", 4);
                out.writeInt (28);
                out.writeInt64 ((juce::int64) (rf64DataSize + 100));
                out.writeInt64 ((juce::int64) rf64DataSize);
                out.writeInt64 (0);
                out.writeInt (0);
            }

            auto writeFmt = [&] (int tag, int ch, int b)
            {
                out.write ("fmt ", 4);
                out.writeInt (16);
                out.writeShort ((short) tag);
                out.writeShort ((short) ch);
                out.writeInt (rate);
                out.writeInt (rate * ch * b / 8);
                out.writeShort ((short) (ch * b / 8));
                out.writeShort ((short) b);
            };

            writeFmt (format, channels, bits);
            out.write ("data", 4);
            out.writeInt (rf64 ? -1 : (int) (claimedDataSize == 0xffffffff ? (juce::uint32) dataBytes : claimedDataSize));

            for (int i = 0; i < dataBytes; ++i)
                out.writeByte ((char) (i * 7));

            if (secondFmtAfterData != 0)
                writeFmt (secondFmtAfterData, channels, bits);

            if (chunkAfterData != nullptr)
            {
                out.write (chunkAfterData, 4);
                out.writeInt ((int) chunkSize);
                out.write ("adtlnote", 8);
                out.writeInt (8);
                out.writeInt (1);
                out.write ("abc", 4);
            }

            return out.getMemoryBlock();
        }
    };

    /** An AIFF file's FORM header and a mono 16-bit COMM chunk of 100 frames at 44.1 kHz (the
        rate's exponent's high byte as given, 0x40 for a sound one). */
    void writeAiffStart (juce::MemoryOutputStream& out, juce::uint8 rateExponentHigh)
    {
        out.write ("FORM", 4);
        out.writeIntBigEndian (0);   // set by finishAiff
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian (1);
        out.writeIntBigEndian (100);
        out.writeShortBigEndian (16);
        const juce::uint8 rate[10] = { rateExponentHigh, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };   // 44100
        out.write (rate, 10);
    }

    /** Ends the file with 200 bytes of sound data and sets the FORM size to what was written. */
    juce::MemoryBlock finishAiff (juce::MemoryOutputStream& out)
    {
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + 200);
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);

        for (int i = 0; i < 200; ++i)
            out.writeByte ((char) i);

        auto bytes = out.getMemoryBlock();
        auto formSize = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) bytes.getSize() - 8);
        std::memcpy (static_cast<char*> (bytes.getData()) + 4, &formSize, 4);
        return bytes;
    }
}

// Headers that lie: channel counts and rates out of range are refused before anything is sized,
// and lengths beyond what the file holds are cut to it, so whole-file work stays short.
TEST_F (HostileAudioFile, HeadersAreCheckedAgainstLimitsAndTheFileSize)
{
    fervaline_test::LogCapture log;

    // "logged": refused by our check (the toolkit's own refusals are silent).
    struct Case { const char* name; WavBytes wav; bool opens; juce::int64 maxLength; bool logged = false; };
    const Case cases[] = {
        { "control: a plain file",   {},                                                         true,  100 },
        { "32767 channels",          { .channels = 32767 },                                      false, 0, true },
        { "a rate of 0",             { .rate = 0 },                                              false, 0 },
        { "a rate of 2^31 - 1",      { .rate = 0x7fffffff },                                     false, 0, true },
        { "4 bits per sample",       { .channels = 1, .bits = 4 },                               false, 0 },
        { "data size 2^32 - 2",      { .claimedDataSize = 0xfffffffe },                          true,  111 },
        { "RF64 size 2^62",          { .rf64 = true, .rf64DataSize = (juce::uint64) 1 << 62 },   true,  120 },
        { "short extensible format after the data (frame size 0)", { .secondFmtAfterData = 0xfffe }, false, 0, true },
        { "a second format chunk",   { .secondFmtAfterData = 1 },                                false, 0, true },
        { "control: a LIST chunk that fits", { .chunkAfterData = "LIST", .chunkSize = 20 },     true,  100 },
        { "a LIST chunk to 4 GB",    { .chunkAfterData = "LIST", .chunkSize = 0xfffffff0 },     false, 0, true },
        { "a cue chunk of 2 GB",     { .chunkAfterData = "cue ", .chunkSize = 0x7ffffff0 },     false, 0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (juce::String ("case") + juce::String (&c - cases) + ".wav");
        auto bytes = c.wav.make();
        f.replaceWithData (bytes.getData(), bytes.getSize());
        log.clear();

        juce::AudioFormat* format = nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
        EXPECT_EQ (reader != nullptr, c.opens);

        if (reader != nullptr)
        {
            EXPECT_LE (reader->lengthInSamples, c.maxLength);
            EXPECT_LE (reader->numChannels, (unsigned int) AudioFileLimits::maxChannels);
        }

        EXPECT_EQ (log.hasError(), c.logged);

        auto start = fervaline_test::getThreadCpuMilliseconds();
        auto info = AudioFileInfo::readFrom (AudioFile (f));
        AudioFileUtils::findNonSilentRange (f, -60.0f);
        EXPECT_LE (info.lengthInSamples, c.maxLength);
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);
    }
}

// The toolkit's FLAC reader takes a stream header met while decoding as the file's new length: a
// 195-byte file found by the fuzz target claims 118528 frames at its start and 2^32 - 1 midway.
// Whole-file work keeps to the length checked when the file was opened (before: 2 s of scanning).
TEST_F (HostileAudioFile, AStreamHeaderMetWhileDecodingDoesNotLengthenWholeFileWork)
{
    juce::MemoryBlock input;
    ASSERT_TRUE (fervaline_test::getTestSourceFolder().getChildFile ("fuzz/corpus/AudioFile/flac-with-a-stream-header-midway.bin")
                     .loadFileAsData (input));
    auto f = folder.getChildFile ("midway.flac");
    f.replaceWithData (static_cast<const char*> (input.getData()) + 1, input.getSize() - 1);   // the first byte picks the target's extension

    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
    ASSERT_NE (reader, nullptr);
    const auto checked = reader->lengthInSamples;
    EXPECT_LE (checked, f.getSize() * AudioFileLimits::maxFramesPerCompressedByte);

    // Control: read to its end, the toolkit's reader does claim far more than it was checked for.
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, 32768);

    for (juce::int64 pos = 0; pos < checked; pos += 32768)
        reader->read (&buffer, 0, (int) juce::jmin ((juce::int64) 32768, checked - pos), pos, true, true);

    EXPECT_GT (reader->lengthInSamples, 1000 * checked);

    auto start = fervaline_test::getThreadCpuMilliseconds();
    EXPECT_TRUE (AudioFileUtils::findNonSilentRange (f, -40.0f).isEmpty());
    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);
}

// The engine's raw float format: a frame count the file cannot hold reads only what is there.
TEST_F (HostileAudioFile, FloatFormatLengthIsWhatTheBytesHold)
{
    FloatAudioFormat format;

    struct Case { const char* name; int numFrames; int channels; int dataBytes; juce::int64 expected; };
    const Case cases[] = {
        { "control: honest",      10,         2, 80, 10 },
        { "2^31 - 1 frames",      0x7fffffff, 2, 80, 10 },
        { "more than held",       50,         1, 80, 20 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryOutputStream out;
        out.writeInt ((int) FloatAudioFormat::magic);
        out.writeInt (FloatAudioFormat::headerSize);
        out.writeInt (44100);
        out.writeInt (c.numFrames);
        out.writeShort ((short) c.channels);
        out.writeShort (0);

        while (out.getPosition() < FloatAudioFormat::headerSize)
            out.writeByte (0);

        for (int i = 0; i < c.dataBytes; ++i)
            out.writeByte (0);

        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (out.getMemoryBlock(), true), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.expected);
    }
}

// Metadata from outside: 65535 markers copy in one pass, broken texts become valid, and counts
// handed to a writer are held to the entries present (a cue count of 2^31 would size the chunk).
TEST_F (HostileAudioFile, MetadataIsCopiedLinearlyCheckedAndCountedAsPresent)
{
    juce::StringPairArray many;
    std::unordered_map<juce::String, juce::String> bulk;

    for (int i = 0; i < 65535; ++i)
        bulk["Marker" + juce::String (i) + "Name"] = "m" + juce::String (i);

    many.addUnorderedMap (bulk);

    // A third of a second here when idle; the key-by-key copy is quadratic (2 billion key comparisons).
    auto start = fervaline_test::getThreadCpuMilliseconds();
    auto copied = AudioFileLimits::readMetadata (many);
    EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 5000.0);
    EXPECT_EQ (copied.size(), 65535);
    EXPECT_EQ (copied["marker77name"], "m77");   // still case-insensitive

    juce::StringPairArray cues;
    cues.set ("NumCuePoints", "2147483648");
    cues.set ("Cue0Identifier", "1");
    cues.set ("Cue1Identifier", "2");
    cues.set ("NumCueLabels", "-5");
    cues.set ("NumSampleLoops", "1");
    cues.set ("Loop0Identifier", "0");
    cues.set ("title", juce::String (juce::CharPointer_UTF8 ("x\xc0\x80y")));

    auto forWriting = AudioFileLimits::metadataForWriting (cues);
    EXPECT_EQ (forWriting["NumCuePoints"], "2");
    EXPECT_EQ (forWriting["NumCueLabels"], "0");
    EXPECT_EQ (forWriting["NumSampleLoops"], "1");
    auto title = forWriting["title"];
    EXPECT_TRUE (OutsideText::isValidUTF8 (title.toRawUTF8(), std::strlen (title.toRawUTF8())));

    // Through a real writer: the file gets two cues, not 2^31.
    juce::WavAudioFormat wav;
    auto f = folder.getChildFile ("cues.wav");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (AudioFileUtils::createWriterFor (f, &wav, 1, 44100, 16, cues, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (1, 100);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 100);
    }

    EXPECT_LT (f.getSize(), 4096);
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues["NumCuePoints"], "2");
}

// AIFF: a chunk that claims more than the file holds is refused before the toolkit allocates it,
// and a header whose rate is broken gives no mapped reader (the toolkit's would read a flag it
// never set).
TEST_F (HostileAudioFile, AiffChunksAndHeadersAreCheckedBeforeTheToolkitReads)
{
    fervaline_test::LogCapture log;

    auto aiff = [] (juce::uint8 rateExponentHigh, const char* extraChunk, juce::uint32 extraSize)
    {
        juce::MemoryOutputStream out;
        writeAiffStart (out, rateExponentHigh);

        if (extraChunk != nullptr)
        {
            out.write (extraChunk, 4);
            out.writeIntBigEndian ((int) extraSize);
            out.writeIntBigEndian (0);
        }

        return finishAiff (out);
    };

    struct Case { const char* name; juce::MemoryBlock bytes; bool opens; bool logged; };
    const Case cases[] = {
        { "control: a plain file",    aiff (0x40, nullptr, 0),          true,  false },
        { "control: an INST chunk",   aiff (0x40, "INST", 4),           true,  false },
        { "an INST chunk of 2.5 GB",  aiff (0x40, "INST", 0x95655f57),  false, true },
        { "a broken rate",            aiff (0x80, nullptr, 0),          false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (juce::String ("case") + juce::String (&c - cases) + ".aif");
        f.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        log.clear();

        juce::AudioFormat* format = nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (AudioFileUtils::createMemoryMappedReader (f, format));
        EXPECT_EQ (reader != nullptr, c.opens);
        EXPECT_EQ (mapped != nullptr, c.opens);
        EXPECT_EQ (log.hasError(), c.logged);

        if (reader != nullptr)
            EXPECT_EQ (reader->lengthInSamples, 100);
    }
}

// Marker and comment chunks: the toolkit reads as many entries as a chunk's count claims, a read
// call per field, whatever the chunk holds; thousands of small chunks claiming 65535 each kept it
// busy for minutes. A count the chunk cannot hold is refused; honest chunks, however many, read.
TEST_F (HostileAudioFile, ThousandsOfMarkerChunksReadOrAreRefusedQuickly)
{
    fervaline_test::LogCapture log;

    auto aiff = [] (const char* chunkType, int numChunks, int claimedEntries, int heldEntries)
    {
        juce::MemoryOutputStream out;
        writeAiffStart (out, 0x40);

        for (int i = 0; i < numChunks; ++i)
        {
            // Each entry 8 bytes: a marker's id, position and empty name; a comment's time,
            // marker and empty text.
            out.write (chunkType, 4);
            out.writeIntBigEndian (2 + 8 * heldEntries);
            out.writeShortBigEndian ((short) claimedEntries);

            for (int e = 0; e < heldEntries; ++e)
            {
                out.writeShortBigEndian ((short) (e + 1));
                out.writeIntBigEndian (10 * e);
                out.writeShortBigEndian (0);
            }
        }

        return finishAiff (out);
    };

    struct Case { const char* name; juce::MemoryBlock bytes; bool opens; const char* numCues; };
    const Case cases[] = {
        { "5000 marker chunks of 2 markers",          aiff ("MARK", 5000, 2, 2),     true,  "2" },
        { "5000 marker chunks claiming 65535",        aiff ("MARK", 5000, 65535, 0), false, nullptr },
        { "one marker chunk claiming 3 of 2",         aiff ("MARK", 1, 3, 2),        false, nullptr },
        { "5000 comment chunks claiming 65535",       aiff ("COMT", 5000, 65535, 0), false, nullptr },
        { "control: 5000 comment chunks of 1",        aiff ("COMT", 5000, 1, 1),     true,  nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (juce::String ("markers") + juce::String (&c - cases) + ".aif");
        f.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        log.clear();

        const auto start = fervaline_test::getThreadCpuMilliseconds();
        juce::AudioFormat* format = nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (AudioFileUtils::createMemoryMappedReader (f, format));
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);

        EXPECT_EQ (reader != nullptr, c.opens);
        EXPECT_EQ (mapped != nullptr, c.opens);
        EXPECT_EQ (log.hasError(), ! c.opens);

        if (reader != nullptr && c.numCues != nullptr)
        {
            EXPECT_EQ (reader->metadataValues["NumCuePoints"], c.numCues);
            EXPECT_EQ (reader->metadataValues["Cue1Offset"], "10");
        }
    }
}
