/*
 * Exercises the thread that writes recorded blocks to files, the shares that start and stop it,
 * and the check for free disk space. Thread tests hold writes at a gate to build up a queue, then
 * call waitForWriterToFinish() before closing the writer and measuring the file. Later tests use
 * the transport of a real Edit to see that a failed write or a nearly full disk stops it. Those
 * effects can arrive after the call that causes them, so the tests pump messages until they show.
 */
#include "../../audio_files/fervaline_AudioFileTestSupport.h"
#include "../../model/fervaline_EditTestSupport.h"
#include "../../../support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include "../fervaline_TransportTestSupport.h"
#include <fervaline_engine/playback/devices/fervaline_DiskSpaceCheckTask.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <atomic>
#include <thread>

namespace fervaline_test
{

using fervaline_engine::AudioFile;
using fervaline_engine::AudioFileFormatManager;
using fervaline_engine::AudioFileWriter;
using fervaline_engine::DiskSpaceCheckTask;
using fervaline_engine::WaveInputRecordingThread;

/** A recording thread whose writes wait while the test holds the gate shut. */
struct GatedRecordingThread  : public WaveInputRecordingThread
{
    // Opens the gate before stopping, because a write held there could never finish and the thread
    // could not end. Stopping here, not in the base destructor, also means the thread is done with
    // the override and the atomics before they are destroyed.
    ~GatedRecordingThread() override
    {
        gateOpen = true;
        stop();
    }

    // Counts the write before waiting, so numWritesStarted rises once the thread has taken a
    // block, even with the gate shut. The tests rely on that to know when a block has left the
    // queue.
    bool writeBlock (AudioFileWriter& w, juce::AudioBuffer<float>& b, int n) override
    {
        ++numWritesStarted;

        while (! gateOpen.load())
            juce::Thread::sleep (1);

        return WaveInputRecordingThread::writeBlock (w, b, n);
    }

    // Set by the test and read by the recording thread. It starts open, so writes pass straight
    // through until a test shuts it.
    std::atomic<bool> gateOpen { true };
    std::atomic<int> numWritesStarted { 0 };
};

class RecordingThreadTest  : public AudioFileTest
{
protected:
    // AudioFileManager is a singleton that outlives the test, so its files are cleared while this
    // fixture still exists, before the base class tears it down.
    void TearDown() override
    {
        fervaline_engine::AudioFileManager::getInstance().clearFiles();
        AudioFileTest::TearDown();
    }

    // Writes stereo 24-bit WAV at 48 kHz. One 24-bit step is about 1.2e-7, far below the 1e-5
    // tolerance used when samples are read back.
    AudioFileWriter::Ptr makeWriter (const juce::String& name)
    {
        return new AudioFileWriter (AudioFile (folder.getChildFile (name)),
                                    AudioFileFormatManager::getInstance().getWavFormat(), 2, 48000.0, 24, {}, 0);
    }

    /** A stereo block whose samples count up from first, so that order and gaps show. */
    static juce::AudioBuffer<float> rampBlock (int numFrames, int first)
    {
        juce::AudioBuffer<float> b (2, numFrames);

        for (int i = 0; i < numFrames; ++i)
        {
            // The value wraps every 1000 frames: with first = 700, frame 0 is 0.7 and frame 300 is
            // back at 0. The right channel is negated so that swapped channels show as well.
            b.setSample (0, i, (float) ((first + i) % 1000) / 1000.0f);
            b.setSample (1, i, -(float) ((first + i) % 1000) / 1000.0f);
        }

        return b;
    }

