/*
 * Runs SmartThumbnail against real audio files and follows it from the first look at a file to a
 * finished waveform. The polling interval serves as the visible state: 10 ms when new, 200 ms
 * while a file is awaited or rechecked, 400 ms after a release and 0 once complete. The tests wait
 * for conditions through pumpUntil, since building, background jobs and posted notices finish at
 * no fixed time. Known sample levels and counted repaints show which content was used and whether
 * anything was redrawn.
 */
#include "fervaline_ThumbnailTestSupport.h"
#include "../model/edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/audio_files/fervaline_AudioProxyGenerator.h>
#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace fervaline_engine;
using fervaline_test::pumpUntil;

namespace
{
    /** Counts the repaints asked of a component (a visible one with a cached image hears of each). */
    class RepaintCounter  : public juce::CachedComponentImage
    {
    public:
        void paint (juce::Graphics&) override               {}
        // JUCE passes a repaint on to the parent or window only when the cached image returns
        // true, so returning false ends it here once it is counted.
        bool invalidateAll() override                       { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override                    {}

        int count = 0;
    };

    class CountingComponent  : public juce::Component
    {
    public:
        CountingComponent()
        {
            setSize (200, 40);
            setCachedComponentImage (counter = new RepaintCounter());
            // Becoming visible already asks for a repaint, so the count need not start at zero;
            // tests compare it with a value read beforehand.
            setVisible (true);
        }

        int getNumRepaints() const      { return counter->count; }

    private:
        RepaintCounter* counter;    // owned by the component
    };

    /** Writes a tone into the proxy; holds after half of it until the gate opens. */
    class GatedProxyJob  : public AudioProxyGenerator::GeneratorJob
    {
    public:
        GatedProxyJob (const AudioFile& proxyFile, juce::WaitableEvent& g)  : GeneratorJob (proxyFile), gate (g) {}

        // Writes the same block of 22050 frames before and after the gate, 44100 in all, which is
        // the total the proxy test expects. The WAV file is complete only when the writer is
        // destroyed on return.
        bool render() override
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (proxy.getFile()),
                                                                                  44100.0, 1, 16, {}, 0));
            if (writer == nullptr)
                return false;

            juce::AudioBuffer<float> block (1, 22050);

            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (0, i, 0.5f);

            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            // Set after the first half is written and before the wait, so a reader that sees 0.5
            // knows the job is held at the gate.
            progress = 0.5f;

            // Waiting in slices of 10 ms lets the job notice a request to exit while the gate is
            // still shut.
            while (! gate.wait (10))
                if (shouldExit())
                    return false;

            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            return true;
        }

        // Held by reference, so the event must outlive the job's rendering.
        juce::WaitableEvent& gate;
    };

    /** Sets a file's modification time to the millisecond. */
    bool setModificationTimeMs (const juce::File& f, juce::int64 ms)
    {
        struct timespec times[2];
        times[0].tv_sec = 0;
        // The first entry is the access time, which UTIME_OMIT leaves as it is; only the
        // modification time in the second entry changes.
        times[0].tv_nsec = UTIME_OMIT;
        // Splits the time into whole seconds and the rest in nanoseconds: 1500 ms becomes 1 s and
        // 500000000 ns. Dropping the rest would make the 100 ms and 150 ms cases
        // indistinguishable.
        times[1].tv_sec = (time_t) (ms / 1000);
        times[1].tv_nsec = (long) (ms % 1000) * 1000000;
        return ::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), times, 0) == 0;
    }

    class SmartThumbnailTest  : public fervaline_test::ThumbnailTest
    {
    protected:
        void TearDown() override
        {
            // Background jobs are reset before the base class resets the temporary folders,
            // because jobs may work with files in them.
            BackgroundJobManager::resetForTests();
            ThumbnailTest::TearDown();
        }

        juce::File writeTone (const juce::String& name, float level = 0.5f, int numFrames = 44100)
        {
            // Alternating +level and -level on successive frames gives any stretch of two or more
            // frames the same peak. A level of 0.5 therefore appears in the summary as 64/128, and
            // 0.25 as 32/128.
            return writeWav (name, 1, numFrames, [level] (int, int i) { return i % 2 == 0 ? level : -level; });
        }

        static bool isBuilt (const SmartThumbnail& t)
        {
            // The channel count is needed as well, because a thumbnail without readable audio has
            // zero channels and must not pass as built.
            return ! t.isSummaryStale() && t.isFullyLoaded() && t.getNumChannels() > 0;
        }

        static float maxLevelAtStart (const SmartThumbnail& t)
        {
            float lo = 0, hi = 0;
            // The zero-length range at time 0 reads the first entry of the summary, the one that
            // the stale-summary test overwrites.
            t.getApproximateMinMax (0.0, 0.0, 0, lo, hi);
            return hi;
        }

        static AudioProxyGenerator& generator()     { return AudioFileManager::getInstance().getAudioProxyGenerator(); }

        CountingComponent component;
    };

    using SmartThumbnailEditTest = fervaline_test::EditFileTest;
}

