#pragma once

#include "fervaline_AudioFile.h"
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    Runs the writes of proxy files (plain audio files that the playback cache can map, made for
    compressed sources, speed changes, reversed clips and comps): at most one job per proxy file,
    no write over a readable proxy, progress by file, and deletion of a proxy whose job still runs.

    A member of the AudioFileManager. beginJob, deleteProxy and the queries run on the message
    thread; the jobs run on the background job pool, which owns and deletes them. The list of
    running jobs is shared with the jobs, so a job that outlives the generator touches no freed
    list.
*/
class AudioProxyGenerator
{
public:
    AudioProxyGenerator();
    ~AudioProxyGenerator();

    //==============================================================================
    /**
        Writes one proxy file on a pool thread; derived jobs (the clips') give render(). Handed to
        beginJob, then owned by the pool. Its destructor, on whatever thread the pool deletes it,
        clears the cache's failed-mapping mark for the proxy on the message thread.
    */
    class GeneratorJob  : public ThreadPoolJobWithProgress
    {
    public:
        explicit GeneratorJob (const AudioFile& proxy);
        ~GeneratorJob() override;

        JobStatus runJob() override;
        float getProgress() override                { return progress.load(); }
        bool canCancel() override                   { return false; }

        /** Writes the proxy; true on success. Pool thread. */
        virtual bool render() = 0;

        /** True for jobs that write straight into the proxy file: the file is deleted before
            render and after a failed one, so that no partial proxy stays. A job that writes
            elsewhere and moves the result into place answers false, and a failed or cancelled
            run then leaves whatever proxy was there. */
        virtual bool writesProxyInPlace() const     { return true; }

        const AudioFile& getProxy() const noexcept  { return proxy; }

    protected:
        const AudioFile proxy;
        std::atomic<float> progress { 0.0f };   // written by render

    private:
        friend class AudioProxyGenerator;
        struct RunningJobs;
        std::shared_ptr<RunningJobs> runningJobs;   // set by beginJob

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorJob)
    };

    //==============================================================================
    /** Takes the job: deletes it when a readable proxy is there or a job for the proxy runs,
        otherwise starts it (deleting an unreadable proxy first). Message thread. */
    void beginJob (GeneratorJob*);

    bool hasActiveJobFor (const AudioFile& proxy) const;

    /** The progress of the job writing the proxy; 1 when there is none. */
    float getJobProgressFor (const AudioFile& proxy) const;

    /** Stops the job writing the proxy (waiting up to 10 s) and deletes the file in any case. */
    void deleteProxy (const AudioFile& proxy);

    /** True for an existing, readable audio file with a hash; anything else is deleted. */
    static bool isValidProxy (const AudioFile&);

private:
    std::shared_ptr<GeneratorJob::RunningJobs> runningJobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProxyGenerator)
};

} // namespace fervaline_engine
