/*
 * Tests the file operations of AudioFileUtils: reversing, finding the non-silent range, copying a
 * section and trimming silence. The sources are mostly synthesized sample by sample through
 * AudioFileWriter, so the expected frames can be worked out exactly, and the results are read back
 * through the engine or measured with soxi and flac. Failure is reported by return value: false
 * from a reverse, an empty range from a search or trim, and -1 from a copy.
 */
#include "fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>

using namespace fervaline_engine;

namespace
{
    class AudioFileUtilsTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // Clears the shared manager's records while the folder still exists, so none of them
            // carries over into another test.
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        /** Writes a file through the engine's writer from a function of (channel, frame). */
        juce::File writeFile (const juce::String& name, int channels, int frames, int bits,
                              std::function<float (int, int)> sample)
        {
            auto f = folder.getChildFile (name);
            // The extension in the name picks the format, so "ramp.flac" gives a FLAC file and
            // "burst.fvlnaudio" a float one.
            auto* format = AudioFileFormatManager::getInstance().findFormatFor (f);
            // The writer is a local, so it is destroyed on return and the caller gets a finished
            // file.
            AudioFileWriter w (AudioFile (f), format, channels, 44100, bits, {}, 0);
            EXPECT_TRUE (w.isOpen());
            juce::AudioBuffer<float> b (channels, frames);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    b.setSample (c, i, sample (c, i));

            EXPECT_TRUE (w.appendBuffer (b, frames));
            return f;
        }

        // Gives a buffer with no samples when the file cannot be opened, so callers assert the
        // sample count before they look at samples.
        static juce::AudioBuffer<float> readAll (const juce::File& f)
        {
            juce::AudioFormat* format = nullptr;
            std::unique_ptr<juce::AudioFormatReader> r (AudioFileUtils::createReaderFor (f, format));
            juce::AudioBuffer<float> b;

            if (r != nullptr)
            {
                b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
                r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
            }

            return b;
        }

        /** Silence, then a tone of 0.5 over [1000, 2000), then silence, 3000 frames in all. */
        juce::File writeBurst (const juce::String& name, int bits)
        {
            // The upper bound is exclusive: frame 1999 is the last one at 0.5 and frame 2000 is
            // silent again.
            return writeFile (name, 1, 3000, bits, [] (int, int i) { return i >= 1000 && i < 2000 ? 0.5f : 0.0f; });
        }
    };

    struct StoppedJob  : public juce::ThreadPoolJob
    {
        // The exit flag is set at construction, so code that polls the job sees a cancelled job
        // from its first look. The job is never given to a thread pool; runJob is there because
        // the base class requires it.
        StoppedJob()  : juce::ThreadPoolJob ("stopped") { signalJobShouldExit(); }
        JobStatus runJob() override     { return jobHasFinished; }
    };
}

TEST_F (AudioFileUtilsTest, ReversesAFileAcrossItsBlocks)
{
    // 100000 is 65536 + 34464, so the length is no multiple of 65536. Reversed frames 34463 and
    // 34464 come from source frames 65536 and 65535, the pair where a mistake at such a boundary
    // would show.
    const int frames = 100000;
    // Dividing by a power of two keeps the values exact in a float, which allows the comparison
    // with == below. The second channel rises twice as fast, so swapped channels would be noticed;
    // it ends near 1.53, above full scale, which the 32-bit file has to keep.
    auto source = writeFile ("ramp.wav", 2, frames, 32, [] (int c, int i) { return (float) (c + 1) * (float) i / 131072.0f; });
    AudioFile destination (folder.getChildFile ("reversed.wav"));

    float progress = 0.0f;
    ASSERT_TRUE (AudioFileUtils::reverse (source, destination, progress, nullptr, true));
    EXPECT_EQ (progress, 1.0f);

    auto original = readAll (source), reversed = readAll (destination.getFile());
    ASSERT_EQ (reversed.getNumSamples(), frames);

    for (int c = 0; c < 2; ++c)
        for (int i : { 0, 1, 34463, 34464, 65535, frames - 1 })
            EXPECT_EQ (reversed.getSample (c, i), original.getSample (c, frames - 1 - i)) << "frame " << i;

    EXPECT_EQ (soxi (destination.getFile(), "-s"), juce::String (frames));
}

TEST_F (AudioFileUtilsTest, ReversesCompressedFilesThroughATemporaryWave)
{
    // A step of 1/128 is 256 steps at 16 bits, so the source itself loses nothing when it is
    // stored.
    auto source = writeFile ("ramp.flac", 1, 5000, 16, [] (int, int i) { return (float) (i % 100) / 128.0f; });
    AudioFile destination (folder.getChildFile ("reversed.wav"));
    float progress = 0.0f;
    ASSERT_TRUE (AudioFileUtils::reverse (source, destination, progress, nullptr, true));

    EXPECT_EQ (soxi (destination.getFile(), "-t"), "wav");
    // The tolerance of 1.0e-4 used below is a little over three 16-bit steps of 1/32768.
    auto original = readAll (source), reversed = readAll (destination.getFile());
    ASSERT_EQ (reversed.getNumSamples(), 5000);
    // Two 16-bit conversions on the way may move a sample by a step or two.
    for (int i : { 0, 1, 2500, 4999 })
        EXPECT_NEAR (reversed.getSample (0, i), original.getSample (0, 4999 - i), 1.0e-4) << "frame " << i;
}

