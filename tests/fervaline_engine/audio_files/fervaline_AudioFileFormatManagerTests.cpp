/*
 * Checks which audio format the engine picks for a file or a format name, and how a start position
 * is stamped into a wave file. The format tests ask the shared AudioFileFormatManager and create
 * no files, since they compare pointers and lists of names. The BroadcastWaveTest cases work on
 * real files in a scratch folder, one written through AudioFileWriter and the others made with
 * sox. The stamped chunk is decoded by a small Python script, so an error shared by the engine's
 * writing and reading code would still show.
 */
#include "fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

using namespace fervaline_engine;

namespace
{
    // StringArray equality compares order as well as content, so the lists returned here pin the
    // position of a format and not only its presence.
    juce::StringArray namesOf (juce::AudioFormatManager& m)
    {
        juce::StringArray names;

        for (int i = 0; i < m.getNumKnownFormats(); ++i)
            names.add (m.getKnownFormat (i)->getFormatName());

        return names;
    }

    juce::StringArray namesOf (const juce::Array<juce::AudioFormat*>& list)
    {
        juce::StringArray names;

        for (auto* f : list)
            names.add (f->getFormatName());

        return names;
    }
}

TEST (AudioFileFormatManager, RegistersTheFormatsInTheirFixedOrder)
{
    auto& m = AudioFileFormatManager::getInstance();

    // The MP3 encoder joins the write and export lists at their end once registered, which an
    // earlier test in this process may have done.
    juce::StringArray writeNames { "WAV file", "AIFF file", "Fervaline audio file", "Ogg-Vorbis file", "FLAC file" };
    juce::StringArray exportNames { "WAV file", "AIFF file", "Ogg-Vorbis file", "FLAC file" };

    if (m.getLameFormat() != nullptr)
    {
        writeNames.add ("MP3 file");
        exportNames.add ("MP3 file");
    }

    EXPECT_EQ (namesOf (m.getReadFormats()), juce::StringArray ({ "WAV file", "AIFF file", "Fervaline audio file", "Ogg-Vorbis file", "FLAC file", "REX2 file", "MP3 file" }));
    EXPECT_EQ (namesOf (m.getWriteFormats()), writeNames);
    EXPECT_EQ (namesOf (m.getMemoryMappedFormats()), juce::StringArray ({ "WAV file", "AIFF file", "Fervaline audio file" }));
    EXPECT_EQ (namesOf (m.getAllFormats()), juce::StringArray ({ "WAV file", "AIFF file", "Fervaline audio file", "Ogg-Vorbis file", "FLAC file", "REX2 file", "MP3 file" }));
    EXPECT_EQ (namesOf (m.getExportFormats()), exportNames);
    // An assertion rather than an expectation, because the next line follows the pointer.
    ASSERT_NE (m.getRexFormat(), nullptr);
    EXPECT_EQ (m.getRexFormat()->getFormatName(), "REX2 file");
}

