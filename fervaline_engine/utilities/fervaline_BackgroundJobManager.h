#pragma once

#include "fervaline_SingletonHolder.h"
#include "fervaline_ThreadPoolJobWithProgress.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Runs the process's long operations on one pool of 8 threads, keeps the list of jobs that
    exist for the task display, polls their progress every 40 ms while any is listed, and keeps
    one smoothed overall figure.

    One instance for the process, created on first use and never again after the application
    deletes it at shut-down (deleteAtShutdown). Jobs are added and removed from any thread;
    listener calls, the timer and totalProgress belong to the message thread.
*/
class BackgroundJobManager  : private juce::AsyncUpdater,
                              public juce::Timer
{
public:
    /** How long shut-down waits for running jobs (tests shorten them). */
    struct ShutdownLimits
    {
        int firstWaitMs = 30000;
        int secondWaitMs = 5000;
        int destructorWaitMs = 30000;
    };

    BackgroundJobManager();
    explicit BackgroundJobManager (ShutdownLimits limits);
    ~BackgroundJobManager() override;

    FERVALINE_DECLARE_SINGLETON (BackgroundJobManager, SingletonPolicy::createdOnce)

    /** The application's shut-down of the process instance: asks every job to stop, waits the
        two limits for the pool to empty, then deletes the manager. */
    static void deleteAtShutdown();

    //==============================================================================
    /** One listed job, owned by the manager. */
    struct JobInfo
    {
        ThreadPoolJobWithProgress* job = nullptr;   // not owned
        juce::String name;
        float progress = 0.0f;
        int index = 0;
        bool canCancel = false;
    };

    /** Lists the job and hands it to the pool, which deletes it after it has run when asked to.
        A null job is ignored. Any thread. */
    void addJob (ThreadPoolJobWithProgress* job, bool deleteWhenFinished);

    /** Lists a job without running it (the listing half of addJob). Any thread. */
    void addJobInfo (ThreadPoolJobWithProgress* job);

    /** Takes every entry of the job off the list; called by the job's destructor. Any thread. */
    void removeJob (ThreadPoolJobWithProgress* job);

    /** Starts (or restarts) the 40 ms progress poll when any job is listed. The application
        calls it once at the end of its start-up. */
    void startTimerIfNeeded();

    /** Asks every pooled job to stop and waits up to the time for the pool to empty; jobs that
        have not started are removed without running. True when the pool emptied. */
    bool stopAllJobs (int timeoutMs);

    /** Asks the listed job with that running number to stop, when it may be cancelled; it ends
        on its own and leaves the list then. Any other number does nothing. Any thread. */
    void stopJob (int index);

    /** The overall progress shown by the display; 1 when nothing runs. Message thread. */
    float getTotalProgress() const noexcept         { return totalProgress; }

    /** A copy of the listed jobs, in the order they were added. */
    std::vector<JobInfo> getJobInfos() const;

    /** Guards the list; held by the display while it reads getJobs(). */
    const juce::CriticalSection& getJobsLock() const noexcept       { return jobsLock; }
    const juce::OwnedArray<JobInfo>& getJobs() const noexcept       { return jobs; }

    juce::ThreadPool& getPool() noexcept            { return pool; }

    /** The running number after the given one, kept to 24 bits. */
    static constexpr int getNextIndex (int previous) noexcept       { return (previous + 1) & 0xffffff; }

    //==============================================================================
    /** Told on the message thread when the list (or a listed name) changes; changes between two
        deliveries coalesce. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void backgroundJobsChanged() = 0;
    };

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Polls the jobs' progress and moves the overall figure; see getTotalProgress. */
    void timerCallback() override;

    /** Guards the link between jobs and the manager, so that a job destroyed while the manager
        goes away never touches it. Taken before getJobsLock() where both are needed. */
    static juce::CriticalSection& getLinkLock() noexcept;

private:
    //==============================================================================
    friend class ThreadPoolJobWithProgress;

    void jobWasRenamed (ThreadPoolJobWithProgress* job, const juce::String& newName);
    void handleAsyncUpdate() override;

    // Destroyed in reverse: listeners, then the pool, the lock and the remaining entries.
    juce::OwnedArray<JobInfo> jobs;
    juce::CriticalSection jobsLock;
    juce::ThreadPool pool { 8 };
    juce::ListenerList<Listener> listeners;

    const ShutdownLimits limits;
    float totalProgress = 1.0f;
    int nextIndex = 0;
    bool shuttingDown = false;      // guarded by the link lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundJobManager)
};

} // namespace fervaline_engine
