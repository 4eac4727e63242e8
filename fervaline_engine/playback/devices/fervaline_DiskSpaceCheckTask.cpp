/*
 * Passes each check between threads: the timer on the message thread only queues the task, runJob
 * queries the volume on a pool thread, and a low figure comes back through the async updater,
 * where the transports can be stopped. The destructor shuts these routes down, since each one
 * calls back into the object.
 */
#include "fervaline_DiskSpaceCheckTask.h"
#include "../fervaline_TransportControl.h"
#include "../../utilities/fervaline_BackgroundJobManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

DiskSpaceCheckTask::FreeSpaceQuery& DiskSpaceCheckTask::FreeSpaceQuery::forVolumes()
{
    struct VolumeQuery  : public FreeSpaceQuery
    {
        juce::int64 getBytesFree (const juce::File& f) override
        {
            // The file may not exist yet; its folder is on the same volume.
            auto target = f.exists() ? f : f.getParentDirectory();
            return juce::jmax ((juce::int64) 0, target.getBytesFreeOnVolume());
        }
    };

    static VolumeQuery volumes;
    return volumes;
}

DiskSpaceCheckTask::DiskSpaceCheckTask (const juce::File& f, FreeSpaceQuery& q)
    : ThreadPoolJobWithProgress ("SpaceCheck"), file (f), query (q)
{
    startTimer (firstCheckMs);
}

DiskSpaceCheckTask::~DiskSpaceCheckTask()
{
    stopTimer();
    cancelPendingUpdate();

    // Waits up to 10 seconds for a running check, because the pool holds a plain pointer to this
    // task.
    if (auto* jobs = BackgroundJobManager::getInstanceWithoutCreating())
        jobs->getPool().removeJob (this, true, 10000);

    removeFromManager();
}

bool DiskSpaceCheckTask::isDangerouslyLow (juce::int64 bytesFree) noexcept
{
    // Zero means unknown, so the low range is 1 to 52428799 bytes; exactly 52428800 still passes.
    return bytesFree >= 1 && bytesFree < lowSpaceLimitBytes;
}

void DiskSpaceCheckTask::checkNow()
{
    if (isDangerouslyLow (query.getBytesFree (file)))
        triggerAsyncUpdate();
}

juce::ThreadPoolJob::JobStatus DiskSpaceCheckTask::runJob()
{
    checkNow();
    return jobHasFinished;
}

void DiskSpaceCheckTask::timerCallback()
{
    startTimer (checkIntervalMs);

    // A query that outlasts the interval is still in the pool, so this tick adds no second entry.
    if (auto* jobs = BackgroundJobManager::getInstance())
        if (! jobs->getPool().contains (this))
            jobs->addJob (this, false);
}

void DiskSpaceCheckTask::handleAsyncUpdate()
{
    TransportControl::stopAllTransports (false);
    GlobalFunctions::showBubbleMessage (TRANS ("Recording error - disk space is getting dangerously low!"));
}

} // namespace fervaline_engine
