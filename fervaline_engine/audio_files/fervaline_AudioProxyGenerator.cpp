#include "fervaline_AudioProxyGenerator.h"
#include "fervaline_AudioFileCache.h"
#include "fervaline_AudioFileManager.h"

#include <fervaline_engine/model/export/fervaline_FloatingPointState.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

/** The generator's list of active jobs, shared with them. */
struct AudioProxyGenerator::GeneratorJob::RunningJobs
{
    juce::Array<GeneratorJob*> jobs;      // not owned: the pool owns the jobs
    juce::CriticalSection lock;

    /** Lock held by the caller. */
    GeneratorJob* findActiveJob (const AudioFile& proxy) const
    {
        for (auto* job : jobs)
            if (job->proxy.getHash() == proxy.getHash())
                return job;

        return nullptr;
    }

    void removeFinishedJob (GeneratorJob* job)
    {
        const juce::ScopedLock sl (lock);
        jobs.removeAllInstancesOf (job);
    }
};

namespace
{
    constexpr int deleteProxyWaitMs = 10000;

    bool isExistingFile (const AudioFile& f)
    {
        return f.getFile() != juce::File() && f.getFile().existsAsFile();
    }
}

//==============================================================================
AudioProxyGenerator::AudioProxyGenerator()
    : runningJobs (std::make_shared<GeneratorJob::RunningJobs>())
{
}

AudioProxyGenerator::~AudioProxyGenerator() = default;

void AudioProxyGenerator::beginJob (GeneratorJob* newJob)
{
    FERVALINE_CRASH_TRACER
    std::unique_ptr<GeneratorJob> job (newJob);

    if (job == nullptr)
        return;

    // A running job's file is its own, however it looks half written: judged as a proxy, an empty
    // one was deleted under the job. Jobs start only here, on this thread, so none can start
    // between this look and the one below.
    if (hasActiveJobFor (job->proxy))
        return;

    if (isExistingFile (job->proxy))
    {
        if (job->proxy.getHash() != 0 && job->proxy.getSampleRate() > 0.0)
            return;     // a readable proxy is already there

        job->proxy.deleteFile();
    }

    const juce::ScopedLock sl (runningJobs->lock);

    if (runningJobs->findActiveJob (job->proxy) != nullptr)
        return;

    auto* backgroundJobs = BackgroundJobManager::getInstance();

    if (backgroundJobs == nullptr)
        return;

    job->runningJobs = runningJobs;
    runningJobs->jobs.add (job.get());
    backgroundJobs->addJob (job.release(), true);
}

bool AudioProxyGenerator::hasActiveJobFor (const AudioFile& proxy) const
{
    const juce::ScopedLock sl (runningJobs->lock);
    return runningJobs->findActiveJob (proxy) != nullptr;
}

float AudioProxyGenerator::getJobProgressFor (const AudioFile& proxy) const
{
    const juce::ScopedLock sl (runningJobs->lock);

    if (auto* job = runningJobs->findActiveJob (proxy))
        return job->getProgress();

    return 1.0f;
}

void AudioProxyGenerator::deleteProxy (const AudioFile& proxy)
{
    FERVALINE_CRASH_TRACER
    GeneratorJob* job = nullptr;

    {
        const juce::ScopedLock sl (runningJobs->lock);
        job = runningJobs->findActiveJob (proxy);
    }

    // The pool only compares the pointer, so a job that finished meanwhile is simply not found.
    if (job != nullptr)
        if (auto* backgroundJobs = BackgroundJobManager::getInstanceWithoutCreating())
            backgroundJobs->getPool().removeJob (job, true, deleteProxyWaitMs);

    proxy.deleteFile();
}

bool AudioProxyGenerator::isValidProxy (const AudioFile& proxy)
{
    if (isExistingFile (proxy) && proxy.getHash() != 0 && proxy.getSampleRate() > 0.0)
        return true;

    if (isExistingFile (proxy))
        proxy.deleteFile();

    return false;
}

//==============================================================================
AudioProxyGenerator::GeneratorJob::GeneratorJob (const AudioFile& proxyFile)
    : ThreadPoolJobWithProgress ("proxy"),
      proxy (proxyFile)
{
}

AudioProxyGenerator::GeneratorJob::~GeneratorJob()
{
    removeFromManager();

    // A job the pool dropped before it ran never removed itself.
    if (runningJobs != nullptr)
        runningJobs->removeFinishedJob (this);

    // Posted, not waited for: the pool deletes a job on its own thread, and a job manager that
    // ends its pool waits on the message thread for that thread, so the two waited for each
    // other until the manager's 30-s limit.
    if (runningJobs != nullptr)
    {
        juce::MessageManager::callAsync ([file = proxy]
        {
            if (auto* files = AudioFileManager::getInstanceWithoutCreating())
                files->getCache().clearMappingFailure (file);
        });
    }
}

juce::ThreadPoolJob::JobStatus AudioProxyGenerator::GeneratorJob::runJob()
{
    FERVALINE_CRASH_TRACER
    enableFlushToZero();

    // Rendering runs without the generator's lock: beginJob, deleteProxy and the progress
    // queries only ever wait for the list's bookkeeping, never for a render.
    const auto inPlace = writesProxyInPlace();

    if (inPlace && isExistingFile (proxy))
        proxy.deleteFile();

    if (render())
    {
        // Re-read whatever the file's time: a proxy rewritten within the file system's time
        // resolution of the unreadable file it replaced would otherwise keep that file's record.
        callOnMessageThreadBlocking ([file = proxy] { AudioFileManager::getInstance().forceFileUpdate (file); });
    }
    else if (inPlace && isExistingFile (proxy))
        proxy.deleteFile();     // no partial proxy

    progress = 1.0f;

    if (runningJobs != nullptr)
        runningJobs->removeFinishedJob (this);

    return jobHasFinished;
}

} // namespace fervaline_engine
