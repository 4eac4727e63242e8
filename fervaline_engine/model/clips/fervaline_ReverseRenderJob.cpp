#include "fervaline_ReverseRenderJob.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_SingletonHolder.h"

#include <juce_events/juce_events.h>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

/** The reverse jobs that are running, and the thread they run on. The render manager takes over
    both once render jobs share one pool. Deleted at shut-down before the managers its jobs use:
    it stops the running job and waits for it. */
class RunningReverseJobs  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (RunningReverseJobs, SingletonPolicy::recreatable)

    RunningReverseJobs() = default;

    ~RunningReverseJobs() override
    {
        juce::ReferenceCountedArray<ReverseRenderJob> running;

        {
            const juce::ScopedLock sl (lock);
            running = jobs;
        }

        for (auto* job : running)
            job->cancelJob();

        pool.removeAllJobs (true, 10000);
        jobs.clear();
        clearSingletonInstance();
    }

    ReverseRenderJob* find (const AudioFile& destination)
    {
        const juce::ScopedLock sl (lock);

        for (auto* job : jobs)
            if (job->getDestination() == destination && ! job->shouldExit())
                return job;

        return nullptr;
    }

    void remove (ReverseRenderJob* job)
    {
        const juce::ScopedLock sl (lock);
        jobs.removeObject (job);
    }

    juce::CriticalSection lock;
    juce::ReferenceCountedArray<ReverseRenderJob> jobs;
    juce::ThreadPool pool { 1 };
};

ReverseRenderJob::ReverseRenderJob (const AudioFile& dest, const juce::File& source)
    : juce::ThreadPoolJob ("Reversing"), destination (dest), sourceFile (source)
{
}

ReverseRenderJob::~ReverseRenderJob() = default;

ReverseRenderJob::Ptr ReverseRenderJob::findRunningJob (const AudioFile& dest)
{
    auto* running = RunningReverseJobs::getInstanceWithoutCreating();
    return running != nullptr ? running->find (dest) : nullptr;
}

ReverseRenderJob::Ptr ReverseRenderJob::getOrCreateRenderJob (const AudioFile& dest, const juce::File& source)
{
    Ptr job (new ReverseRenderJob (dest, source));
    auto* running = RunningReverseJobs::getInstance();

    // Late in the shut-down nothing runs any more: the job is reported as failed.
    if (running == nullptr)
    {
        job->cancelJob();
        return job;
    }

    const juce::ScopedLock sl (running->lock);

    if (auto* existing = running->find (dest))
        return existing;

    running->jobs.add (job);
    running->pool.addJob (job.get(), false);
    return job;
}

void ReverseRenderJob::setName (const juce::String& name)
{
    setJobName (name);
}

//==============================================================================
bool ReverseRenderJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER
    auto target = destination.getFile();
    target.getParentDirectory().createDirectory();

    // The temporary file goes once this scope ends, whatever happened.
    juce::TemporaryFile temp (target);
    float p = 0.0f;

    succeeded = sourceFile.existsAsFile()
                 && AudioFileUtils::reverse (sourceFile, AudioFile (temp.getFile()), p, this, true)
                 && ! cancelled.load()
                 && temp.getFile().existsAsFile()   // gone when the Edit's temporary folder was deleted meanwhile
                 && temp.overwriteTargetFileWithTemporary();

    if (! succeeded)
        logError ("Couldn't reverse " + sourceFile.getFullPathName());

    progress = 1.0f;
    AudioFileManager::getInstance().checkFileForChangesAsync (destination);
    return true;
}

juce::ThreadPoolJob::JobStatus ReverseRenderJob::runJob()
{
    // A destination left over from an earlier, unfinished render must not be taken for this one.
    destination.getFile().deleteFile();

    if (! cancelled.load() && setUpRender())
        while (! cancelled.load() && ! renderNextBlock())
        {}

    sendCompletion (completeRender() && ! cancelled.load());

    // The list lets go on the message thread once the pool is done with the job.
    Ptr self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (auto* running = RunningReverseJobs::getInstanceWithoutCreating())
        {
            running->pool.waitForJobToFinish (self.get(), 1000);
            running->remove (self.get());
        }
    });

    return jobHasFinished;
}

void ReverseRenderJob::cancelJob()
{
    Ptr self (this);
    cancelled = true;
    signalJobShouldExit();

    // A job that has not started (or has ended) leaves the pool at once and the list with it; a
    // running one lets go at the end of runJob.
    if (auto* running = RunningReverseJobs::getInstanceWithoutCreating())
        if (running->pool.removeJob (this, true, 0))
            running->remove (this);

    sendCompletion (false);
}

void ReverseRenderJob::sendCompletion (bool ok)
{
    if (completionSent.exchange (true))
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        tellListeners (ok);
        return;
    }

    Ptr self (this);
    juce::MessageManager::callAsync ([self, ok] { self->tellListeners (ok); });
}

void ReverseRenderJob::tellListeners (bool ok)
{
    // A listener may remove itself while it is told.
    for (auto* l : juce::Array<Listener*> (listeners))
        if (listeners.contains (l))
            l->renderJobFinished (*this, ok);
}

void ReverseRenderJob::addListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void ReverseRenderJob::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

} // namespace fervaline_engine
