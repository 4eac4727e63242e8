#include "fervaline_AudioFileTestSupport.h"
#include "../../helpers/fervaline_FilePageDrop.h"
#include <fervaline_engine/audio_files/fervaline_LockedPages.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>

#include <thread>

using namespace fervaline_engine;

namespace
{
    class AudioFileCacheTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            cache().setCacheSizeSamples (AudioFileCache::defaultCacheSizeSamples);
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        static AudioFileCache& cache()      { return AudioFileManager::getInstance().getCache(); }

        /** The file's frames as the toolkit's stream reader gives them (not the mapped path). */
        static juce::AudioBuffer<float> readWhole (const juce::File& f)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));
            juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
            return b;
        }

        /** Waits until two refresh passes have ended: the refresher has seen what the readers do now. */
        static bool waitForTwoRefreshPasses()
        {
            auto target = cache().getNumRefreshPasses() + 2;

            for (auto deadline = juce::Time::getMillisecondCounter() + 10000; juce::Time::getMillisecondCounter() < deadline;)
            {
                if (cache().getNumRefreshPasses() >= target)
                    return true;

                juce::Thread::sleep (5);
            }

            return false;
        }

        /** A reader of the file that has been read once, so that its first block is mapped. */
        static AudioFileCache::Reader::Ptr openMapped (const juce::File& f)
        {
            auto r = cache().createReader (AudioFile (f));
            juce::AudioBuffer<float> b (2, 16);

            if (r != nullptr)
            {
                r->setReadPosition (0);
                EXPECT_TRUE (r->readSamples (16, b, 0, true, true, 2000));
            }

            return r;
        }
    };
}

TEST_F (AudioFileCacheTest, ReadsMatchTheFileInEveryFormatAndPosition)
{
    struct Case { const char* name; int channels; int bits; juce::int64 position; int loopLength; };
    const Case cases[] = {
        { "mono16.wav",   1, 16,  1000, 0 },
        { "stereo24.wav", 2, 24,  -100, 0 },    // 100 zeros, then the file's first frames
        { "stereo24.wav", 2, 24, 43900, 0 },    // runs past the end: zeros
        { "stereo16.aiff", 2, 16,  500, 0 },
        { "float.wav",    2, 32,   700, 0 },
        { "tone.flac",    2, 16,  2000, 0 },    // not mappable: the buffering fallback
        { "stereo16.wav", 2, 16,   300, 1 },    // a loop of one frame is silent
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.position));
        auto f = folder.getChildFile (c.name);

        if (! f.existsAsFile())
        {
            juce::StringArray args { "sox", "-n", "-r", "44100", "-c", juce::String (c.channels), "-b", juce::String (c.bits) };

            if (juce::String (c.name).startsWith ("float"))
                args.addArray ({ "-e", "floating-point" });

            args.addArray ({ f.getFullPathName(), "synth", "1", "sine", "440", "sine", "660" });
            run (args);
        }

        auto expected = readWhole (f);
        auto reader = cache().createReader (AudioFile (f));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getNumChannels(), c.channels);
        EXPECT_EQ (reader->getSampleRate(), 44100.0);

        if (c.loopLength > 0)
            reader->setLoopRange (c.position, c.position + c.loopLength);

        constexpr int num = 512;
        juce::AudioBuffer<float> out (2, num);
        out.clear();
        reader->setReadPosition (c.position);
        ASSERT_TRUE (reader->readSamples (num, out, 0, true, true, 3000));

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < num; ++i)
            {
                auto frame = c.position + i;
                auto want = 0.0f;

                if (c.loopLength == 0 && frame >= 0 && frame < expected.getNumSamples())
                    want = expected.getSample (juce::jmin (ch, expected.getNumChannels() - 1), (int) frame);

                ASSERT_NEAR (out.getSample (ch, i), want, 1.0e-6f) << "channel " << ch << " frame " << frame;
            }
        }
    }
}

