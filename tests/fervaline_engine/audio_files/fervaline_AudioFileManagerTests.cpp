/*
 * Tests how AudioFileManager caches what it reads about a file and when it tells its clients about
 * a change. An AudioFile names a path by its hash; the first query reads the file and stores a
 * record, which later queries reuse until a check finds a new modification time. RecordingClient
 * takes the place of the per-file caches and logs the callbacks it gets. Order matters within a
 * test: a file must have been queried before a check of it can announce anything.
 */
#include "fervaline_AudioFileTestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>

using namespace fervaline_engine;

namespace
{
    /** Counts what the manager tells the per-file caches. */
    struct RecordingClient  : public AudioFileManager::Client
    {
        // Registration lasts exactly as long as the object, so a client on a test's stack hears
        // that test's events and leaves no dangling pointer in the shared manager.
        RecordingClient()   { AudioFileManager::getInstance().addClient (this); }
        ~RecordingClient() override     { AudioFileManager::getInstance().removeClient (this); }

        void releaseFile (juce::int64 hash) override    { released.add (hash); }
        void releaseAllFiles() override                 { ++releasedAll; }
        void fileChanged (juce::int64 hash) override    { changed.add (hash); }

        // Hashes are appended without removing duplicates, so a change announced twice shows up as
        // two entries.
        juce::Array<juce::int64> released, changed;
        int releasedAll = 0;
    };

    class AudioFileManagerTest  : public fervaline_test::AudioFileTest
    {
    protected:
        void TearDown() override
        {
            // Records are keyed by path in a manager shared by the whole process, so they are
            // dropped before the files go away.
            AudioFileManager::getInstance().clearFiles();
            AudioFileTest::TearDown();
        }

        /** Moves a file's modification time, as an outside editor saving it would. */
        static void touch (const juce::File& f, int secondsLater = 10)
        {
            // A step of ten seconds is seen even where file times are kept in whole seconds.
            f.setLastModificationTime (f.getLastModificationTime() + juce::RelativeTime::seconds (secondsLater));
        }
    };
}

TEST_F (AudioFileManagerTest, NamesFilesByTheHashOfTheirPath)
{
    // Neither path exists on disk: equality and hash depend on the path text alone.
    auto path = folder.getChildFile ("a.wav");
    AudioFile a (path), b (path), other (folder.getChildFile ("b.wav"));

    EXPECT_EQ (a, b);
    EXPECT_NE (a, other);
    EXPECT_EQ (a.getHash(), path.getFullPathName().hashCode64());

    AudioFile copy (a);
    EXPECT_EQ (copy.getHash(), a.getHash());

    // A default AudioFile has hash 0 and answers with the empty record. The queries on it do not
    // make it known to the manager.
    AudioFile null;
    EXPECT_EQ (null.getHash(), 0);
    EXPECT_FALSE (null.isValid());
    EXPECT_EQ (null.getLengthInSeconds(), 0.0);
    EXPECT_EQ (null.getInfo().format, nullptr);
    EXPECT_FALSE (AudioFileManager::getInstance().isKnown (null));
}

