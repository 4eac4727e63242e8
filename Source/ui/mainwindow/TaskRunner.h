#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>

//==============================================================================
/**
    The thread that runs a window's modal task: slice after slice of the job, with denormals
    flushed to zero, until the job says it has finished or the thread is asked to stop. When it
    ends it clears the window's current-task slot, which is how the window learns that the task
    is over. A job that throws ends the run as if it had finished (logged).

    Made by MainWindowContent::runTaskWithProgressBar and started at once, just below normal
    priority. Its destructor asks the job to stop, gives it 10 s, clears the slot, and then waits
    for the job's current slice to return.
*/
class TaskRunner  : public juce::Thread
{
public:
    using JobSlot = std::atomic<fervaline_engine::ThreadPoolJobWithProgress*>;

    TaskRunner (fervaline_engine::ThreadPoolJobWithProgress& job, JobSlot& runningJobSlot);
    ~TaskRunner() override;

    /** How long the destructor waits for a job that ignores the request to stop. */
    static constexpr int destructionTimeoutMs = 10000;

    /** @internal */
    void run() override;

private:
    fervaline_engine::ThreadPoolJobWithProgress& job;
    JobSlot& runningJobSlot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskRunner)
};