    /** Waits until the thread has taken the first block and sits in its write. */
    static void queueOneAndWaitForTheWriteToStart (GatedRecordingThread& t, AudioFileWriter& w)
    {
        // Read before the block is added, so a write that begins at once still counts as a new
        // one.
        auto started = t.numWritesStarted.load();
        t.addBlockToRecord (w, rampBlock (16, 0), 0, 16);
        // A failed ASSERT_TRUE returns from this helper only, not from the test that called it,
        // and it needs a function returning void.
        ASSERT_TRUE (pumpUntil ([&] { return t.numWritesStarted.load() > started; }));
    }
};

//==============================================================================
TEST_F (RecordingThreadTest, QueuedBlocksReachTheFileInOrderBeforeTheWriterCloses)
{
    GatedRecordingThread thread;
    // The 30 blocks below take two spares each, 60 in all, so 64 are enough for none to be dropped
    // while the gate is shut.
    thread.reserveSpareBlocks (64);
    thread.restart();
    ASSERT_TRUE (thread.isRunning());

    auto writer = makeWriter ("take.wav");
    ASSERT_TRUE (writer->isOpen());

    // Blocks of 700 frames, each over two spare blocks, while the disk "stalls".
    thread.gateOpen = false;
    constexpr int numBlocks = 30, frames = 700;

    for (int i = 0; i < numBlocks; ++i)
    {
        // The buffer is 10 frames longer than the count passed on. Writing the buffer's length
        // instead of the 700 frames asked for would make the file too long and shift the later
        // samples.
        auto block = rampBlock (frames + 10, i * frames);
        thread.addBlockToRecord (*writer, block, 0, frames);
    }

    EXPECT_GT (thread.getNumQueuedBlocks(), numBlocks);     // split: more queued blocks than given
    // waitForWriterToFinish() blocks this thread, so another one has to open the gate. The 150 ms
    // delay makes the wait begin while blocks are still queued.
    std::thread opener ([&] { juce::Thread::sleep (150); thread.gateOpen = true; });
    thread.waitForWriterToFinish (*writer);
    EXPECT_EQ (thread.getNumQueuedBlocks(), 0);
    opener.join();
    // Closed only after the queue has drained, so that no block is still on its way and soxi sees
    // the final length, 30 x 700 = 21000 frames.
    writer->closeForWriting();

    EXPECT_EQ (thread.getNumDroppedBlocks(), 0);
    EXPECT_EQ (run ({ "soxi", "-s", folder.getChildFile ("take.wav").getFullPathName() }),
               juce::String (numBlocks * frames));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.getChildFile ("take.wav")));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> back (2, numBlocks * frames);
    reader->read (&back, 0, back.getNumSamples(), 0, true, true);

    // Frames 699 and 700 lie on either side of the join between the first two blocks given, and
    // the last index is the file's final frame. Frame 12345 should read 0.345 on the left and
    // -0.345 on the right.
    for (int i : { 0, 511, 512, 699, 700, 12345, numBlocks * frames - 1 })
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (back.getSample (0, i), (float) (i % 1000) / 1000.0f, 1e-5f);
        EXPECT_NEAR (back.getSample (1, i), -(float) (i % 1000) / 1000.0f, 1e-5f);
    }
}

TEST_F (RecordingThreadTest, MoreThanFiveHundredQueuedBlocksAreReportedOncePerRun)
{
    const juce::String line ("*** ERROR: Audio recording can't keep up!");
    LogCapture log;
    GatedRecordingThread thread;
    // Far more than the 502 blocks in use at the peak of a stalled run, so the test meets the
    // queue limit and not a shortage of spares.
    thread.reserveSpareBlocks (1200);
    thread.restart();
    auto writer = makeWriter ("long.wav");

    // One block is first parked in its write, so the numBlocks added afterwards are exactly what
    // waits in the queue. Without that step the thread could take one of them and blur the line
    // between 500 and 501. The queue is drained before returning, so each call starts from empty.
    auto fillWhileStalled = [&] (int numBlocks)
    {
        thread.gateOpen = false;
        queueOneAndWaitForTheWriteToStart (thread, *writer);
        auto block = rampBlock (64, 0);

        for (int i = 0; i < numBlocks; ++i)
            thread.addBlockToRecord (*writer, block, 0, 64);

        thread.gateOpen = true;
        thread.waitForWriterToFinish (*writer);
    };

    fillWhileStalled (500);
    EXPECT_EQ (log.countLinesContaining (line), 0);     // 500 waiting is still keeping up

    fillWhileStalled (501);
    EXPECT_EQ (log.countLinesContaining (line), 1);

    fillWhileStalled (501);
    EXPECT_EQ (log.countLinesContaining (line), 1);     // once per run

    // A restart begins a new run and allows one more report, which brings the total to 2.
    thread.restart();
    fillWhileStalled (501);
    EXPECT_EQ (log.countLinesContaining (line), 2);
    EXPECT_EQ (thread.getNumDroppedBlocks(), 0);
}

