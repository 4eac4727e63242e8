/*
 * Tests that AudioFileWriter produces files other programs accept, flushes at the right block,
 * copes with paths it cannot write and rounds samples correctly. The usual path is to write
 * blocks, close the writer, then measure the file with soxi or read it back through the engine.
 * Closing comes first because the file is only complete once the writer is closed or destroyed.
 * The AudioFileManager's cached records also matter: a file rewritten after it was queried needs a
 * forced update before its new length is sure to show.
 */
#include "fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>

using namespace fervaline_engine;

namespace
{
    class AudioFileWriterTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // Drops the shared manager's records before the base class deletes the files they
            // describe.
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        static juce::AudioBuffer<float> tone (int channels, int frames, double rate)
        {
            juce::AudioBuffer<float> b (channels, frames);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    b.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));

            return b;
        }

        /** Writes frames in blocks through one writer; returns the writer (closed). */
        AudioFileWriter::Ptr writeFile (const juce::File& f, juce::AudioFormat* format, int channels, double rate,
                                        int bits, int frames, int quality = 0)
        {
            AudioFileWriter::Ptr w = new AudioFileWriter (AudioFile (f), format, channels, rate, bits, {}, quality);
            EXPECT_TRUE (w->isOpen()) << f.getFullPathName();
            // One block is reused, so the sine starts again every 4096 frames. The tests that use
            // this helper look at lengths and formats, not at a continuous tone.
            auto block = tone (channels, 4096, rate);

            for (int done = 0; done < frames;)
            {
                // The last block is cut to what is left: 48000 frames are eleven blocks of 4096
                // and one of 2944.
                auto n = juce::jmin (4096, frames - done);
                EXPECT_TRUE (w->appendBuffer (block, n));
                done += n;
            }

            // Closed by hand because the returned pointer keeps the writer alive after this
            // function ends.
            w->closeForWriting();
            return w;
        }
    };
}