//==============================================================================
TEST_F (SmartThumbnailTest, FileThatCannotBeReadYetIsTriedEvery200msUntilItCan)
{
    struct Case { const char* name; bool writeGarbageFirst; };
    const Case cases[] = { { "missing file", false }, { "file that is not audio yet", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile (juce::String ("later_") + (c.writeGarbageFirst ? "garbage" : "missing") + ".wav");

        if (c.writeGarbageFirst)
            ASSERT_TRUE (file.replaceWithText ("half-copied"));

        SmartThumbnail thumb (AudioFile (file), component, nullptr);
        EXPECT_EQ (thumb.getPollingInterval(), 10);
        // The interval goes from 10 to 200 only after the first attempt to read the file has
        // failed, so this wait marks the end of that attempt.
        ASSERT_TRUE (pumpUntil ([&] { return thumb.getPollingInterval() == 200; })) << "the first look";
        EXPECT_TRUE (thumb.isSummaryStale());

        if (c.writeGarbageFirst)
        {
            // Each poll tries to read it again (and repaints); it stays empty meanwhile.
            auto repaints = component.getNumRepaints();
            // Two further repaints stand for two more failed polls, roughly 400 ms at this
            // interval, well inside the 2000 ms limit.
            ASSERT_TRUE (pumpUntil ([&] { return component.getNumRepaints() >= repaints + 2; }, 2000));
            EXPECT_TRUE (thumb.isSummaryStale());
            EXPECT_EQ (thumb.getNumChannels(), 0);
        }

        EXPECT_EQ (thumb.getPollingInterval(), 200);

        // Writes to the path the thumbnail already watches, replacing any garbage there. Nothing
        // notifies the thumbnail, so only its own polling can discover the audio.
        writeTone (file.getFileName());
        ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));
        EXPECT_FLOAT_EQ (maxLevelAtStart (thumb), 64 / 128.0f);
    }
}

TEST_F (SmartThumbnailTest, ProxyBeingWrittenShowsItsProgressThenTheWaveform)
{
    AudioFile proxy (folder.getChildFile ("proxy.wav"));
    EXPECT_FLOAT_EQ (generator().getJobProgressFor (proxy), 1.0f) << "no job: done";

    SmartThumbnail thumb (proxy, component, nullptr);
    // The proxy does not exist yet, so the thumbnail settles into its 200 ms retries before the
    // job starts.
    ASSERT_TRUE (pumpUntil ([&] { return thumb.getPollingInterval() == 200; }));

    // Manual reset: once signalled, the gate stays open.
    juce::WaitableEvent gate (true);
    generator().beginJob (new GatedProxyJob (proxy, gate));

    // The job holds at 0.5 until the gate opens, so this state cannot slip by between two polls.
    // The exact comparison works because 0.5 has an exact float value.
    ASSERT_TRUE (pumpUntil ([&] { return thumb.getShownProgress() == 0.5f; }));
    EXPECT_TRUE (thumb.isSummaryStale()) << "the waveform waits for the proxy";
    EXPECT_EQ (thumb.getPollingInterval(), 200);

    gate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));
    EXPECT_FALSE (generator().hasActiveJobFor (proxy));
    // Two blocks of 22050 frames. A summary taken from the half-written file would fall short of
    // this.
    EXPECT_EQ (thumb.getTotalSamples(), 44100) << "built from the whole proxy";
}

