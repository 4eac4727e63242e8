/*
 * Runs a job slice by slice on its own thread and clears the shared slot at the end.
 */
#include "TaskRunner.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_ThreadPriority.h>

TaskRunner::TaskRunner (fervaline_engine::ThreadPoolJobWithProgress& j, JobSlot& slot)
    : juce::Thread (j.getJobName()), job (j), runningJobSlot (slot)
{
    // Comes last because run() may begin at once and uses both references, which must outlive this
    // object.
    startThread (fervaline_engine::getThreadPriority (4));
}

TaskRunner::~TaskRunner()
{
    // This flag reaches only the job; stopThread() below also sets the thread's own, which ends
    // the loop between slices.
    job.signalJobShouldExit();
    waitForThreadToExit (destructionTimeoutMs);
    runningJobSlot = nullptr;

    // A job that ignored the request still gets to finish its current slice.
    stopThread (-1);
}

void TaskRunner::run()
{
    // Sets both flush-to-zero and denormals-are-zero.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

    try
    {
        while (! threadShouldExit())
            if (job.runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain)
                break;
    }
    catch (const std::exception& e)
    {
        fervaline_engine::logError ("the task \"" + job.getJobName() + "\" failed: " + e.what());
    }
    catch (...)
    {
        fervaline_engine::logError ("the task \"" + job.getJobName() + "\" failed");
    }

    // Reached after a normal end, a stop request or a caught exception alike.
    runningJobSlot = nullptr;
}