TEST_F (AudioFileManagerTest, ReadsTheInformationOfEveryFormat)
{
    struct Case { const char* name; double rate; int channels; int bits; double seconds; bool needsProxy; };
    // Zero bits for Ogg means that sox is given no bit depth and the depth is not compared below.
    // The compressed formats are the ones expected to need a cached proxy.
    const Case cases[] =
    {
        { "tone.wav",   44100, 2, 16, 1.0, false },
        { "tone.aiff",  48000, 1, 24, 0.5, false },
        { "tone.flac",  96000, 2, 24, 0.25, true },
        { "tone.ogg",   44100, 2, 0, 1.0, true },
        { "tone.bwf",   44100, 1, 16, 0.5, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sox chooses the file type from the extension, so the .bwf case is made as a .wav tone
        // and then renamed. That tone uses makeTone's default of 16 bits, which is what its table
        // row expects.
        auto f = juce::String (c.name).endsWith (".bwf") ? folder.getChildFile (c.name) : makeTone (c.name, c.rate, c.channels, c.seconds, c.bits);

        if (juce::String (c.name).endsWith (".bwf"))
            ASSERT_TRUE (makeTone ("forbwf.wav", c.rate, c.channels, c.seconds).moveFileTo (f));

        AudioFile file (f);
        auto info = file.getInfo();
        ASSERT_NE (info.format, nullptr);
        EXPECT_TRUE (file.isValid());
        EXPECT_EQ (info.sampleRate, c.rate);
        EXPECT_EQ (info.numChannels, c.channels);
        EXPECT_NEAR (info.getLengthInSeconds(), c.seconds, 0.01);
        EXPECT_EQ (info.needsCachedProxy, c.needsProxy);
        EXPECT_EQ (info.hashCode, file.getHash());

        if (c.bits > 0)
            EXPECT_EQ (info.bitsPerSample, c.bits);
    }
}

TEST_F (AudioFileManagerTest, BadFilesGiveTheEmptyRecord)
{
    struct Case { const char* name; std::function<void (const juce::File&)> make; };
    // Each function puts the bad content at the path it is given. The first does nothing, so the
    // file stays missing, and the last makes a folder whose name looks like a wave file.
    const Case cases[] =
    {
        { "missing.wav",    [] (const juce::File&) {} },
        { "empty.wav",      [] (const juce::File& f) { f.create(); } },
        { "garbage.wav",    [] (const juce::File& f) { f.replaceWithText ("RIFF but not really a wave file at all"); } },
        { "garbage.flac",   [] (const juce::File& f) { f.replaceWithText ("fLaC and then nothing sensible"); } },
        { "garbage.ogg",    [] (const juce::File& f) { f.replaceWithText ("OggS?"); } },
        { "notes.txt",      [] (const juce::File& f) { f.replaceWithText ("hello"); } },
        { "folder.wav",     [] (const juce::File& f) { f.createDirectory(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (c.name);
        // Must run before the first query, whose result would otherwise be cached for the path.
        c.make (f);
        AudioFile file (f);
        auto info = file.getInfo();
        EXPECT_EQ (info.format, nullptr);
        EXPECT_EQ (info.sampleRate, 0.0);
        EXPECT_EQ (info.lengthInSamples, 0);
        EXPECT_FALSE (file.isValid());
        EXPECT_EQ (getAudioFileDescription (info), juce::String());
    }
}

TEST_F (AudioFileManagerTest, TruncatedWaveReportsOnlyTheFramesItHolds)
{
    auto whole = makeTone ("whole.wav", 44100, 2, 1.0);
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    auto cut = folder.getChildFile ("cut.wav");
    // The copied header still announces 44100 frames. At 4 bytes a frame the audio is 176400
    // bytes, and half of that is 88200 bytes or 22050 frames, so the length has to come from the
    // bytes present.
    cut.replaceWithData (data.getData(), data.getSize() / 2);

    auto info = AudioFile (cut).getInfo();
    ASSERT_NE (info.format, nullptr);
    EXPECT_LT (info.lengthInSamples, 22050 + 16);   // the header's bytes count as room at most
    EXPECT_GT (info.lengthInSamples, 22000);
}

TEST_F (AudioFileManagerTest, ReadsAFileOnceUntilItChanges)
{
    RecordingClient client;
    auto f = makeTone ("once.wav", 44100, 2, 1.0);
    AudioFile file (f);
    // This first query stores the record that the following steps try to outdate.
    EXPECT_EQ (file.getLengthInSamples(), 44100);

    // New content, same time: the cached record stays.
    auto time = f.getLastModificationTime();
    makeTone ("once.wav", 44100, 2, 2.0);
    f.setLastModificationTime (time);
    EXPECT_EQ (file.getLengthInSamples(), 44100);

    // The check goes by modification time, which was put back, so the doubled length goes
    // unnoticed and no client is told.
    AudioFileManager::getInstance().checkFileForChanges (file);
    EXPECT_TRUE (client.released.isEmpty());

    touch (f);
    AudioFileManager::getInstance().checkFileForChanges (file);
    EXPECT_EQ (file.getLengthInSamples(), 88200);
    // Comparing whole arrays proves that exactly one release and one change were announced, both
    // for this file.
    EXPECT_EQ (client.released, juce::Array<juce::int64> ({ file.getHash() }));
    EXPECT_EQ (client.changed, juce::Array<juce::int64> ({ file.getHash() }));

    // Checked again without a change: nothing more is announced.
    AudioFileManager::getInstance().checkFileForChanges (file);
    EXPECT_EQ (client.changed.size(), 1);
}

TEST_F (AudioFileManagerTest, IgnoresChecksOfUnknownFiles)
{
    RecordingClient client;
    // The file exists but was never queried, so there is no record to refresh. Neither the check
    // nor the forced update creates one.
    AudioFile file (makeTone ("unknown.wav", 44100, 1, 0.1));
    AudioFileManager::getInstance().checkFileForChanges (file);
    AudioFileManager::getInstance().forceFileUpdate (file);

    EXPECT_FALSE (AudioFileManager::getInstance().isKnown (file));
    EXPECT_TRUE (client.changed.isEmpty());
}

TEST_F (AudioFileManagerTest, QueuedChecksOfOneFileRunOnce)
{
    RecordingClient client;
    auto f = makeTone ("queued.wav", 44100, 1, 0.1);
    AudioFile file (f);
    // Makes the file known first; a check of an unknown file announces nothing.
    file.getInfo();
    touch (f);

    auto& manager = AudioFileManager::getInstance();

    for (int i = 0; i < 3; ++i)
        manager.checkFileForChangesAsync (file);

    // Three requests for the same file make one queue entry.
    EXPECT_EQ (manager.getNumPendingChecks(), 1);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return manager.getNumPendingChecks() == 0; }, 2000));
    // Pending messages are delivered as well before the client's count is read, so a second
    // announcement would be caught.
    EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (client.changed.size(), 1);
}

TEST_F (AudioFileManagerTest, DeletedFileIsReadAsMissing)
{
    RecordingClient client;
    auto f = makeTone ("gone.wav", 44100, 1, 0.1);
    AudioFile file (f);
    EXPECT_TRUE (file.isValid());

    EXPECT_TRUE (file.deleteFile());
    EXPECT_FALSE (f.exists());
    // Clients are told to let go of the file as part of the deletion, before the queued check has
    // been waited for.
    EXPECT_TRUE (client.released.contains (file.getHash()));

    // The queued check finds the file gone.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return AudioFileManager::getInstance().getNumPendingChecks() == 0; }, 2000));
    EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    // The earlier valid record has been replaced: the deleted file now reads like one that never
    // existed.
    EXPECT_EQ (file.getSampleRate(), 0.0);
    EXPECT_FALSE (file.isValid());
}

TEST_F (AudioFileManagerTest, FlushRereadsEveryChangedFile)
{
    RecordingClient client;
    auto f1 = makeTone ("one.wav", 44100, 1, 0.1);
    auto f2 = makeTone ("two.wav", 44100, 1, 0.1);
    AudioFile a (f1), b (f2);
    // Both files are made known, but only the second is touched, so the flush has to tell them
    // apart.
    a.getInfo();
    b.getInfo();

    touch (f2);
    AudioFileManager::getInstance().flushPendingFileChanges();
    EXPECT_EQ (client.changed, juce::Array<juce::int64> ({ b.getHash() }));

    // This goes through the client's separate callback for all files, once, however many files are
    // known.
    AudioFileManager::getInstance().releaseAllFiles();
    EXPECT_EQ (client.releasedAll, 1);
}
