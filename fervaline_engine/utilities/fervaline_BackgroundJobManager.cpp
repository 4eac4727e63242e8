#include "fervaline_BackgroundJobManager.h"
#include "fervaline_ApplicationServices.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_ErrorLog.h"

#include <memory>
#include <mutex>
#include <vector>

namespace fervaline_engine
{

namespace
{
    /** Ends an emptied pool's threads with no time limit. The pool's own destructor gives each
        thread 500 ms and then kills it, which aborts the process; a loaded machine may not even
        have run a thread it just started by then. Each thread takes one of these jobs, asks
        itself to exit (so it takes no other) and is waited for. */
    void endPoolThreads (juce::ThreadPool& pool, int timeoutMs)
    {
        struct Ending
        {
            std::mutex lock;
            std::vector<juce::Thread*> threads;
            juce::WaitableEvent allTaken { true };
            int count = 0;
        };

        struct ExitJob  : public juce::ThreadPoolJob
        {
            explicit ExitJob (std::shared_ptr<Ending> e)  : juce::ThreadPoolJob ("End of the pool"), ending (std::move (e)) {}

            JobStatus runJob() override
            {
                auto* thread = juce::Thread::getCurrentThread();
                thread->signalThreadShouldExit();
                const std::lock_guard<std::mutex> sl (ending->lock);
                ending->threads.push_back (thread);

                if ((int) ending->threads.size() == ending->count)
                    ending->allTaken.signal();

                return jobHasFinished;
            }

            std::shared_ptr<Ending> ending;
        };

        auto ending = std::make_shared<Ending>();
        ending->count = pool.getNumThreads();

        for (int i = 0; i < ending->count; ++i)
            pool.addJob (new ExitJob (ending), true);

        // A thread that never ran in that time is left to the pool, as before.
        ending->allTaken.wait (timeoutMs);
        const std::lock_guard<std::mutex> sl (ending->lock);

        for (auto* t : ending->threads)
            t->waitForThreadToExit (-1);
    }
}

BackgroundJobManager::BackgroundJobManager()  : BackgroundJobManager (ShutdownLimits())
{
}

BackgroundJobManager::BackgroundJobManager (ShutdownLimits shutdownLimits)
    : limits (shutdownLimits)
{
}

BackgroundJobManager::~BackgroundJobManager()
{
    FERVALINE_CRASH_TRACER

    {
        const juce::ScopedLock sl (getLinkLock());
        shuttingDown = true;
    }

    cancelPendingUpdate();
    stopTimer();

    // A job that would not stop keeps its thread: the pool then ends the others by force.
    if (stopAllJobs (limits.destructorWaitMs))
        endPoolThreads (pool, 30000);

    // Jobs still alive (owned elsewhere, or stuck in the pool) must not reach back into a
    // manager that is gone.
    {
        const juce::ScopedLock sl (getLinkLock());
        const juce::ScopedLock sl2 (jobsLock);

        for (auto* info : jobs)
            info->job->manager = nullptr;
    }

    clearSingletonInstance();
}

void BackgroundJobManager::deleteAtShutdown()
{
    FERVALINE_CRASH_TRACER

    if (auto* manager = getInstanceWithoutCreating())
    {
        if (! manager->stopAllJobs (manager->limits.firstWaitMs))
            manager->stopAllJobs (manager->limits.secondWaitMs);

        deleteInstance();
    }
}

juce::CriticalSection& BackgroundJobManager::getLinkLock() noexcept
{
    static juce::CriticalSection linkLock;
    return linkLock;
}

//==============================================================================
void BackgroundJobManager::addJob (ThreadPoolJobWithProgress* job, bool deleteWhenFinished)
{
    FERVALINE_CRASH_TRACER

    if (job == nullptr)
        return;

    {
        const juce::ScopedLock sl (getLinkLock());

        if (shuttingDown)
        {
            logError ("Job added during shut-down was not run: " + job->getJobName());

            if (deleteWhenFinished)
                delete job;

            return;
        }

        job->manager = this;
        addJobInfo (job);
    }

    pool.addJob (job, deleteWhenFinished);
}

void BackgroundJobManager::addJobInfo (ThreadPoolJobWithProgress* job)
{
    if (job == nullptr)
        return;

    {
        const juce::ScopedLock sl (jobsLock);

        nextIndex = getNextIndex (nextIndex);

        auto* info = new JobInfo();
        info->job = job;
        info->name = job->getJobName();
        info->progress = job->getProgress();
        info->index = nextIndex;
        info->canCancel = job->canCancel();
        jobs.add (info);
    }

    triggerAsyncUpdate();

    if (! ApplicationServices::get().isApplicationInitialising())
        startTimerIfNeeded();
}

void BackgroundJobManager::removeJob (ThreadPoolJobWithProgress* job)
{
    {
        const juce::ScopedLock sl (jobsLock);

        for (int i = jobs.size(); --i >= 0;)
            if (jobs.getUnchecked (i)->job == job)
                jobs.remove (i);
    }

    triggerAsyncUpdate();
}

void BackgroundJobManager::jobWasRenamed (ThreadPoolJobWithProgress* job, const juce::String& newName)
{
    {
        const juce::ScopedLock sl (jobsLock);

        for (auto* info : jobs)
            if (info->job == job)
                info->name = newName;
    }

    triggerAsyncUpdate();
}

void BackgroundJobManager::startTimerIfNeeded()
{
    bool anyJobs = false;

    {
        const juce::ScopedLock sl (jobsLock);
        anyJobs = ! jobs.isEmpty();
    }

    if (anyJobs)
        startTimer (40);
}

bool BackgroundJobManager::stopAllJobs (int timeoutMs)
{
    FERVALINE_CRASH_TRACER
    return pool.removeAllJobs (true, timeoutMs);
}

std::vector<BackgroundJobManager::JobInfo> BackgroundJobManager::getJobInfos() const
{
    const juce::ScopedLock sl (jobsLock);
    std::vector<JobInfo> copies;

    for (auto* info : jobs)
        copies.push_back (*info);

    return copies;
}

//==============================================================================
void BackgroundJobManager::addListener (Listener* listener)       { listeners.add (listener); }
void BackgroundJobManager::removeListener (Listener* listener)    { listeners.remove (listener); }

void BackgroundJobManager::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER
    listeners.call ([] (Listener& l) { l.backgroundJobsChanged(); });
}

void BackgroundJobManager::stopJob (int index)
{
    const juce::ScopedLock sl (jobsLock);

    for (auto* info : jobs)
        if (info->index == index && info->canCancel)
            info->job->signalJobShouldExit();
}

void BackgroundJobManager::timerCallback()
{
    FERVALINE_CRASH_TRACER

    float sum = 0.0f;
    int count = 0;

    {
        const juce::ScopedLock sl (jobsLock);

        for (int i = jobs.size(); --i >= 0;)
        {
            auto* info = jobs.getUnchecked (i);
            info->progress = info->job->getProgress();
            sum += info->progress;
            ++count;
        }
    }

    auto newProgress = count == 0 ? 1.0f : sum / (float) count;

    // Rising figures move half-way each poll so the bar glides; falling ones are shown at once.
    if (newProgress > totalProgress)
        newProgress = totalProgress + (newProgress - totalProgress) * 0.5f;

    totalProgress = newProgress;

    if (totalProgress >= 1.0f)
        stopTimer();
}

} // namespace fervaline_engine
