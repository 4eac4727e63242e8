/*
 * Runs the render manager with small jobs that write a tone to a file and record in a probe what
 * happens to them. A job starts once the message loop handles its start message, renders on
 * another thread and reports its end to listeners on the message thread. The tests therefore pump
 * messages until a probe or listener shows the awaited state, then often pump a little longer to
 * catch a second notice. References decide a job's life: dropping the last outside one cancels a
 * running job. The fixture owns the probes, so they can still be read after their jobs are
 * deleted.
 */
#include "../../audio_files/fervaline_AudioFileTestSupport.h"

#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <xmmintrin.h>

using namespace fervaline_engine;
using fervaline_test::pumpUntil;
using fervaline_test::pumpFor;

namespace
{
    /** What a test job reports about itself; outlives the job. */
    struct RenderJobProbe
    {
        // Atomic because the render thread writes these while the test reads them on the message
        // thread.
        std::atomic<int> setUpCalls { 0 }, blockCalls { 0 }, completeCalls { 0 };
        std::atomic<bool> insideRunJob { false }, destroyed { false }, destroyedOnMessageThread { false };
        std::atomic<bool> flushesDenormals { false };
    };

    /** Writes `numBlocks` blocks of a tone into its file; the gate holds each block until opened. */
    class RenderManagerTestJob  : public RenderManager::Job
    {
    public:
        RenderManagerTestJob (const AudioFile& file, RenderJobProbe& p, bool setUpSucceeds = true)
            : RenderManager::Job (file), probe (p), setUpOk (setUpSucceeds)
        {
            // The event is a manual-reset one, so a single signal leaves the gate open for every
            // block. A test that wants to hold the render calls `gate.reset()` before it pumps any
            // messages.
            gate.signal();
        }

        ~RenderManagerTestJob() override
        {
            // Stored before `destroyed`, because tests wait for `destroyed` and then read this
            // flag; the other way round they could read it too early.
            probe.destroyedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            probe.destroyed = true;
        }

        JobStatus runJob() override
        {
            probe.insideRunJob = true;
            auto status = RenderManager::Job::runJob();

            // Keeps `runJob` on the stack after the base class has finished, so a test can tell
            // whether listeners are told too soon. A status other than finished adds no delay.
            if (status == jobHasFinished && extraTimeInRunJobMs > 0)
                juce::Thread::sleep (extraTimeInRunJobMs);

            probe.insideRunJob = false;
            return status;
        }

        bool setUpRender() override
        {
            ++probe.setUpCalls;

            if (! setUpOk)
                return false;

            juce::WavAudioFormat wav;
            auto f = getProxy().getFile();
            // A FileOutputStream on an existing file carries on at its end, so this relies on any
            // old file being gone before set-up. The writer takes over the stream.
            writer.reset (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, {}, 0));
            return writer != nullptr;
        }

        bool renderNextBlock() override
        {
            ++probe.blockCalls;
            // The SSE control register belongs to the thread, so it has to be read here, on the
            // thread that renders. Both bits must be set; one alone gives false.
            probe.flushesDenormals = (_mm_getcsr() & 0x8040) == 0x8040;

            // Waits in steps of 10 ms so that a stop request gets through while the gate is shut.
            // Returning true ends the rendering with `blocksDone` still below `numBlocks`, which
            // `completeRender` then reports as a failure.
            while (! gate.wait (10))
                if (shouldStop())
                    return true;

            // 4410 samples are 0.1 s at 44100 Hz, so the default four blocks make the 0.4 s file
            // that the first test measures.
            juce::AudioBuffer<float> block (1, 4410);

            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (0, i, 0.5f * std::sin ((float) i * 0.06f));

            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            // Flushed after each block so that the file has a size on disk while the job still
            // runs; the test that drops a running job waits for that.
            writer->flush();
            progress = (float) ++blocksDone / (float) numBlocks;
            return blocksDone >= numBlocks;
        }

        bool completeRender() override
        {
            ++probe.completeCalls;
            // Worked out before the writer is reset, since the result depends on it. The reset
            // closes the file. After a failed set-up the writer is null and `ok` is false, so only
            // `completeSucceedsAnyway` can turn the result into success.
            const bool ok = writer != nullptr && blocksDone >= numBlocks;
            writer.reset();
            return ok || completeSucceedsAnyway;
        }

