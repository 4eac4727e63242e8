/*
 * Carries a render job from construction to deletion. A job enters the running list and posts a
 * start message; handling it puts the job in the pool, which calls runJob again and again for
 * set-up, blocks and completion. Finishing or cancelling, whichever gets finishLock first, moves
 * the job to the finished list and posts the result, which listeners hear once the pool has let
 * go. The job then drops its own reference, and the last release queues it for deletion.
 * cleanUpAndDelete takes the remaining jobs through the same stages at shut-down.
 */
#include "fervaline_RenderManager.h"
#include "fervaline_FloatingPointState.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

namespace
{
    constexpr int shutdownWaitMs = 10000;
    constexpr int redeliveryIntervalMs = 50;
}

//==============================================================================
RenderManager::~RenderManager()
{
    cancelPendingUpdate();
    clearSingletonInstance();

    // Declared outside the locked block, so the jobs are deleted when the destructor returns,
    // after the lock is released.
    juce::OwnedArray<Job> toDelete;

    {
        const juce::ScopedLock sl (finishedListLock);
        toDelete.swapWith (deletionQueue);
    }
}

RenderManager::JobPtr RenderManager::findJobForFile (const AudioFile& file) const
{
    const juce::ScopedLock sl (runningListLock);

    for (auto* job : jobs)
        if (job->proxy.getHash() == file.getHash())
            return JobPtr (job);

    return {};
}

juce::Array<RenderManager::JobPtr> RenderManager::getRenderJobsForFile (const AudioFile& file) const
{
    const juce::ScopedLock sl (runningListLock);
    juce::Array<JobPtr> found;

    for (auto* job : jobs)
        if (job->proxy.getHash() == file.getHash())
            found.add (JobPtr (job));

    return found;
}

AudioFile RenderManager::makeRenderFileForHash (const juce::File& directory, juce::int64 hash)
{
    // A negative hash keeps its sign: -42 gives "render_-42.wav".
    return AudioFile (directory.getChildFile ("render_" + juce::String (hash) + ".wav"));
}

int RenderManager::countRunningJobs() const
{
    const juce::ScopedLock sl (runningListLock);
    return jobs.size();
}

//==============================================================================
void RenderManager::addJob (Job* job)
{
    const juce::ScopedLock sl (runningListLock);
    jobs.addIfNotAlreadyThere (job);
}

// The locks are taken one after the other, so for a moment the job is in neither list.
void RenderManager::moveToFinished (Job* job)
{
    {
        const juce::ScopedLock sl (runningListLock);
        jobs.removeAllInstancesOf (job);
    }

    const juce::ScopedLock sl (finishedListLock);
    finishedJobs.addIfNotAlreadyThere (job);
}

void RenderManager::addJobToPool (Job* job)
{
    if (auto* backgroundJobs = BackgroundJobManager::getInstance())
        backgroundJobs->addJob (job, false);

    // Refused during shut-down: the job never runs, so it completes here.
    if (job->getManager() == nullptr)
        job->cancelJob();
}

// Reached when the last reference goes. The contains check matters because the queue owns its
// jobs: one queued twice would be deleted twice. On the message thread the job may be gone when
// this returns, so callers must not touch it afterwards.
void RenderManager::retireJob (Job* job)
{
    {
        const juce::ScopedLock sl (finishedListLock);
        finishedJobs.removeAllInstancesOf (job);
        if (! deletionQueue.contains (job))
            deletionQueue.add (job);
    }

    triggerAsyncUpdate();

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleUpdateNowIfNeeded();
}

void RenderManager::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    // Deleted outside the lock: a job's destructor may let go of other jobs, which retire here.
    juce::OwnedArray<Job> toDelete;

    {
        const juce::ScopedLock sl (finishedListLock);
        toDelete.swapWith (deletionQueue);
    }
}