// Mapped 24-bit WAVs are read without the toolkit's reader, whose generic conversion was slow:
// what comes out must be what that reader gives, bit for bit, for any channel count and place
// (an AIFF, big-endian, is the toolkit's path, the same comparison holding).
TEST_F (AudioFileCacheTest, A24BitWavReadsBitForBitAsTheMappedReaderGivesIt)
{
    // Stereo reads four frames at a time, then one at a time: lengths with every remainder, and
    // one that ends at the file's last frame.
    struct Case { const char* name; int channels; const char* type; juce::int64 position; int num; };
    const Case cases[] = {
        { "mono24.wav",    1, "wavpcm",  1000, 700 },
        { "stereo24.wav",  2, "wavpcm",    37, 700 },
        { "stereo24.wav",  2, "wavpcm",    38, 701 },
        { "stereo24.wav",  2, "wavpcm",     0, 3 },
        { "stereo24.wav",  2, "wavpcm", 44100 - 7, 7 },
        { "three24.wav",   3, "wav",    20000, 700 },
        { "stereo24.aiff", 2, "aiff",     500, 700 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.position) + ", " + juce::String (c.num) + " frames");
        auto f = folder.getChildFile (c.name);

        if (! f.existsAsFile())
            run ({ "sox", "-n", "-r", "44100", "-c", juce::String (c.channels), "-b", "24", "-t", c.type, f.getFullPathName(),
                   "synth", "1", "sine", "440", "sine", "660", "sine", "1000", "vol", "0.99" });

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (formats.findFormatForFileExtension (f.getFileExtension())
                                                                         ->createMemoryMappedReader (f));
        ASSERT_NE (mapped, nullptr);
        ASSERT_TRUE (mapped->mapEntireFile());

        const int num = c.num;
        std::vector<int> want[2] = { std::vector<int> (num), std::vector<int> (num) };
        int* wantChannels[] = { want[0].data(), want[1].data() };
        ASSERT_TRUE (mapped->readSamples (wantChannels, 2, 0, c.position, num));

        auto reader = cache().createReader (AudioFile (f));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> out (2, num);
        reader->setReadPosition (c.position);
        ASSERT_TRUE (reader->readSamples (num, out, 0, true, true, 3000));

        for (int ch = 0; ch < 2; ++ch)
        {
            // The file's only channel plays on both.
            const auto& from = want[c.channels == 1 ? 0 : ch];

            for (int i = 0; i < num; ++i)
                ASSERT_EQ (out.getSample (ch, i), (float) from[(size_t) i] * (1.0f / 2147483648.0f)) << "channel " << ch << " frame " << i;
        }

        EXPECT_NE (want[0][num / 2], want[1][num / 2]) << "the channels differ, so that a mix-up shows";
    }
}

TEST_F (AudioFileCacheTest, ChoosesChannelsAsAsked)
{
    auto f = folder.getChildFile ("lr.wav");   // left 0.25, right -0.5
    {
        juce::AudioBuffer<float> source (2, 24000);
        source.clear();
        juce::FloatVectorOperations::fill (source.getWritePointer (0), 0.25f, 24000);
        juce::FloatVectorOperations::fill (source.getWritePointer (1), -0.5f, 24000);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(), 48000, 2, 24, {}, 0));
        w->writeFromAudioSampleBuffer (source, 0, 24000);
    }

    struct Case { int destChannels; bool left, right; float first, second; };
    const Case cases[] = {
        { 2, true,  true,  0.25f, -0.5f },
        { 2, true,  false, 0.25f, 0.25f },
        { 2, false, true,  -0.5f, -0.5f },
        { 1, true,  true,  0.25f, 0.0f },
        { 1, false, true,  -0.5f, 0.0f },
    };

    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.destChannels) + (c.left ? " L" : "") + (c.right ? " R" : ""));
        juce::AudioBuffer<float> out (c.destChannels, 64);
        out.clear();
        reader->setReadPosition (10);
        ASSERT_TRUE (reader->readSamples (64, out, 0, c.left, c.right, 2000));
        EXPECT_NEAR (out.getSample (0, 63), c.first, 1.0e-6f);

        if (c.destChannels > 1)
            EXPECT_NEAR (out.getSample (1, 63), c.second, 1.0e-6f);
    }
}

TEST_F (AudioFileCacheTest, MonoFileFillsBothChannels)
{
    auto f = makeTone ("mono.wav", 44100, 1, 0.5);
    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> out (2, 256);
    out.clear();
    reader->setReadPosition (100);
    ASSERT_TRUE (reader->readSamples (256, out, 0, true, true, 2000));

    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.1f);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
}