        RenderJobProbe& probe;
        juce::WaitableEvent gate { true };
        // Plain values, not atomics: a test sets them between creating the job and pumping
        // messages, while the job can't have started. Changing them later would race with the
        // render thread.
        int numBlocks = 4, blocksDone = 0, extraTimeInRunJobMs = 0;
        bool setUpOk = true, completeSucceedsAnyway = false;
        std::unique_ptr<juce::AudioFormatWriter> writer;
    };

    /** Counts the notices of one job; may drop its reference when told of the finish. */
    struct RenderManagerTestListener  : public RenderManager::Job::Listener
    {
        void renderJobStarted (RenderManager::Job&) override      { ++started; }

        // Reads `insideRunJob` at the moment of the call, which only means something if the test
        // has set `probe`. The reference goes last because the job is still used to remove the
        // listener.
        void renderJobFinished (RenderManager::Job& job, bool ok) override
        {
            ++finished;
            succeeded = ok;
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            poolStillRunning = probe != nullptr && probe->insideRunJob.load();
            job.removeListener (this);
            held = nullptr;
        }

        // Counters rather than flags, so that a second notice shows up as 2.
        int started = 0, finished = 0;
        bool succeeded = false, onMessageThread = false, poolStillRunning = false;
        RenderJobProbe* probe = nullptr;
        RenderManager::JobPtr held;
    };

    class RenderManagerTest  : public fervaline_test::AudioFileTest
    {
    protected:
        // The test body's locals, and the references they held, are gone by now. A job still alive
        // after ten seconds is either stuck or held by a reference that was never released.
        void TearDown() override
        {
            // Every job of a test is gone before its folder is.
            EXPECT_TRUE (pumpUntil ([this] { return allDestroyed(); }, 10000));

            // Each test gets fresh managers, and none is left running when the process ends.
            RenderManager::cleanUpAndDelete();
            BackgroundJobManager::resetForTests();
            AudioFileTest::TearDown();
        }

        // The array stores pointers, so a probe keeps its address when more are added and the
        // references handed out stay valid.
        RenderJobProbe& newProbe()      { return *probes.add (new RenderJobProbe()); }

        // True when there are no probes, so a test without jobs doesn't wait. A probe that never
        // goes to a job would keep this false until the wait in `TearDown` times out.
        bool allDestroyed() const
        {
            for (auto* p : probes)
                if (! p->destroyed)
                    return false;

            return true;
        }

        /** What a clip does: reuse the running job for the file, else make one. */
        RenderManager::JobPtr requestRender (const AudioFile& file, RenderJobProbe& probe)
        {
            // On reuse the probe passed in isn't touched, so a second request should pass the
            // first one's probe again and not a new one.
            if (auto existing = RenderManager::getInstance()->findJobForFile (file))
                return existing;

            return new RenderManagerTestJob (file, probe);
        }

        juce::OwnedArray<RenderJobProbe> probes;
    };
}

//==============================================================================
TEST_F (RenderManagerTest, TwoRequestsForOneFileShareTheJobAndEachListenerHearsOnce)
{
    AudioFile file (folder.getChildFile ("shared.wav"));
    auto& probe = newProbe();
    RenderManagerTestListener first, second;

    first.held = requestRender (file, probe);
    first.held->addListener (&first);
    auto* job = dynamic_cast<RenderManagerTestJob*> (first.held.get());
    job->gate.reset();      // hold the render so the second request finds it running

    second.held = requestRender (file, probe);
    second.held->addListener (&second);

    EXPECT_EQ (first.held.get(), second.held.get());
    EXPECT_EQ (RenderManager::getInstance()->getRenderJobsForFile (file).size(), 1);
    EXPECT_EQ (RenderManager::getInstance()->findJobForFile (AudioFile (folder.getChildFile ("other.wav"))), nullptr);
    EXPECT_EQ (first.started, 0) << "the job starts when its start message is handled";

    ASSERT_TRUE (pumpUntil ([&] { return probe.blockCalls > 0; }));
    EXPECT_EQ (first.started, 1);
    EXPECT_EQ (second.started, 1);
    EXPECT_TRUE (probe.flushesDenormals.load());

    job->gate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return first.finished > 0 && second.finished > 0; }));
    // Leaves time for a second notice to arrive; without it the counts of 1 below would only show
    // that the first one came.
    pumpFor (150);

    EXPECT_EQ (first.finished, 1);
    EXPECT_EQ (second.finished, 1);
    EXPECT_TRUE (first.succeeded && second.succeeded);
    EXPECT_TRUE (first.onMessageThread);
    EXPECT_EQ (probe.setUpCalls, 1);
    EXPECT_EQ (probe.completeCalls, 1);
    EXPECT_TRUE (file.getFile().existsAsFile());
    EXPECT_NEAR (file.getLengthInSeconds(), 0.4, 0.001) << "the file is re-read after the render";

    // Both holders let go in their callbacks: the job is deleted on the message thread.
    ASSERT_TRUE (pumpUntil ([&] { return probe.destroyed.load(); }));
    EXPECT_TRUE (probe.destroyedOnMessageThread.load());
    EXPECT_EQ (RenderManager::getInstance()->countRunningJobs(), 0);
}