void RenderManager::cleanUpAndDelete()
{
    FERVALINE_CRASH_TRACER

    auto* manager = getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    // Copies are walked instead of the lists, because cancelling a job changes them and a pool
    // thread may need a list lock to finish while this thread waits for it.
    juce::Array<Job*> running, finished;

    {
        const juce::ScopedLock sl (manager->runningListLock);
        running = manager->jobs;
    }

    auto* backgroundJobs = BackgroundJobManager::getInstanceWithoutCreating();

    for (int i = running.size(); --i >= 0;)
    {
        auto* job = running.getUnchecked (i);

        // A job that does not stop in time is left to the pool (and is never deleted here).
        if (backgroundJobs == nullptr || backgroundJobs->getPool().removeJob (job, true, shutdownWaitMs))
            job->cancelJob();
    }

    {
        // Read only after the loop above, since the jobs cancelled there have moved to this list
        // by now.
        const juce::ScopedLock sl (manager->finishedListLock);
        finished = manager->finishedJobs;
    }

    // A finished job may still be leaving the pool; it is deleted only once the pool let go.
    // Its listeners hear of the end now, as the loop that would deliver it has stopped: a
    // holder that lets go then lets the job (and what it owns) go while the manager still exists.
    for (int i = finished.size(); --i >= 0;)
    {
        auto* job = finished.getUnchecked (i);

        if (backgroundJobs == nullptr || backgroundJobs->getPool().removeJob (job, true, shutdownWaitMs))
            job->deliverCompletion (job->completionSucceeded.load());
    }

    {
        const juce::ScopedLock sl (manager->runningListLock);
        manager->jobs.clear();
    }

    manager->handleAsyncUpdate();
    deleteInstance();
}

//==============================================================================
RenderManager::Job::Job (const AudioFile& proxyFile)
    : ThreadPoolJobWithProgress ("Render Job"),
      proxy (proxyFile)
{
    // The job's own reference makes the count 1 before any holder exists; a first outside holder
    // makes it 2.
    incReferenceCount();
    selfReferenceHeld = true;

    if (auto* manager = RenderManager::getInstance())
        manager->addJob (this);

    // Posted instead of started here, because the derived constructor has not run yet and the
    // render steps are its virtual methods.
    postMessage (new UpdateMessage (UpdateMessage::started));
}

RenderManager::Job::~Job()
{
    // The task list polls getProgress until the job has left it.
    removeFromManager();
    stopTimer();

    if (auto* manager = RenderManager::getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (manager->runningListLock);
        manager->jobs.removeAllInstancesOf (this);
    }
}