TEST_F (AudioFileCacheTest, LoopWrapsNeverMissAcrossBlocks)
{
    cache().setCacheSizeSamples (48000);
    auto f = makeTone ("long.wav", 48000, 2, 5.0);    // five blocks of 48000 frames
    auto expected = readWhole (f);

    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);

    const juce::int64 loopStart = 1000, loopEnd = 200000;   // first block ... fifth block
    reader->setLoopRange (loopStart, loopEnd);
    cache().getAndClearMissedRead();

    juce::AudioBuffer<float> out (2, 4096);

    auto check = [&] (juce::int64 before)
    {
        auto frame = before + 4095;
        frame = frame >= loopEnd ? frame - (loopEnd - loopStart) : frame;
        ASSERT_NEAR (out.getSample (1, 4095), expected.getSample (1, (int) frame), 1.0e-6f);
    };

    for (int wrap = 0; wrap < 100; ++wrap)
    {
        SCOPED_TRACE (wrap);

        // Near the loop end: waits until the mapper has followed the reader there. The pass that
        // maps this block maps the loop start's block with it.
        reader->setReadPosition (loopEnd - 6000);
        auto before = reader->getReadPosition();
        ASSERT_TRUE (reader->readSamples (4096, out, 0, true, true, 2000));
        check (before);

        // Before the wrap, the loop start is mapped already; the read across it is served at once.
        ASSERT_TRUE (cache().isFrameMapped (AudioFile (f), loopStart));
        before = reader->getReadPosition();
        ASSERT_TRUE (reader->readSamples (4096, out, 0, true, true, 3));
        check (before);
    }

    EXPECT_FALSE (cache().getAndClearMissedRead());
}

// A real-time reader must never wait for the disk: the pages it reads next have to be in memory
// before it gets there, even when the page cache drops the file's pages meanwhile.
TEST_F (AudioFileCacheTest, ANewlyMappedBlockIsInMemoryBeforeTheFirstRead)
{
    cache().setCacheSizeSamples (48000);
    auto f = makeTone ("long.wav", 48000, 2, 5.0, 24);   // five blocks of 48000 frames
    ASSERT_GE (fervaline_test::dropFilePages (f), 0);

    auto reader = cache().createReader (AudioFile (f));
    ASSERT_NE (reader, nullptr);

    // The block is mapped only once the position is there, so its first reader is this one.
    reader->setReadPosition (150000);
    juce::AudioBuffer<float> out (2, 256);
    auto faults = fervaline_test::majorFaultsOfThisThread();
    ASSERT_TRUE (reader->readSamples (256, out, 0, true, true, 5000));
    EXPECT_EQ (fervaline_test::majorFaultsOfThisThread() - faults, 0) << "the read waited for pages from the disk";
}

TEST_F (AudioFileCacheTest, PagesJustAheadOfAReaderStayInMemoryUnderPressure)
{
    if (LockedPages::getBudgetBytes() < 16 * LockedPages::chunkBytes)
        GTEST_SKIP() << "RLIMIT_MEMLOCK leaves no room to lock pages";

    // The far frame is mapped but beyond what the refresher touches: reading it after a drop
    // shows that the drop really takes the file's pages, so that the near read's check can fail.
    struct Case { const char* mode; juce::int64 cacheSize, position, farFrame; };
    const Case cases[] = {
        { "whole file", AudioFileCache::defaultCacheSizeSamples, 1000, 150000 },
        { "blocks",     48000,                                   1000,  90000 },
    };

    auto f = makeTone ("long.wav", 48000, 2, 5.0, 24);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        cache().setCacheSizeSamples (c.cacheSize);
        auto reader = openMapped (f);
        ASSERT_NE (reader, nullptr);
        reader->setReadPosition (c.position);

        juce::AudioBuffer<float> out (2, 4096);
        ASSERT_TRUE (reader->readSamples (256, out, 0, true, true, 5000));
        reader->setReadPosition (c.position);

        ASSERT_TRUE (waitForTwoRefreshPasses());

        if (fervaline_test::dropFilePages (f) <= 0)
            GTEST_SKIP() << "this system cannot page out a mapping (MADV_PAGEOUT)";

        auto faults = fervaline_test::majorFaultsOfThisThread();
        ASSERT_TRUE (reader->readSamples (2048, out, 0, true, true, 2000));
        EXPECT_EQ (fervaline_test::majorFaultsOfThisThread() - faults, 0) << "the read waited for pages from the disk";

        // Tried a few times: a refresh pass between the drop and the read may fault the file
        // back in first (one fault reads far ahead).
        bool farReadWaited = false;

        for (int attempt = 0; attempt < 5 && ! farReadWaited; ++attempt)
        {
            fervaline_test::dropFilePages (f);
            reader->setReadPosition (c.farFrame);
            faults = fervaline_test::majorFaultsOfThisThread();
            ASSERT_TRUE (reader->readSamples (256, out, 0, true, true, 2000));
            reader->setReadPosition (c.position);
            farReadWaited = fervaline_test::majorFaultsOfThisThread() > faults;
        }

        EXPECT_TRUE (farReadWaited) << "the drop took no page";

        reader = nullptr;
        AudioFileManager::getInstance().clearFiles();
    }
}