TEST (AudioFileFormatManager, ChoosesTheFormatByFileName)
{
    auto& m = AudioFileFormatManager::getInstance();

    struct Case { const char* name; juce::AudioFormat* expected; };
    // A name with no extension goes to the float format, while an unknown extension gives null
    // instead of a default.
    const Case cases[] =
    {
        { "a.wav", m.getWavFormat() },          { "a.bwf", m.getWavFormat() },
        { "a.aif", m.getAiffFormat() },         { "a.aiff", m.getAiffFormat() },
        { "a.fvlnaudio", m.getFloatFormat() },  { "a.freeze", m.getFloatFormat() },
        { "noextension", m.getFloatFormat() },
        { "a.ogg", m.getOggFormat() },          { "a.flac", m.getFlacFormat() },
        { "a.mp3", m.getMp3Format() },          { "a.txt", nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Nothing is created at this path, so the answer has to come from the name alone.
        auto f = juce::File ("/tmp").getChildFile (c.name);
        EXPECT_EQ (m.findFormatFor (f), c.expected);
        EXPECT_EQ (m.canOpen (f), c.expected != nullptr);
    }
}

TEST (AudioFileFormatManager, NamedFormatFallsBackToWav)
{
    auto& m = AudioFileFormatManager::getInstance();

    struct Case { const char* name; juce::AudioFormat* expected; };
    // The match is case-sensitive: "FLAC file" finds the FLAC format, but "flac file" matches
    // nothing and falls back to WAV.
    const Case cases[] =
    {
        { "FLAC file", m.getFlacFormat() },
        { "Fervaline audio file", m.getFloatFormat() },
        { "flac file", m.getWavFormat() },
        { "wav file", m.getWavFormat() },
        { "", m.getWavFormat() },
        { "no such format", m.getWavFormat() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (m.getNamedFormat (c.name), c.expected);
    }
}

//==============================================================================
namespace
{
    class BroadcastWaveTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // The manager outlives the test, so its records are cleared before the folder they
            // refer to is deleted.
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        /** The 64-bit time reference of the bext chunk, found by an independent reader. */
        juce::String readTimeReference (const juce::File& f)
        {
            // RIFF chunks start at byte 12, and each has an 8-byte header followed by data padded
            // to an even length. Within bext the originator takes bytes 256 to 287 and the time
            // reference bytes 338 to 345, low word first. The loop's else branch prints none when
            // the walk ends without finding the chunk.
            auto script = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
pos = 12
while pos + 8 <= len(d):
    tag, size = struct.unpack('<4sI', d[pos:pos + 8])
    if tag == b'bext':
        lo, hi = struct.unpack('<II', d[pos + 8 + 338:pos + 8 + 346])
        print(hi * 2**32 + lo, d[pos + 8 + 256:pos + 8 + 288].rstrip(b'\0').decode())
        break
    pos += 8 + size + (size & 1)
else:
    print('none')
)PY";
            return run ({ "/usr/bin/python3", "-c", script, f.getFullPathName() });
        }
    };
}

TEST_F (BroadcastWaveTest, StampsTheStartPositionIntoTheBextChunk)
{
    auto f = folder.getChildFile ("bwav.wav");

    {
        // The inner scope destroys the writer before another program reads the file.
        AudioFileWriter w (AudioFile (f), AudioFileFormatManager::getInstance().getWavFormat(), 1, 48000, 24,
                           AudioFileUtils::createBroadcastWaveMetadata (1000), 0);
        juce::AudioBuffer<float> b (1, 480);
        b.clear();
        ASSERT_TRUE (w.appendBuffer (b, 480));
    }

    EXPECT_EQ (readTimeReference (f), "1000 fervaline");

    // The position is passed as low word, then high word: 3 * 2^32 + 0x89abcdef is 0x389abcdef, or
    // 15194639855. A value above 32 bits shows that the high word is stored too.
    AudioFileUtils::setBWAVStartSamplePosition (f, 0x89abcdefu, 0x3u);
    EXPECT_EQ (readTimeReference (f), juce::String ((juce::int64) 0x389abcdefLL) + " fervaline");
    EXPECT_EQ (soxi (f, "-s"), "480");
}

TEST_F (BroadcastWaveTest, LeavesFilesWithoutBextUntouched)
{
    struct Case { const char* name; bool isWave; };
    const Case cases[] = { { "plain.wav", true }, { "plain.aiff", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = makeTone (c.name, 44100, 1, 0.1);
        EXPECT_EQ (AudioFileUtils::isWavFile (f), c.isWave);

        // Whole files are compared byte for byte, so a rewritten header would fail the test even
        // with equal audio.
        juce::MemoryBlock before, after;
        f.loadFileAsData (before);
        AudioFileUtils::setBWAVStartSamplePosition (f, 1234, 0);
        f.loadFileAsData (after);
        EXPECT_TRUE (before == after);
    }

    // The extension is not enough: the file has to exist.
    EXPECT_FALSE (AudioFileUtils::isWavFile (folder.getChildFile ("missing.wav")));
}

TEST_F (BroadcastWaveTest, OpensMappedReadersOnlyForMappableFormats)
{
    struct Case { const char* name; bool mappable; };
    const Case cases[] = { { "m.wav", true }, { "m.aiff", true }, { "m.flac", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = makeTone (c.name, 44100, 2, 0.2);
        // Starts as null so that a refusal can be seen: for FLAC both the reader and the format
        // stay null.
        juce::AudioFormat* format = nullptr;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (AudioFileUtils::createMemoryMappedReader (f, format));
        EXPECT_EQ (reader != nullptr, c.mappable);
        EXPECT_EQ (format != nullptr, c.mappable);
    }
}
