/*
 * Moves the calling thread between SCHED_FIFO and SCHED_OTHER and tells whether its work is due.
 * The depth of live no-deadline scopes is kept per thread, while the refusal set for tests is one
 * atomic shared by all threads.
 */
#include "fervaline_RealtimeScheduling.h"

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    std::atomic<int> refusalForTests { 0 };
    thread_local int workWithoutDeadlineDepth = 0;
}

RealtimeScheduling::ScopedWorkWithoutDeadline::ScopedWorkWithoutDeadline (bool applies) noexcept  : applied (applies)
{
    if (applied)
        ++workWithoutDeadlineDepth;
}

RealtimeScheduling::ScopedWorkWithoutDeadline::~ScopedWorkWithoutDeadline() noexcept
{
    if (applied)
        --workWithoutDeadlineDepth;
}

bool RealtimeScheduling::isWorkOnThisThreadDue() noexcept
{
    // The depth is tested first, so inside a scope the system is not asked.
    return workWithoutDeadlineDepth == 0 && isRealtime ((int) ::gettid());
}

void RealtimeScheduling::setRefusedForTests (int errorNumber) noexcept
{
    refusalForTests = errorNumber;
}

int RealtimeScheduling::requestForCurrentThread (int priority) noexcept
{
    // A set refusal returns before any system call, leaving the thread's class as it was.
    if (auto refusal = refusalForTests.load())
        return refusal;

    sched_param param {};
    // Clamped to the range the system reports; with a minimum of 1, a request for 0 becomes 1.
    param.sched_priority = juce::jlimit (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO), priority);
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
}

int RealtimeScheduling::leaveForCurrentThread() noexcept
{
    // SCHED_OTHER takes only priority 0 on Linux, which the zeroed struct supplies.
    sched_param param {};
    return pthread_setschedparam (pthread_self(), SCHED_OTHER, &param);
}

juce::String RealtimeScheduling::errorText (int errorNumber)
{
    return std::strerror (errorNumber);
}

bool RealtimeScheduling::isRealtime (int threadId) noexcept
{
    // A failed query returns -1 and so reads as false, as does a SCHED_RR thread.
    return sched_getscheduler ((pid_t) threadId) == SCHED_FIFO;
}

juce::String RealtimeScheduling::describeCurrentThread()
{
    int policy = 0;
    sched_param param {};
    pthread_getschedparam (pthread_self(), &policy, &param);

    if (policy == SCHED_FIFO)   return "fifo " + juce::String (param.sched_priority);
    if (policy == SCHED_RR)     return "rr " + juce::String (param.sched_priority);
    return "other";
}

} // namespace fervaline_engine