// A transport loop takes each reader back to where it began: the pages there have been idle the
// longest when it gets there.
TEST_F (AudioFileCacheTest, WhereAReaderBeganOrJumpedToStaysReadyForItsReturn)
{
    if (LockedPages::getBudgetBytes() < 16 * LockedPages::chunkBytes)
        GTEST_SKIP() << "RLIMIT_MEMLOCK leaves no room to lock pages";

    // A reader read at 0 first jumps to the loop's start; a new one begins there.
    struct Case { const char* mode; juce::int64 cacheSize, loopStart; bool readAtZeroFirst; };
    const Case cases[] = {
        { "jumped, whole file", AudioFileCache::defaultCacheSizeSamples, 20000, true },
        { "jumped, blocks",     48000,                                   20000, true },
        { "began, whole file",  AudioFileCache::defaultCacheSizeSamples,  2000, false },
    };
    constexpr juce::int64 loopEnd = 200000;
    auto f = makeTone ("long.wav", 48000, 2, 5.0, 24);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        cache().setCacheSizeSamples (c.cacheSize);
        auto reader = c.readAtZeroFirst ? openMapped (f) : cache().createReader (AudioFile (f));
        ASSERT_NE (reader, nullptr);
        const auto loopStart = c.loopStart;

        // Played as a node plays: the start, then block after block up to the loop's end.
        juce::AudioBuffer<float> out (2, 4096);
        reader->setReadPosition (loopStart);

        while (reader->getReadPosition() < loopEnd)
            ASSERT_TRUE (reader->readSamples (4096, out, 0, true, true, 2000));

        ASSERT_TRUE (waitForTwoRefreshPasses());

        if (fervaline_test::dropFilePages (f) <= 0)
            GTEST_SKIP() << "this system cannot page out a mapping (MADV_PAGEOUT)";

        // The first blocks after the return, well inside what is kept for it: the reader's own
        // window takes over at the next pass.
        reader->setReadPosition (loopStart);
        auto faults = fervaline_test::majorFaultsOfThisThread();
        EXPECT_TRUE (reader->readSamples (1024, out, 0, true, true, 0)) << "the loop's start is not mapped";
        EXPECT_EQ (fervaline_test::majorFaultsOfThisThread() - faults, 0) << "the read waited for pages from the disk";

        reader = nullptr;
        AudioFileManager::getInstance().clearFiles();
    }
}