TEST_F (RenderManagerTest, AFinishedRenderIsReadableAtOnceWhereAMappingHadFailed)
{
    AudioFile file (folder.getChildFile ("remapped.wav"));
    auto& cache = AudioFileManager::getInstance().getCache();

    // Runs one whole job for the file. The listener unregisters and drops its reference in the
    // finish callback, so the second call makes a new job with a new probe.
    auto render = [&]
    {
        RenderManagerTestListener listener;
        listener.held = new RenderManagerTestJob (file, newProbe());
        listener.held->addListener (&listener);
        EXPECT_TRUE (pumpUntil ([&] { return listener.finished > 0; }));
        EXPECT_TRUE (listener.succeeded);
    };

    render();
    auto reader = cache.createReader (file);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> out (1, 256);

    // The file goes while a reader is open: its next mapping fails and is not retried for seconds.
    // It is deleted before its mappings go, or the cache's mapper could map the old file again
    // in between, and the read would still find its samples.
    ASSERT_TRUE (file.getFile().deleteFile());
    cache.releaseFile (file);
    // The rendered file has 4 x 4410 = 17640 samples, so 1000 to 1255 lie well inside it: the read
    // fails because the file is gone, not because it passes the end.
    reader->setReadPosition (1000);
    EXPECT_FALSE (reader->readSamples (256, out, 0, true, true, 100));

    render();
    // The same reader is used as before the deletion, so this shows that a reader already open
    // recovers, not just a new one.
    reader->setReadPosition (1000);
    EXPECT_TRUE (reader->readSamples (256, out, 0, true, true, 1000)) << "the render clears the failed mapping";
    EXPECT_GT (out.getMagnitude (0, 256), 0.1f);
}

TEST_F (RenderManagerTest, DroppingTheLastReferenceStopsARunningJobAndDeletesItsFile)
{
    AudioFile file (folder.getChildFile ("dropped.wav"));
    auto& probe = newProbe();
    RenderManagerTestListener listener;

    auto* job = new RenderManagerTestJob (file, probe);
    // 1000 blocks would be 100 s of audio, enough for the job to be still running when its holder
    // lets go.
    job->numBlocks = 1000;
    RenderManager::JobPtr holder (job);
    job->addListener (&listener);

    // Waits until the file has bytes on disk, so that its absence later proves it was deleted and
    // not merely never written.
    ASSERT_TRUE (pumpUntil ([&] { return probe.blockCalls > 2 && file.getFile().getSize() > 0; }));

    holder = nullptr;
    // The raw pointer can still be used: the job is deleted on the message thread, which is this
    // one, and no message is pumped between the two lines.
    EXPECT_TRUE (job->shouldStop());

    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }));
    EXPECT_FALSE (listener.succeeded);
    EXPECT_FALSE (listener.poolStillRunning);
    EXPECT_FALSE (file.getFile().exists()) << "a cancelled render leaves no partial file";

    ASSERT_TRUE (pumpUntil ([&] { return probe.destroyed.load(); }));
    EXPECT_TRUE (probe.destroyedOnMessageThread.load());
    EXPECT_EQ (listener.finished, 1);
    EXPECT_LT (probe.blockCalls.load(), 1000);
    EXPECT_FALSE (file.getFile().exists());
}