TEST_F (AudioFileWriterTest, IndependentToolsAcceptEveryWrittenFormat)
{
    auto& formats = AudioFileFormatManager::getInstance();

    struct Case { const char* name; juce::AudioFormat* format; int channels; double rate; int bits; int frames; };
    const Case cases[] =
    {
        { "out.wav",   formats.getWavFormat(),  2, 48000, 24, 48000 },
        { "out.aiff",  formats.getAiffFormat(), 1, 44100, 16, 30000 },
        { "out.flac",  formats.getFlacFormat(), 2, 96000, 24, 50000 },
        { "out.ogg",   formats.getOggFormat(),  2, 44100, 16, 44100 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (c.name);
        // Ogg is the one format here written with a quality setting other than zero.
        writeFile (f, c.format, c.channels, c.rate, c.bits, c.frames, c.format == formats.getOggFormat() ? 4 : 0);

        EXPECT_EQ (soxi (f, "-r"), juce::String ((int) c.rate));
        EXPECT_EQ (soxi (f, "-c"), juce::String (c.channels));
        EXPECT_EQ (soxi (f, "-s"), juce::String (c.frames));

        if (c.format == formats.getFlacFormat())
            run ({ "flac", "-t", "-s", f.getFullPathName() });

        // And the manager reads back what was written.
        auto info = AudioFile (f).getInfo();
        EXPECT_EQ (info.lengthInSamples, c.frames);
        EXPECT_EQ (info.numChannels, c.channels);
    }
}

TEST_F (AudioFileWriterTest, RewritingAFileReplacesItsContent)
{
    auto f = folder.getChildFile ("again.wav");
    auto* wav = AudioFileFormatManager::getInstance().getWavFormat();
    writeFile (f, wav, 2, 44100, 16, 44100);
    // Shorter and with fewer channels than the first file, so leftover or appended frames, or an
    // old header, would show in the counts.
    writeFile (f, wav, 1, 22050, 16, 1000);

    EXPECT_EQ (soxi (f, "-s"), "1000");
    EXPECT_EQ (soxi (f, "-c"), "1");
}

TEST_F (AudioFileWriterTest, FlushesAfterTheBlockThatReaches288000Frames)
{
    AudioFileWriter::Ptr w = new AudioFileWriter (AudioFile (folder.getChildFile ("long.wav")),
                                                  AudioFileFormatManager::getInstance().getWavFormat(), 1, 48000, 16, {}, 0);
    ASSERT_TRUE (w->isOpen());
    juce::AudioBuffer<float> block (1, 512);
    block.clear();

    // The countdown is read before the first block, so that a flush can be recognised by comparing
    // neighbouring values.
    int written = 0, flushes = 0, previous = w->getSamplesUntilFlush();

    while (written < 300000)
    {
        auto n = juce::jmin (512, 300000 - written);
        ASSERT_TRUE (w->appendBuffer (block, n));
        written += n;

        // Appending only lowers the countdown, so a rise means it was reset by a flush.
        if (w->getSamplesUntilFlush() > previous)
        {
            ++flushes;
            // Together these two place the flush at the very block that crosses the limit: 562
            // blocks make 287744 frames and 563 make 288256.
            EXPECT_GE (written, 288000);
            EXPECT_LT (written - n, 288000);
        }

        previous = w->getSamplesUntilFlush();
    }

    // 11744 frames follow the flush, so the countdown should end at 276256. Had the 256 surplus
    // frames been carried over, it would be 276000.
    EXPECT_EQ (flushes, 1);
    // 563 blocks reach 288256 frames; the surplus is not carried over.
    EXPECT_EQ (w->getSamplesUntilFlush(), 288000 - (300000 - 563 * 512));
}

TEST_F (AudioFileWriterTest, CreatesMissingFoldersAndRefusesImpossibleOnes)
{
    auto nested = folder.getChildFile ("a/b/c/deep.wav");
    writeFile (nested, AudioFileFormatManager::getInstance().getWavFormat(), 1, 44100, 16, 100);
    EXPECT_TRUE (nested.existsAsFile());

    auto blocker = folder.getChildFile ("plainfile");
    // An ordinary file now stands where a parent folder would be needed, so the folder cannot be
    // created.
    blocker.replaceWithText ("x");
    AudioFileWriter w (AudioFile (blocker.getChildFile ("inside.wav")),
                       AudioFileFormatManager::getInstance().getWavFormat(), 1, 44100, 16, {}, 0);
    EXPECT_FALSE (w.isOpen());

    juce::AudioBuffer<float> b (1, 10);
    EXPECT_FALSE (w.appendBuffer (b, 10));
    // The cast selects the overload for integer samples. The null channel list does no harm
    // because a writer that is not open refuses the block.
    EXPECT_FALSE (w.appendBuffer ((const int**) nullptr, 10));

    AudioFileWriter noFormat (AudioFile (folder.getChildFile ("x.wav")), nullptr, 1, 44100, 16, {}, 0);
    EXPECT_FALSE (noFormat.isOpen());
}

TEST_F (AudioFileWriterTest, FinishedFileShowsItsLengthAfterAForcedUpdate)
{
    auto f = folder.getChildFile ("grow.fvlnaudio");
    // Made before the file exists, which works because an AudioFile only names a path.
    AudioFile file (f);
    auto* floatFormat = AudioFileFormatManager::getInstance().getFloatFormat();
    writeFile (f, floatFormat, 2, 44100, 32, 1000);
    // Stores a record of 1000 frames, so the second write leaves it out of date.
    EXPECT_EQ (file.getLengthInSamples(), 1000);

    writeFile (f, floatFormat, 2, 44100, 32, 5000);
    // Two writes in quick succession may carry the same modification time, so the update is forced
    // instead of relying on a check for changes.
    AudioFileManager::getInstance().forceFileUpdate (file);
    EXPECT_EQ (file.getLengthInSamples(), 5000);
    EXPECT_TRUE (file.isFloatingPoint());
    EXPECT_EQ (file.getBitsPerSample(), 32);
}

// A file read and written again keeps every sample, and a sample between two steps goes to
// the nearer one: the toolkit's own conversion took a step off positive samples above half
// scale at each write, so a clip's chain of effect steps drifted down a step per step.
TEST_F (AudioFileWriterTest, SamplesOfTheFilesDepthComeBackExactlyAndOthersRoundToTheNearestStep)
{
    auto& formats = AudioFileFormatManager::getInstance();

    struct Case { const char* name; juce::AudioFormat* format; int bits; };
    const Case cases[] =
    {
        { "exact16.wav",  formats.getWavFormat(),  16 },
        { "exact24.wav",  formats.getWavFormat(),  24 },
        { "exact16.aiff", formats.getAiffFormat(), 16 },
        { "exact24.flac", formats.getFlacFormat(), 24 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The size of full scale in steps: 32768 at 16 bits and 8388608 at 24. As a power of two
        // it can divide and multiply without rounding error.
        const double steps = (double) (1 << (c.bits - 1));

        // Steps across the range (both ends among them), then the same plus 0.4 and 0.6 of a step.
        juce::Array<double> inSteps;

        for (double s : { -steps, -steps + 1.0, -0.75 * steps, -1.0, 0.0, 1.0, 0.5 * steps + 1.0, 0.75 * steps, steps - 1.0 })
            inSteps.add (s);

        // Taken before more values are added, so the loop below does not chase the growing array.
        const int exact = inSteps.size();

        // The top value is left out. At 24 bits, 8388607.4 steps becomes 8388607.5 as a float and
        // rounds to 8388608, one more than a signed 24-bit sample can hold.
        for (int i = 0; i < exact - 1; ++i)
            inSteps.add (inSteps[i] + (i % 2 == 0 ? 0.4 : 0.6));

        // Ties go away from zero, and a hair below a tie does not.
        for (double s : { 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.5 - 1.0 / 1048576.0, -0.5 + 1.0 / 1048576.0, 7.5 - 1.0 / 65536.0 })
            inSteps.add (s);

        juce::AudioBuffer<float> block (1, inSteps.size());

        // The values around the ties survive the cast to float: 0.5 - 1/1048576 needs only 19
        // significant bits and a float has 24. A value just under a tie therefore stays under it.
        for (int i = 0; i < inSteps.size(); ++i)
            block.setSample (0, i, (float) (inSteps[i] / steps));

        auto f = folder.getChildFile (c.name);
        {
            AudioFileWriter w (AudioFile (f), c.format, 1, 44100.0, c.bits, {}, 0);
            ASSERT_TRUE (w.isOpen());
            ASSERT_TRUE (w.appendBuffer (block, block.getNumSamples()));
        }

        // The reader comes straight from the format list, so no cached record of the file is
        // involved.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.getReadFormats().createReaderFor (f));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> back (1, block.getNumSamples());
        // A stored step n comes back as n / steps, which a float holds exactly at both depths, so
        // the comparison below needs no tolerance. std::round takes ties away from zero, so 2.5 is
        // expected as 3 and -0.5 as -1.
        ASSERT_TRUE (reader->read (&back, 0, back.getNumSamples(), 0, true, false));

        // The nearest step to the float given (at 24 bits a float near full scale holds half steps).
        for (int i = 0; i < inSteps.size(); ++i)
            EXPECT_EQ (back.getSample (0, i) * steps, std::round ((double) block.getSample (0, i) * steps))
                << "sample " << i << " of " << inSteps[i] << " steps";
    }
}