TEST_F (RecordingThreadTest, AFailingWriterIsReportedOncePerRunAndOthersGoOn)
{
    const juce::String line ("*** ERROR: Audio recording failed to write to disk!");
    LogCapture log;
    WaveInputRecordingThread thread;
    thread.restart();

    // A folder that cannot be made: the writer never opens.
    folder.getChildFile ("plain").replaceWithText ("x");
    AudioFileWriter::Ptr broken = new AudioFileWriter (AudioFile (folder.getChildFile ("plain/sub/take.wav")),
                                                       AudioFileFormatManager::getInstance().getWavFormat(),
                                                       2, 48000.0, 24, {}, 0);
    ASSERT_FALSE (broken->isOpen());
    auto good = makeWriter ("good.wav");
    auto block = rampBlock (256, 0);

    // The two writers alternate, so each good block follows a failing one. Five blocks of 256
    // frames must still give 1280 in the good file, and the five failures only one log line.
    for (int i = 0; i < 5; ++i)
    {
        thread.addBlockToRecord (*broken, block, 0, 256);
        thread.addBlockToRecord (*good, block, 0, 256);
    }

    thread.waitForWriterToFinish (*broken);
    thread.waitForWriterToFinish (*good);
    good->closeForWriting();
    EXPECT_EQ (log.countLinesContaining (line), 1);
    EXPECT_EQ (run ({ "soxi", "-s", folder.getChildFile ("good.wav").getFullPathName() }), "1280");

    thread.restart();
    thread.addBlockToRecord (*broken, block, 0, 256);
    thread.waitForWriterToFinish (*broken);
    // The total is one line from each run. It is polled for, so the test does not depend on the
    // line being logged before the wait returns.
    EXPECT_TRUE (pumpUntil ([&] { return log.countLinesContaining (line) == 2; }, 2000));
}

TEST_F (RecordingThreadTest, AStoppedThreadTakesNoBlocks)
{
    WaveInputRecordingThread thread;
    auto writer = makeWriter ("none.wav");
    auto block = rampBlock (256, 0);
    // The thread has not been started, so the block is refused: nothing is queued and no spare is
    // used up.
    thread.addBlockToRecord (*writer, block, 0, 256);
    EXPECT_EQ (thread.getNumQueuedBlocks(), 0);
    EXPECT_EQ (thread.getNumSpareBlocks(), WaveInputRecordingThread::numInitialBlocks);

    // Control: running, the same block is taken.
    thread.restart();
    thread.addBlockToRecord (*writer, block, 0, 256);
    thread.waitForWriterToFinish (*writer);
    thread.stop();
    writer->closeForWriting();
    // A length of 256, not 512, shows that the block refused earlier was not kept and written
    // later.
    EXPECT_EQ (run ({ "soxi", "-s", folder.getChildFile ("none.wav").getFullPathName() }), "256");
}

