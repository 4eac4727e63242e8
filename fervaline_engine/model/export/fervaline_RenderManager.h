#pragma once

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps every background render job that is running and every finished one that somebody still
    holds, so that a second request for the same output file finds the running job instead of
    rendering the file again, and deletes jobs on the message thread once nobody refers to them.

    One instance for the process (DeletedAtShutdown; the application calls cleanUpAndDelete when it
    quits). The lists may be read and changed from any thread: runningListLock guards the running
    jobs, finishedListLock the finished ones and the deletion queue, and the two are never held
    together. Jobs are deleted by the asynchronous update on the message thread.
*/
class RenderManager  : public juce::DeletedAtShutdown,
                       private juce::AsyncUpdater
{
public:
    class Job;
    using JobPtr = juce::ReferenceCountedObjectPtr<Job>;

    FERVALINE_DECLARE_SINGLETON (RenderManager, SingletonPolicy::recreatable)
    ~RenderManager() override;

    //==============================================================================
    /** The first running job that renders into the file, or null. */
    JobPtr findJobForFile (const AudioFile&) const;

    /** Every running job that renders into the file (callers compare their own parameters). */
    juce::Array<JobPtr> getRenderJobsForFile (const AudioFile&) const;

    /** The rendered version of a content hash: "render_" + the signed decimal hash + ".wav". */
    static AudioFile makeRenderFileForHash (const juce::File& directory, juce::int64 hash);

    int countRunningJobs() const;

    /** Stops the running jobs (up to 10 s each), lets go of the finished ones, deletes what nobody
        holds and then the manager. Called once when the application quits, before the background
        job manager goes. Message thread. */
    static void cleanUpAndDelete();

    //==============================================================================
    /** The jobs' own bookkeeping (called by Job). */
    void addJob (Job*);
    void moveToFinished (Job*);
    void addJobToPool (Job*);
    void retireJob (Job*);

private:
    //==============================================================================
    RenderManager() = default;
    void handleAsyncUpdate() override;

    juce::Array<Job*> jobs;                  // running or waiting to run; not owned
    juce::Array<Job*> finishedJobs;          // completion sent, still referenced; not owned
    juce::OwnedArray<Job> deletionQueue;     // last reference gone
    juce::CriticalSection runningListLock, finishedListLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderManager)
};

//==============================================================================
/**
    The base of every background render that writes one file (reversed, warped and effect-processed
    clip sources, Edit clip renders, ...): derived jobs give the three render steps, this base runs
    them on the background job pool, shows the job in the task list, tells its listeners on the
    message thread when it starts and once when it finishes, and deletes a failed or cancelled
    render's file.

    Made on the message thread; it starts when its start message is handled there. Counted with
    juce::ReferenceCountedObjectPtr: the job holds itself until its completion has been delivered,
    and when only that self reference is left before then, nobody wants the result and the job
    stops. The manager deletes the job on the message thread once the last reference goes.
    setUpRender, renderNextBlock and completeRender run on a pool thread with denormals flushed;
    listeners are told on the message thread, never while the pool still holds the job.
*/
class RenderManager::Job  : public ThreadPoolJobWithProgress,
                            private juce::MessageListener,
                            private juce::Timer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Job>;

    /** Renders into the file (an empty AudioFile for jobs that write none). Message thread. */
    explicit Job (const AudioFile& proxy);
    ~Job() override;

    //==============================================================================
    /** Told on the message thread when the job starts and, once, when it finishes. A listener
        may remove itself (and drop its reference) while it is told; removing one from another
        thread waits until a call to it that is under way has returned. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void renderJobStarted (Job&) {}
        virtual void renderJobFinished (Job&, bool succeeded) = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** The job's start and completion notices, posted to itself. */
    struct UpdateMessage  : public juce::Message
    {
        enum Type { started = 0, succeeded = 1, failed = 2 };

        explicit UpdateMessage (int messageType) : type (messageType) {}
        const int type;
    };

    //==============================================================================
    /** One step: the set-up on the first call, then one block per call, then the completion. */
    JobStatus runJob() override;
    float getProgress() override                { return progress.load(); }
    bool canCancel() override                   { return false; }

    /** Prepares the render; false = failed (completeRender still runs). Pool thread. */
    virtual bool setUpRender() = 0;

    /** Renders one block; true = finished. Pool thread. */
    virtual bool renderNextBlock() = 0;

    /** Finishes the file; true = success. Pool thread. */
    virtual bool completeRender() = 0;

    //==============================================================================
    /** Stops the job and, unless it has already completed, completes it as failed. Any thread. */
    void cancelJob();

    /** True once the job was asked to stop (cancelled, its last user gone, or by the pool). */
    bool shouldStop() const noexcept            { return stopRequested.load() || shouldExit(); }

    /** The file this job renders into; its hash identifies the job. */
    const AudioFile& getProxy() const noexcept  { return proxy; }

    bool hasCompleted() const noexcept          { return completionSent; }

    //==============================================================================
    void incReferenceCount() noexcept;

    /** Releases a reference; always false, as the manager (not the holder) deletes the job. */
    bool decReferenceCount() noexcept;
    bool decReferenceCountWithoutDeleting() noexcept    { return decReferenceCount(); }
    int getReferenceCount() const noexcept              { return refCount.load(); }

protected:
    const AudioFile proxy;
    std::atomic<float> progress { 0.0f };       // 0..1, written by the render steps

private:
    //==============================================================================
    friend class RenderManager;

    juce::Array<Listener*> listeners;           // guarded by listenerLock
    juce::CriticalSection listenerLock;
    std::atomic<int> refCount { 0 };            // changed by whichever thread takes or drops a reference
    std::atomic<bool> selfReferenceHeld { false };  // set at construction, dropped once (message thread, or the last user)
    std::atomic<bool> stopRequested { false };  // the pool clears its own flag when a job is added
    // finishLock: any thread that finishes or cancels; the manager's list locks are taken under
    // it. messageLock: the message thread only (redelivery), never with finishLock.
    juce::CriticalSection messageLock, finishLock;
    juce::Array<int> pendingMessages;
    bool setUpDone = false;
    std::atomic<bool> completionSent { false }; // decided under finishLock, read anywhere
    std::atomic<bool> completionSucceeded { false };
    bool completionDelivered = false;           // message thread

    void handleMessage (const juce::Message&) override;
    void timerCallback() override;

    JobStatus finishRender();
    void sendCompletionMessages (bool succeeded);
    void deliverCompletion (bool succeeded);
    void stopAndFail();
    void releaseSelfReference();
    void deleteProxyFile();
    bool isHeldByPool() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Job)
};

} // namespace fervaline_engine