TEST_F (RenderManagerTest, FailingSetUpCompletesOnceWithoutRendering)
{
    // `completeRender` is called even though set-up failed, and what it returns is what the
    // listeners hear.
    struct Case { const char* name; bool completeSucceeds; bool expected; };

    for (auto c : { Case { "complete fails", false, false }, Case { "complete reports success", true, true } })
    {
        SCOPED_TRACE (c.name);
        AudioFile file (folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".wav"));
        // The job's set-up returns before it opens the file, so the job itself can't be what
        // removes this text.
        file.getFile().replaceWithText ("left from before");

        auto& probe = newProbe();
        RenderManagerTestListener listener;
        auto* job = new RenderManagerTestJob (file, probe, false);
        job->completeSucceedsAnyway = c.completeSucceeds;
        listener.held = job;
        job->addListener (&listener);

        ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }));
        pumpFor (120);

        EXPECT_EQ (listener.finished, 1);
        EXPECT_EQ (listener.succeeded, c.expected);
        EXPECT_EQ (probe.setUpCalls, 1);
        EXPECT_EQ (probe.completeCalls, 1);
        EXPECT_EQ (probe.blockCalls, 0);
        EXPECT_FALSE (file.getFile().exists()) << "the old file goes before set-up";
        EXPECT_TRUE (pumpUntil ([&] { return probe.destroyed.load(); }));
    }
}

TEST_F (RenderManagerTest, CompletionWaitsUntilThePoolHasLetGoOfTheJob)
{
    AudioFile file (folder.getChildFile ("late.wav"));
    auto& probe = newProbe();
    RenderManagerTestListener listener;
    listener.probe = &probe;

    auto* job = new RenderManagerTestJob (file, probe);
    job->numBlocks = 1;
    job->extraTimeInRunJobMs = 180;     // the completion is posted long before runJob returns
    listener.held = job;
    job->addListener (&listener);

    ASSERT_TRUE (pumpUntil ([&] { return probe.completeCalls > 0; }));
    // Taken once the poll notices the completion, slightly after it happened. That is why the
    // check below asks for 150 ms and not the full 180 that `runJob` sleeps.
    const auto completedAt = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }));
    EXPECT_FALSE (listener.poolStillRunning) << "told while runJob was still on the stack";
    EXPECT_GE (juce::Time::getMillisecondCounter() - completedAt, 150u);
    EXPECT_TRUE (listener.succeeded);
    EXPECT_EQ (listener.finished, 1);
}

TEST_F (RenderManagerTest, CancelAfterCompletionChangesNothing)
{
    AudioFile file (folder.getChildFile ("done.wav"));
    auto& probe = newProbe();
    RenderManagerTestListener listener;

    // The test holds the job itself and leaves `listener.held` empty; otherwise the finish
    // callback would let go and there would be no job left to cancel.
    RenderManager::JobPtr holder (new RenderManagerTestJob (file, probe));
    holder->addListener (&listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.finished > 0; }));

    holder->cancelJob();
    pumpFor (120);

    EXPECT_EQ (listener.finished, 1);
    EXPECT_TRUE (listener.succeeded);
    EXPECT_TRUE (file.getFile().existsAsFile()) << "a finished render's file stays";
    EXPECT_FALSE (probe.destroyed.load()) << "still held";

    holder = nullptr;
    EXPECT_TRUE (pumpUntil ([&] { return probe.destroyed.load(); }));
    EXPECT_TRUE (file.getFile().existsAsFile());
}

TEST_F (RenderManagerTest, RenderFileNamesCarryTheSignedHash)
{
    struct Case { juce::int64 hash; const char* name; };

    // The values catch a hash that loses its sign or its width: -5 printed as unsigned would be
    // 18446744073709551611, and the largest int64 wouldn't survive a cut to 32 bits.
    for (auto c : { Case { -5, "render_-5.wav" }, Case { 0, "render_0.wav" },
                    Case { 9223372036854775807LL, "render_9223372036854775807.wav" } })
    {
        SCOPED_TRACE (c.name);
        auto f = RenderManager::makeRenderFileForHash (folder, c.hash);
        EXPECT_EQ (f.getFile(), folder.getChildFile (c.name));
    }
}