TEST_F (RecordingThreadTest, TheProducerPathAllocatesNothing)
{
    // Starts at -1 so that a helper that never sets it cannot pass for a successful run.
    int exitCode = -1;
    auto out = runProgram ({ getHelperProgram ("recording_thread_allocations").getFullPathName(),
                             folder.getChildFile ("alloc.wav").getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << out;
    EXPECT_TRUE (out.contains ("producer 0\n")) << out;
    EXPECT_FALSE (out.contains ("control 0\n")) << out;    // the counter does count
    EXPECT_TRUE (out.contains ("dropped 0\n")) << out;
}

//==============================================================================
/** The shared state of recordings, with the transports of a real Edit. */
class RecordingShareTest  : public EditTest {};

TEST_F (RecordingShareTest, TheFirstShareStartsTheThreadAndTheLastStopsIt)
{
    auto edit = openEdit ("<EDIT/>");
    auto& transport = edit->getTransport();
    WaveInputRecordingThread thread;
    EXPECT_FALSE (thread.isRunning());

    {
        WaveInputRecordingThread::Share first (transport, thread);
        EXPECT_TRUE (thread.isRunning());

        {
            // Ends before the first share does, taking the count from 2 to 1, which must leave the
            // thread running.
            WaveInputRecordingThread::Share second (transport, thread);
            EXPECT_EQ (thread.getNumShares(), 2);
        }

        EXPECT_TRUE (thread.isRunning());
        // Both shares named the same transport; it is still listed, once, after one of them has
        // gone.
        EXPECT_EQ (thread.getRecordingTransports(), juce::Array<fervaline_engine::TransportControl*> { &transport });
    }

    EXPECT_FALSE (thread.isRunning());
}

TEST_F (RecordingShareTest, AFailedWriteStopsEveryTransport)
{
    // Declared before the edit, so it is destroyed after it.
    ScopedDeviceListCleanup cleanup;
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>", projectNumber, 0);
    auto& transport = edit->getTransport();
    ASSERT_NE (armTestInput (*edit), nullptr);
    transport.record (false);
    // Without this, the final check would also pass for a transport that had never started.
    ASSERT_TRUE (transport.isRecording());

    WaveInputRecordingThread thread;
    // Starts the thread, so no restart() is needed, and registers the transport with it as one to
    // stop on failure.
    WaveInputRecordingThread::Share share (transport, thread);
    auto plainFile = appDataFolder.getChildFile ("plain");
    plainFile.replaceWithText ("x");
    AudioFileWriter::Ptr broken = new AudioFileWriter (AudioFile (plainFile.getChildFile ("take.wav")),
                                                       AudioFileFormatManager::getInstance().getWavFormat(),
                                                       2, 48000.0, 24, {}, 0);
    juce::AudioBuffer<float> block (2, 64);
    // An AudioBuffer made with a size has undefined contents until it is cleared.
    block.clear();
    thread.addBlockToRecord (*broken, block, 0, 64);
    thread.waitForWriterToFinish (*broken);

    EXPECT_TRUE (pumpUntil ([&] { return ! transport.isPlaying() && ! transport.isRecording(); }, 2000));
}

//==============================================================================
struct FixedFreeSpace  : public DiskSpaceCheckTask::FreeSpaceQuery
{
    // Gives the same figure for any file. Both fields are atomic because the query may run on a
    // pool thread while the test reads the count.
    juce::int64 getBytesFree (const juce::File&) override    { ++numQueries; return bytes; }
    std::atomic<juce::int64> bytes { 0 };
    std::atomic<int> numQueries { 0 };
};

class DiskSpaceCheckTest  : public EditServicesTest
{
protected:

    void TearDown() override
    {
        EditServicesTest::TearDown();
    }

    int numWarnings() const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.text == "Recording error - disk space is getting dangerously low!")
                ++n;

        return n;
    }
};

TEST_F (DiskSpaceCheckTest, OnlyAKnownFigureUnderFiftyMebibytesStops)
{
    // That is 52,428,800 bytes. Exactly this much free still lets playback go on; one byte less
    // stops it.
    constexpr juce::int64 limit = 50 * 1024 * 1024;
    struct Case { juce::int64 bytes; bool stops; };
    const Case cases[] = {
        { 0,                 false },   // the query failed
        { limit,             false },
        { limit * 100,       false },
        { limit - 1,         true },
        { 1,                 true },
    };

    auto edit = openEdit ("<EDIT/>", projectNumber, 0);
    ScopedFakeAudioCard card;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        // A stopping case leaves a warning shown and the transport stopped, so both are reset
        // before the next figure.
        services.clearShownItems();
        edit->getTransport().play (false);
        FixedFreeSpace space;
        space.bytes = c.bytes;
        DiskSpaceCheckTask task (appDataFolder.getChildFile ("take.wav"), space);
        // Runs the check directly, without the pool's delay. The pumping after it lets the warning
        // and the stop arrive, and in the other cases gives a wrong one time to show.
        task.checkNow();
        pumpFor (50);
        EXPECT_EQ (numWarnings(), c.stops ? 1 : 0);
        EXPECT_EQ (edit->getTransport().isPlaying(), ! c.stops);
    }
}

TEST_F (DiskSpaceCheckTest, TheFirstCheckRunsOnThePoolAfterASecond)
{
    FixedFreeSpace space;
    // Above zero and far below the limit, so the first check is bound to warn.
    space.bytes = 1024;
    DiskSpaceCheckTask task (appDataFolder.getChildFile ("take.wav"), space);

    pumpFor (500);
    // Half a second in, the first check is not yet due, so the disk must not have been asked.
    EXPECT_EQ (space.numQueries.load(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return numWarnings() == 1; }, 3000));
}

} // namespace fervaline_test
