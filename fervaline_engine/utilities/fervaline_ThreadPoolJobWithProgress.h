#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

class BackgroundJobManager;

//==============================================================================
/**
    The base of every background job: a toolkit pool job that reports its progress and may be
    listed by the BackgroundJobManager for the task display.

    Owned by the pool (when handed over to be deleted after running) or by whoever made it. Its
    destructor takes it off the manager's list; a job that outlives the manager touches nothing.
    runJob runs on a pool thread; getProgress is polled on the message thread under the
    manager's list lock, so it must not wait for anything. Because the poll may call getProgress
    until this base's destructor runs, a job whose getProgress reads members that its own
    destructor frees calls removeFromManager() first thing in that destructor; once the job's
    own destructor has run, the poll reaches this base's getProgress.
*/
class ThreadPoolJobWithProgress  : public juce::ThreadPoolJob
{
public:
    explicit ThreadPoolJobWithProgress (const juce::String& name);
    ~ThreadPoolJobWithProgress() override;

    /** The job's progress, 0 to 1; every job gives its own. This base's answer, "done", is
        only seen by a poll while the job is being deleted (a pure function would abort there). */
    virtual float getProgress()                         { return 1.0f; }

    /** Whether the user may cancel the job from the task list. */
    virtual bool canCancel()                            { return false; }

    /** Renames the job and lets the manager's display show the new name. Any thread. */
    void setName (const juce::String& newName);

    /** The manager listing this job, or null. */
    BackgroundJobManager* getManager() const noexcept   { return manager; }

protected:
    /** Takes the job off its manager's list now (the destructor does it otherwise). */
    void removeFromManager();

private:
    //==============================================================================
    friend class BackgroundJobManager;
    BackgroundJobManager* manager = nullptr;    // guarded by BackgroundJobManager::getLinkLock()

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadPoolJobWithProgress)
};

} // namespace fervaline_engine
