#pragma once

#include "../../utilities/fervaline_ThreadPoolJobWithProgress.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Watches the free space of the volume a recording writes to: one second after it is made,
    then every 31.111 s, a pool job asks the volume; under 50 MiB free it stops every
    transport and tells the user "Recording error - disk space is getting dangerously low!".
    A failed query (0 bytes) is ignored.

    Owned by its recording; made and deleted on the message thread. The query runs on a
    background pool thread, the stop on the message thread.
*/
class DiskSpaceCheckTask  : public ThreadPoolJobWithProgress,
                            private juce::Timer,
                            private juce::AsyncUpdater
{
public:
    /** Answers the free bytes of a file's volume (0 when unknown). */
    struct FreeSpaceQuery
    {
        virtual ~FreeSpaceQuery() = default;
        virtual juce::int64 getBytesFree (const juce::File&) = 0;

        /** The file system's answer. */
        static FreeSpaceQuery& forVolumes();
    };

    static constexpr juce::int64 lowSpaceLimitBytes = 50 * 1024 * 1024;
    static constexpr int firstCheckMs = 1000, checkIntervalMs = 31111;

    /** The query is not owned and must outlive the task. */
    explicit DiskSpaceCheckTask (const juce::File& fileBeingRecorded,
                                 FreeSpaceQuery& = FreeSpaceQuery::forVolumes());
    ~DiskSpaceCheckTask() override;

    /** True for a free-space figure that must stop the recording. */
    static bool isDangerouslyLow (juce::int64 bytesFree) noexcept;

    /** The pool job's work: asks the volume and, when low, posts the stop. Any thread. */
    void checkNow();

    float getProgress() override    { return 0.0f; }

private:
    const juce::File file;
    FreeSpaceQuery& query;

    JobStatus runJob() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiskSpaceCheckTask)
};

} // namespace fervaline_engine