TEST_F (SmartThumbnailTest, CompleteThumbnailStopsPollingAndAChangeStartsItAgain)
{
    auto file = writeTone ("complete.wav");
    SmartThumbnail thumb (AudioFile (file), component, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));

    thumb.audioFileChanged();
    // The interval changes within the call itself, before any messages are pumped; the thumbnail
    // then finds the unchanged file complete and stops again.
    EXPECT_EQ (thumb.getPollingInterval(), 200);
    ASSERT_TRUE (pumpUntil ([&] { return thumb.getPollingInterval() == 0; }));
    EXPECT_TRUE (isBuilt (thumb));
}

TEST_F (SmartThumbnailTest, SameFileAgainDoesNothingAnotherFileRebuilds)
{
    auto first = writeTone ("first.wav", 0.5f);
    auto second = writeTone ("second.wav", 0.25f);
    SmartThumbnail thumb (AudioFile (first), component, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));

    auto repaints = component.getNumRepaints();
    // A separate AudioFile object for the same path has the same hash, and that, not object
    // identity, decides whether there is anything to do.
    thumb.setNewFile (AudioFile (first));
    EXPECT_EQ (component.getNumRepaints(), repaints) << "same hash: not even a repaint";
    EXPECT_EQ (thumb.getPollingInterval(), 0);

    thumb.setNewFile (AudioFile (second));
    EXPECT_GT (component.getNumRepaints(), repaints);
    // Being built is not enough here, since the first file's waveform also satisfies it; the level
    // of 0.25, seen as 32/128, identifies the second file.
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && maxLevelAtStart (thumb) == 32 / 128.0f; }));
}

TEST_F (SmartThumbnailTest, StoredSummaryIsStaleOnceTheAudioIsMoreThan100msNewer)
{
    // A positive number means the audio was modified after the summary was stored. The limit
    // itself still counts as fresh, so 100 keeps the stored summary while 150 forces a rebuild.
    struct Case { juce::int64 audioNewerByMs; bool stale; };
    const Case cases[] = { { -5000, false }, { 0, false }, { 100, false }, { 150, true }, { 5000, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.audioNewerByMs);
        auto file = writeTone ("stale" + juce::String (c.audioNewerByMs) + ".wav");
        juce::File stored;

        {
            // This thumbnail exists only to get a summary stored, and is destroyed before the
            // stored file is altered.
            SmartThumbnail builder (AudioFile (file), component, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return isBuilt (builder); }));
            stored = AudioFileManager::getInstance().getThumbnailCache().getThumbnailFile (&builder, AudioFile (file).getHash());
            // Being built in memory does not mean the file is written, so wait for its full size
            // before editing it.
            ASSERT_TRUE (pumpUntil ([&] { return stored.getSize() == 52 + 2 * 173; }));
        }

        // Mark the stored summary, so that using it shows.
        juce::MemoryBlock data;
        ASSERT_TRUE (stored.loadFileAsData (data));
        // Byte 53 holds the maximum of the first summary entry. The value 100 reads back as
        // 100/128, which the tone's own 64/128 can never be mistaken for.
        static_cast<juce::int8*> (data.getData())[53] = 100;
        ASSERT_TRUE (stored.replaceWithData (data.getData(), data.getSize()));

        // One minute in the past, so even audio that is 5000 ms newer is dated 55 seconds ago and
        // no time lies in the future.
        auto base = juce::Time::currentTimeMillis() - 60000;
        // Must come after the rewrite above, which would otherwise set the modification time to
        // now.
        ASSERT_TRUE (setModificationTimeMs (stored, base));
        ASSERT_TRUE (setModificationTimeMs (file, base + c.audioNewerByMs));

        SmartThumbnail thumb (AudioFile (file), component, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb); }));
        // A stale summary is rebuilt from the tone and loses the mark; a fresh one is loaded from
        // disk and shows it.
        EXPECT_EQ (maxLevelAtStart (thumb), c.stale ? 64 / 128.0f : 100 / 128.0f);
    }
}