// A real-time reader's block is due: it never waits for its timeout. One that works for an
// offline render (a mixer thread's input of it) has no deadline and waits as the render's own
// thread does: given up, its read would leave a silent gap in the file.
TEST_F (AudioFileCacheTest, AReadOnARealtimeThreadWaitsOnlyForWorkWithoutADeadline)
{
    auto f = makeTone ("gone.wav", 48000, 2, 1.0);
    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);

    // Unmapped and gone: the next mapping fails and is not tried again for seconds.
    ASSERT_TRUE (f.deleteFile());
    cache().releaseFile (AudioFile (f));

    constexpr int timeoutMs = 300;
    struct Case { const char* thread; bool realtime, withoutDeadline, waits; };

    for (auto c : { Case { "real-time", true, false, false },
                    Case { "real-time, an offline render's work", true, true, true },
                    Case { "ordinary", false, false, true } })
    {
        SCOPED_TRACE (c.thread);
        bool granted = true, served = true;
        double elapsedMs = 0;

        std::thread t ([&]
        {
            if (c.realtime)
                granted = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::audioThreadPriority) == 0;

            const RealtimeScheduling::ScopedWorkWithoutDeadline noDeadline (c.withoutDeadline);
            juce::AudioBuffer<float> out (2, 256);
            reader->setReadPosition (1000);
            auto start = juce::Time::getMillisecondCounterHiRes();
            served = reader->readSamples (256, out, 0, true, true, timeoutMs);
            elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        });

        t.join();

        if (! granted)
            GTEST_SKIP() << "this system grants no real-time threads";

        EXPECT_FALSE (served);

        if (c.waits)
            EXPECT_GE (elapsedMs, timeoutMs - 1) << "the reader gave up before its timeout";
        else
            EXPECT_LT (elapsedMs, timeoutMs / 2) << "the real-time reader waited";
    }
}

// The program lets go of its files as it goes to the background, but a file still playing (a
// context that no transport drives, a preview) keeps its mapping: a real-time reader of a dropped
// one misses until the mapper has mapped it again.
TEST_F (AudioFileCacheTest, ReleasingAllFilesKeepsTheMappingsOfFilesBeingRead)
{
    struct Case { const char* mode; juce::int64 cacheSize, position; };
    const Case cases[] = {
        { "whole file", AudioFileCache::defaultCacheSizeSamples, 100000 },
        { "blocks",     48000,                                   100000 },
    };

    auto played = makeTone ("played.wav", 48000, 2, 5.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        cache().setCacheSizeSamples (c.cacheSize);
        auto reader = openMapped (played);
        ASSERT_NE (reader, nullptr);
        reader->setReadPosition (c.position);
        juce::AudioBuffer<float> out (2, 256);
        ASSERT_TRUE (reader->readSamples (256, out, 0, true, true, 5000));
        cache().getAndClearMissedRead();

        cache().releaseAllFiles();
        EXPECT_TRUE (cache().isFrameMapped (AudioFile (played), reader->getReadPosition()))
            << "the file being read lost its mapping";

        bool granted = true, served = false;

        std::thread t ([&]
        {
            granted = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::audioThreadPriority) == 0;
            served = reader->readSamples (256, out, 0, true, true, 3);
        });

        t.join();

        if (granted)
        {
            EXPECT_TRUE (served) << "the real-time read after the release missed";
            EXPECT_FALSE (cache().getAndClearMissedRead());
        }

        reader = nullptr;
        AudioFileManager::getInstance().clearFiles();
    }
}

TEST_F (AudioFileCacheTest, TruncatedHeaderMapsOnlyWhatIsThere)
{
    auto whole = makeTone ("whole.wav", 44100, 2, 1.0);
    auto f = folder.getChildFile ("cut.wav");
    juce::MemoryBlock data;
    ASSERT_TRUE (whole.loadFileAsData (data));
    data.setSize (data.getSize() - 4 * 10000);   // 10000 frames fewer than the header says
    ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize()));

    auto expected = readWhole (whole);
    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> out (2, 2000);
    const juce::int64 realEnd = 44100 - 10000;
    reader->setReadPosition (realEnd - 1000);
    ASSERT_TRUE (reader->readSamples (2000, out, 0, true, true, 2000));

    EXPECT_NEAR (out.getSample (0, 999), expected.getSample (0, (int) realEnd - 1), 1.0e-6f);
    EXPECT_EQ (out.getMagnitude (1000, 1000), 0.0f);
}

TEST_F (AudioFileCacheTest, BadFilesGiveNullReaders)
{
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("this is not audio");

    EXPECT_EQ (cache().createReader (AudioFile (folder.getChildFile ("missing.wav"))), nullptr);
    EXPECT_EQ (cache().createReader (AudioFile (text)), nullptr);
    EXPECT_EQ (cache().createReader (AudioFile()), nullptr);
}