TEST_F (AudioFileUtilsTest, ReverseFailsCleanlyOnBadInput)
{
    float progress = 0.0f;
    AudioFile destination (folder.getChildFile ("out.wav"));
    EXPECT_FALSE (AudioFileUtils::reverse (folder.getChildFile ("missing.wav"), destination, progress, nullptr, true));

    auto source = writeBurst ("burst.wav", 16);
    // The source is a good file this time, so the failure can only come from the cancelled job.
    StoppedJob job;
    EXPECT_FALSE (AudioFileUtils::reverse (source, destination, progress, &job, true));
}

TEST_F (AudioFileUtilsTest, FindsTheNonSilentRange)
{
    struct Case { const char* name; int bits; float thresholdDb; juce::Range<juce::int64> expected; };
    // The range ends at 1999, the index of the last loud frame, so its length is 999. A threshold
    // of -6 dB is a gain of about 0.501, just above the tone's 0.5, so nothing counts as loud; -70
    // dB is about 0.0003.
    const Case cases[] =
    {
        { "16-bit at -70 dB",   16, -70.0f, { 1000, 1999 } },
        { "float at -70 dB",    32, -70.0f, { 1000, 1999 } },
        { "-6 dB hears nothing", 16, -6.0f, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = writeBurst (c.bits == 32 ? "burst.fvlnaudio" : "burst.wav", c.bits);
        EXPECT_EQ (AudioFileUtils::findNonSilentRange (f, c.thresholdDb), c.expected);
    }

    // Silence and a missing file give the same answer, an empty range, so a caller cannot tell
    // them apart by it.
    auto silent = writeFile ("silent.wav", 2, 500, 16, [] (int, int) { return 0.0f; });
    EXPECT_TRUE (AudioFileUtils::findNonSilentRange (silent, -70.0f).isEmpty());
    EXPECT_TRUE (AudioFileUtils::findNonSilentRange (folder.getChildFile ("missing.wav"), -70.0f).isEmpty());
}

TEST_F (AudioFileUtilsTest, CopiesSectionsIntoNewFiles)
{
    auto source = makeTone ("tone.wav", 44100, 2, 1.0);

    auto sameKind = folder.getChildFile ("copy.wav");
    // Copying the full length into the same kind of file must give the same bytes, header
    // included.
    EXPECT_EQ (AudioFileUtils::copySectionToNewFile (source, sameKind, { 0, 44100 }), 44100);
    EXPECT_TRUE (sameKind.hasIdenticalContentTo (source));

    auto aiff = folder.getChildFile ("copy.aif");
    EXPECT_EQ (AudioFileUtils::copySectionToNewFile (source, aiff, { 0, 44100 }), 44100);
    EXPECT_EQ (soxi (aiff, "-t"), "aiff");
    EXPECT_EQ (soxi (aiff, "-s"), "44100");

    auto part = folder.getChildFile ("part.flac");
    // This overload takes seconds: 0.25 to 0.75 at 44100 Hz is frames 11025 to 33075, or 22050
    // frames.
    EXPECT_EQ (AudioFileUtils::copySectionToNewFile (source, part, 0.25, 0.75), 22050);
    EXPECT_EQ (soxi (part, "-s"), "22050");
    // The flac tool decodes the file to test it, and run fails the test if it exits with an error.
    run ({ "flac", "-t", "-s", part.getFullPathName() });

    struct Case { const char* name; juce::File from; juce::Range<juce::int64> range; };
    const Case bad[] =
    {
        { "empty range",        source, {} },
        { "missing source",     folder.getChildFile ("missing.wav"), { 0, 10 } },
        { "unknown destination kind", source, { 0, 10 } },
    };

    for (auto& c : bad)
    {
        SCOPED_TRACE (c.name);
        // The case is recognised by its label, so the text here has to match the table. The .txt
        // name has no audio format.
        auto dest = folder.getChildFile (juce::String (c.name) == "unknown destination kind" ? "out.txt" : "out.wav");
        EXPECT_EQ (AudioFileUtils::copySectionToNewFile (c.from, dest, c.range), -1);
    }

    EXPECT_EQ (AudioFileUtils::copySectionToNewFile (source, folder.getChildFile ("x.wav"), 0.5, 0.5), -1);
}

TEST_F (AudioFileUtilsTest, TrimsSilenceInPlace)
{
    auto f = writeBurst ("trim.wav", 24);
    AudioFile file (f);
    // This query caches the old length. Without it the later 999 would be a first read and would
    // not show that the record was refreshed.
    EXPECT_EQ (file.getLengthInSamples(), 3000);

    // The returned range counts frames of the file as it was before the trim.
    EXPECT_EQ (AudioFileUtils::trimSilenceInPlace (f, -70.0f), juce::Range<juce::int64> (1000, 1999));
    EXPECT_EQ (soxi (f, "-s"), "999");
    EXPECT_EQ (file.getLengthInSamples(), 999);   // the manager was told

    auto silent = writeFile ("silent.wav", 1, 500, 16, [] (int, int) { return 0.0f; });
    // With nothing loud to keep, the file must stay as it is, byte for byte, rather than be cut to
    // zero length.
    juce::MemoryBlock before, after;
    silent.loadFileAsData (before);
    EXPECT_TRUE (AudioFileUtils::trimSilenceInPlace (silent, -70.0f).isEmpty());
    silent.loadFileAsData (after);
    EXPECT_TRUE (before == after);
}