TEST_F (SmartThumbnailTest, ReleasedFileEmptiesTheThumbnailUntilItIsLookedAtAgain)
{
    auto file = writeTone ("released.wav");
    AudioFile audioFile (file);
    SmartThumbnail thumb (audioFile, component, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));

    AudioFileManager::getInstance().releaseFile (AudioFile (folder.getChildFile ("other.wav")));
    EXPECT_TRUE (isBuilt (thumb)) << "another file's release";

    AudioFileManager::getInstance().releaseFile (audioFile);
    // A release made on the message thread takes effect before the call returns, so no pumping is
    // needed before these checks.
    EXPECT_TRUE (thumb.isSummaryStale());
    EXPECT_EQ (thumb.getNumChannels(), 0);
    EXPECT_EQ (thumb.getPollingInterval(), 400);
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && thumb.getPollingInterval() == 0; }));

    // A release announced on another thread reaches the thumbnail on the message thread.
    std::thread renderThread ([&] { AudioFileManager::getInstance().releaseAllFiles(); });
    // After the join the release has been fully announced, yet this thread has pumped no messages,
    // so the thumbnail must still be intact until the next wait runs them.
    renderThread.join();
    EXPECT_FALSE (thumb.isSummaryStale()) << "not yet: posted";
    ASSERT_TRUE (pumpUntil ([&] { return thumb.isSummaryStale(); }));
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb); }));

    // A change on disk rebuilds from the new content.
    writeTone ("released.wav", 0.25f);
    AudioFileManager::getInstance().notifyFileChanged (audioFile);
    // The old waveform may still be showing at first, so the wait also requires the new level of
    // 32/128.
    ASSERT_TRUE (pumpUntil ([&] { return isBuilt (thumb) && maxLevelAtStart (thumb) == 32 / 128.0f; }));
}

TEST_F (SmartThumbnailEditTest, SummaryOfAnEditsFileLivesInTheEditsTemporaryFolder)
{
    auto edit = open (writeFile (sampleEditText()));
    auto audio = fervaline_test::writeFloatWav (folder.getChildFile ("take.wav"), 1, 30000, [] (int, int) { return 0.5f; });
    // The file name is derived from the audio file's hash, so the same name can be looked for in
    // both folders.
    auto name = "thumbnail_" + juce::String (AudioFile (audio).getHash()) + ".thumb";
    auto inEditFolder = edit->getTempDirectory (false).getChildFile (name);
    auto inEngineFolder = getTempFolderHolder()->getThumbnailsFolder().getChildFile (name);

    CountingComponent component;
    SmartThumbnail thumb (AudioFile (audio), component, edit.get());
    // The cache chooses the folder by the thumbnail it is given: thumb was created with an Edit
    // and leads to that Edit's folder, while the null passed further down leads to the engine's.
    EXPECT_EQ (AudioFileManager::getInstance().getThumbnailCache().getThumbnailFile (&thumb, AudioFile (audio).getHash()),
               inEditFolder);
    ASSERT_TRUE (pumpUntil ([&] { return inEditFolder.existsAsFile() && thumb.getPollingInterval() == 0; }));
    EXPECT_FALSE (inEngineFolder.exists());

    FervalineThumbnail plain (AudioFileFormatManager::getInstance().getReadFormats(),
                              AudioFileManager::getInstance().getThumbnailCache());
    ASSERT_TRUE (plain.setSource (new juce::FileInputSource (audio)));
    auto plainStored = AudioFileManager::getInstance().getThumbnailCache().getThumbnailFile (nullptr, plain.getHashCode());
    // Only the folders are compared, because this name comes from the source's own hash code and
    // not from AudioFile's hash.
    EXPECT_EQ (plainStored.getParentDirectory(), inEngineFolder.getParentDirectory()) << "no Edit: the engine's folder";
    ASSERT_TRUE (pumpUntil ([&] { return plainStored.existsAsFile(); }));
}