TEST_F (AudioFileCacheTest, FailedMappingWaitsUnlessCleared)
{
    auto f = makeTone ("gone.wav", 44100, 2, 0.5);
    juce::MemoryBlock content;
    ASSERT_TRUE (f.loadFileAsData (content));

    auto reader = openMapped (f);
    ASSERT_NE (reader, nullptr);
    cache().getAndClearMissedRead();

    // Gone from disk, then unmapped: the next whole-file mapping fails. (Unmapped first, the
    // mapper could map the file again before it went.)
    ASSERT_TRUE (f.deleteFile());
    cache().releaseFile (AudioFile (f));

    juce::AudioBuffer<float> out (2, 256);
    reader->setReadPosition (1000);
    EXPECT_FALSE (reader->readSamples (256, out, 0, true, true, 100));
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (cache().getAndClearMissedRead());

    // The read gave up after 100 ms, which a loaded mapper thread may not have tried by then:
    // the file goes back only once the mapper's failed try is recorded (the reader then counts
    // as ready), or that try would find it and map it.
    ASSERT_TRUE (cache().waitUntilReady ({ reader.get() }, 20000));

    // Back on disk: still not retried within 4 seconds ...
    ASSERT_TRUE (f.replaceWithData (content.getData(), content.getSize()));
    juce::Thread::sleep (300);
    reader->setReadPosition (1000);
    EXPECT_FALSE (reader->readSamples (256, out, 0, true, true, 0));

    // ... unless the failure is cleared.
    cache().clearMappingFailure (AudioFile (f));
    reader->setReadPosition (1000);
    EXPECT_TRUE (reader->readSamples (256, out, 0, true, true, 2000));
    EXPECT_GT (out.getMagnitude (0, 256), 0.1f);
}

TEST_F (AudioFileCacheTest, SizeIsClampedAndStored)
{
    struct Case { juce::int64 asked, expected; };
    const Case cases[] = {
        { 10, 48000 }, { -5, 48000 }, { 10000000, 2880000 }, { (juce::int64) 1 << 33, 2880000 }, { 96000, 96000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        cache().setCacheSizeSamples (c.asked);
        EXPECT_EQ (cache().getCacheSizeSamples(), c.expected);
        EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::cacheSizeSamples).toString(), juce::String (c.expected));
    }
}

TEST_F (AudioFileCacheTest, SameSizeKeepsRecordsAndNewSizeDropsUnusedOnes)
{
    cache().setCacheSizeSamples (96000);
    AudioFile f (makeTone ("size.wav", 44100, 2, 0.5));
    openMapped (f.getFile());     // the reader is dropped at once: only the cache holds it
    ASSERT_TRUE (cache().isFileCached (f));

    cache().setCacheSizeSamples (96000);
    EXPECT_TRUE (cache().isFileCached (f));

    cache().setCacheSizeSamples (144000);
    EXPECT_FALSE (cache().isFileCached (f));
}

TEST_F (AudioFileCacheTest, PurgeDeletesUnreadRecordsAfterTwoSeconds)
{
    auto held = makeTone ("held.wav", 44100, 2, 0.5);
    auto dropped = makeTone ("dropped.wav", 44100, 2, 0.5);
    auto keep = openMapped (held);
    openMapped (dropped);
    ASSERT_TRUE (cache().isFileCached (AudioFile (dropped)));

    auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! cache().isFileCached (AudioFile (dropped)); }, 8000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1900u);
    EXPECT_TRUE (cache().isFileCached (AudioFile (held)));

    // The held file stays, however long ago it was read.
    juce::AudioBuffer<float> out (2, 16);
    keep->setReadPosition (0);
    EXPECT_TRUE (keep->readSamples (16, out, 0, true, true, 0));
}

// The helper reads on four threads while the main thread releases files, resizes blocks and
// purges (the same program, built with ThreadSanitizer, is the cache's race check). It runs two
// seconds and on until the readers have read 1001 times: readers that stall fall short.
TEST (AudioFileCacheStress, ReadersSurviveReleasesAndSizeChanges)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("cache_release_stress").getFullPathName(), "2000", "1001" },
                                              exitCode, 120000);
    ASSERT_EQ (exitCode, 0) << output;

    auto tokens = juce::StringArray::fromTokens (output.fromFirstOccurrenceOf ("reads ", false, false), " ", "");
    EXPECT_GT (tokens[0].getLargeIntValue(), 1000) << output;
}