TEST_F (RenderManagerTest, ShutDownStopsRunningJobsAndDeletesWhatNobodyHolds)
{
    auto& runningProbe = newProbe();
    auto& heldProbe = newProbe();
    AudioFile runningFile (folder.getChildFile ("running.wav"));

    auto* running = new RenderManagerTestJob (runningFile, runningProbe);
    // With the gate shut this job can't finish by itself, so it is sure to be running when the
    // manager is cleaned up.
    running->gate.reset();
    RenderManager::JobPtr runningHolder (running);

    RenderManager::JobPtr heldHolder (new RenderManagerTestJob (AudioFile (folder.getChildFile ("held.wav")), heldProbe));
    ASSERT_TRUE (pumpUntil ([&] { return runningProbe.blockCalls > 0 && heldProbe.completeCalls > 0; }));
    pumpFor (100);

    // Only the manager's self references are left once the holders go: the jobs stop and fail.
    runningHolder = nullptr;
    RenderManager::cleanUpAndDelete();

    EXPECT_EQ (RenderManager::getInstanceWithoutCreating(), nullptr);
    // Checked without pumping messages in between, so the clean-up itself has to stop the job,
    // wait for it and delete it.
    EXPECT_TRUE (runningProbe.destroyed.load());
    EXPECT_FALSE (runningFile.getFile().exists());
    EXPECT_FALSE (heldProbe.destroyed.load());

    heldHolder = nullptr;       // released after the manager went: deleted here, on the message thread
    EXPECT_TRUE (heldProbe.destroyed.load());
    EXPECT_TRUE (heldProbe.destroyedOnMessageThread.load());
}

// At shut-down the message loop that would deliver a completion has stopped: the listeners hear
// of it from the clean-up, once, so that a holder letting go there lets the job go while the
// manager still exists (before, the job outlived the manager until its holder let go).
TEST_F (RenderManagerTest, ShutDownTellsListenersOfACompletionNotYetDelivered)
{
    auto& probe = newProbe();
    auto* job = new RenderManagerTestJob (AudioFile (folder.getChildFile ("undelivered.wav")), probe);
    RenderManagerTestListener listener;
    listener.held = job;
    job->addListener (&listener);

    // No message has been pumped since the job was made, so it is cancelled before its start
    // message is handled.
    job->cancelJob();       // its completion is posted, not yet delivered
    EXPECT_EQ (listener.finished, 0);

    RenderManager::cleanUpAndDelete();
    EXPECT_EQ (listener.finished, 1);
    EXPECT_FALSE (listener.succeeded);
    EXPECT_TRUE (probe.destroyed.load());
    EXPECT_TRUE (probe.destroyedOnMessageThread.load());

    // If the posted completion were still in the queue it would be delivered now, and the count
    // would go to 2.
    pumpFor (100);
    EXPECT_EQ (listener.finished, 1) << "told twice";
}

TEST_F (RenderManagerTest, FiftyJobsCancelledDroppedAndFinishedAtRandomEachCompleteOnce)
{
    // The fixed seed repeats the same choices in each run, though the timing between threads still
    // varies. `listeners` is declared before `holders`, so it is destroyed after them.
    juce::Random random (37);
    juce::OwnedArray<RenderManagerTestListener> listeners;
    juce::Array<RenderManager::JobPtr> holders;

    for (int i = 0; i < 50; ++i)
    {
        // Fifty jobs share twenty files: job_0 to job_9 get three jobs each, the others two. They
        // are made directly, without looking for a running job, so several can exist for one file.
        auto* job = new RenderManagerTestJob (AudioFile (folder.getChildFile ("job_" + juce::String (i % 20) + ".wav")), newProbe());
        job->numBlocks = 1 + random.nextInt (6);
        auto* l = listeners.add (new RenderManagerTestListener());
        job->addListener (l);
        holders.add (job);

        if (random.nextBool())
            pumpFor (random.nextInt (5));
    }

    for (int round = 0; round < 50; ++round)
    {
        auto i = random.nextInt (holders.size());

        // `job` refers to the slot in the array, so setting it to null drops that holder's
        // reference. The array keeps its size, and an empty slot picked again is skipped.
        if (auto& job = holders.getReference (i); job != nullptr)
        {
            if (random.nextBool())
                job->cancelJob();
            else
                job = nullptr;
        }

        pumpFor (random.nextInt (3));
    }

    // Includes jobs whose holder has let go: their listeners must hear of the end as well, or this
    // wait times out.
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto* l : listeners)
            if (l->finished == 0)
                return false;

        return true;
    }, 20000));

    pumpFor (150);

    for (auto* l : listeners)
        EXPECT_EQ (l->finished, 1);

    // Releases the jobs that were never dropped; only after this can all fifty be destroyed.
    holders.clear();
    EXPECT_TRUE (pumpUntil ([this] { return allDestroyed(); }, 10000));
    EXPECT_EQ (RenderManager::getInstance()->countRunningJobs(), 0);
}