void RenderManager::Job::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void RenderManager::Job::removeListener (Listener* l)
{
    // Waits for a call to the listener that runs now on the message thread.
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

//==============================================================================
juce::ThreadPoolJob::JobStatus RenderManager::Job::runJob()
{
    FERVALINE_CRASH_TRACER
    enableFlushToZero();

    if (! setUpDone)
    {
        if (shouldStop())
            return finishRender();

        // An earlier file of the same name goes before set-up, so an old result cannot pass for
        // this render's output.
        deleteProxyFile();
        setUpDone = true;

        // A failed set-up goes straight to finishRender, which still calls completeRender.
        return setUpRender() ? jobNeedsRunningAgain : finishRender();
    }

    if (shouldStop() || renderNextBlock())
        return finishRender();

    return jobNeedsRunningAgain;
}

juce::ThreadPoolJob::JobStatus RenderManager::Job::finishRender()
{
    const bool ok = completeRender();

    if (ok && proxy.getHash() != 0)
    {
        // Done before finishLock is taken: the message thread may be waiting for that lock in
        // stopAndFail, and blocking on it while holding the lock would deadlock.
        callOnMessageThreadBlocking ([file = proxy]
        {
            auto& files = AudioFileManager::getInstance();
            files.getInfo (file);
            files.forceFileUpdate (file);
            files.getCache().clearMappingFailure (file);
        });
    }

    const juce::ScopedLock sl (finishLock);
    // Asked again under the lock, so a cancel that arrived during completeRender turns a good
    // render into a failed one.
    const bool succeeded = ok && ! shouldStop();

    if (! completionSent)
        sendCompletionMessages (succeeded);
    else if (! succeeded)
        deleteProxyFile();      // cancelled earlier: whatever completeRender wrote since goes too

    return jobHasFinished;
}

void RenderManager::Job::sendCompletionMessages (bool succeeded)
{
    if (auto* manager = RenderManager::getInstanceWithoutCreating())
        manager->moveToFinished (this);

    // Stored before completionSent, so a thread that sees the completion as sent also finds the
    // right result.
    completionSucceeded = succeeded;
    completionSent = true;

    if (! succeeded)
        deleteProxyFile();

    postMessage (new UpdateMessage (succeeded ? UpdateMessage::succeeded : UpdateMessage::failed));
}

void RenderManager::Job::cancelJob()
{
    stopAndFail();
}

void RenderManager::Job::stopAndFail()
{
    // Under this lock only one of finishRender and stopAndFail sends the completion. A cancel
    // after a successful completion still sets the flags but leaves the result and the file alone.
    const juce::ScopedLock sl (finishLock);
    stopRequested = true;
    signalJobShouldExit();

    if (! completionSent)
        sendCompletionMessages (false);
}

void RenderManager::Job::deleteProxyFile()
{
    if (! proxy.isNull())
        proxy.deleteFile();
}

bool RenderManager::Job::isHeldByPool() const
{
    // Queued jobs count too: the pool calls runJob again until the job answers it has finished.
    if (auto* backgroundJobs = BackgroundJobManager::getInstanceWithoutCreating())
        return backgroundJobs->getPool().contains (this);

    return false;
}

//==============================================================================
void RenderManager::Job::handleMessage (const juce::Message& message)
{
    FERVALINE_CRASH_TRACER

    auto* update = dynamic_cast<const UpdateMessage*> (&message);
    // 3 matches no message type, so an unknown message is ignored below.
    const int type = update != nullptr ? update->type : 3;

    if (type == UpdateMessage::started)
    {
        if (auto* manager = RenderManager::getInstance())
            manager->addJobToPool (this);
        else
            cancelJob();

        const juce::ScopedLock sl (listenerLock);

        // Walked backwards so that a listener can remove itself during the call without another
        // being skipped.
        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                l->renderJobStarted (*this);

        return;
    }

    if (type != UpdateMessage::succeeded && type != UpdateMessage::failed)
        return;

    // Delivery may delete the job, which the pool must not still point to. The result is parked
    // and posted again after 50 ms, as often as needed.
    if (isHeldByPool())
    {
        const juce::ScopedLock sl (messageLock);
        pendingMessages.addIfNotAlreadyThere (type);
        startTimer (redeliveryIntervalMs);
        return;
    }

    deliverCompletion (type == UpdateMessage::succeeded);
}

void RenderManager::Job::deliverCompletion (bool succeeded)
{
    // cleanUpAndDelete can deliver directly while the posted message is still waiting; the flag
    // keeps listeners from hearing the end twice.
    if (completionDelivered)
        return;

    completionDelivered = true;

    {
        const juce::ScopedLock sl (listenerLock);

        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                l->renderJobFinished (*this, succeeded);
    }

    releaseSelfReference();     // may delete this job
}

void RenderManager::Job::timerCallback()
{
    const juce::ScopedLock sl (messageLock);

    for (int i = pendingMessages.size(); --i >= 0;)
    {
        // Goes through handleMessage again, which repeats the pool check and restarts the timer if
        // the job is still held.
        postMessage (new UpdateMessage (pendingMessages.getUnchecked (i)));
        pendingMessages.remove (i);
    }

    stopTimer();
}

//==============================================================================
void RenderManager::Job::incReferenceCount() noexcept
{
    ++refCount;
}

bool RenderManager::Job::decReferenceCount() noexcept
{
    // Example: one holder plus the job itself is 2. The holder lets go, 1 remains, and the job is
    // completed as failed; delivering that drops the self reference, the count reaches 0 and the
    // job is retired.
    const int remaining = --refCount;

    // Only the job's own reference is left before its result was delivered: nobody wants it.
    if (remaining == 1 && selfReferenceHeld.load())
        stopAndFail();

    if (remaining == 0)
    {
        if (auto* manager = RenderManager::getInstanceWithoutCreating())
            manager->retireJob (this);
        else if (juce::MessageManager::existsAndIsCurrentThread())
            delete this;
        else
            logError ("Render job released after shut-down was not deleted");
    }

    return false;
}

void RenderManager::Job::releaseSelfReference()
{
    // The exchange lets one caller through and clears the flag before the count drops. With one
    // outside holder left the count goes from 2 to 1, and decReferenceCount does not take that for
    // an unwanted job.
    if (selfReferenceHeld.exchange (false))
        decReferenceCount();
}

} // namespace fervaline_engine
