#pragma once

#include "fervaline_SourceRenderJob.h"

#include <juce_core/juce_core.h>
#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Writes a reversed copy of a clip's source into the clip's rendered-source file. The reversed
    audio goes into a temporary file next to the destination, which replaces the destination only
    when the whole reverse succeeded: a failed reverse leaves no file, so that an unreversed copy
    is never cached under the reversed hash.

    Reference counted: the clip holds the job it waits for, the list of running jobs holds it
    while it runs. It renders on the render pool's thread; listeners are told on the message thread.
*/
class ReverseRenderJob  : public SourceRenderJob,
                          private juce::ThreadPoolJob
{
public:
    ReverseRenderJob (const AudioFile& destination, const juce::File& source);
    ~ReverseRenderJob() override;

    using Ptr = juce::ReferenceCountedObjectPtr<ReverseRenderJob>;

    /** The running job writing the destination (matched by the file's hash), else a new job
        for the two files, started on the render pool. */
    static juce::ReferenceCountedObjectPtr<ReverseRenderJob> getOrCreateRenderJob (const AudioFile& destination, const juce::File& source);

    /** The reverse job that is writing the destination, or null. */
    static juce::ReferenceCountedObjectPtr<ReverseRenderJob> findRunningJob (const AudioFile& destination);

    /** The name shown in the task list. */
    void setName (const juce::String&);
    juce::String getName() const                            { return getJobName(); }

    //==============================================================================
    /** The three steps of a render job, on the job's thread: nothing to set up; the whole
        reverse in one call (true: finished); and whether it succeeded. */
    bool setUpRender()                                      { return true; }
    bool renderNextBlock();
    bool completeRender() const noexcept                    { return succeeded; }

    //==============================================================================
    const AudioFile& getDestination() const override        { return destination; }
    float getProgress() const override                      { return progress.load(); }
    bool shouldExit() const override                        { return cancelled.load(); }
    void cancelJob() override;
    void addListener (Listener*) override;
    void removeListener (Listener*) override;

private:
    const AudioFile destination;
    const juce::File sourceFile;
    std::atomic<bool> succeeded { false };          // written by the pool thread
    std::atomic<bool> cancelled { false };          // set by any thread (cancelJob)
    std::atomic<bool> completionSent { false };     // taken once, by whichever thread finishes or cancels first
    std::atomic<float> progress { -1.0f };          // written by the pool thread
    juce::Array<Listener*> listeners;

    JobStatus runJob() override;
    void sendCompletion (bool ok);
    void tellListeners (bool ok);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseRenderJob)
};

} // namespace fervaline_engine
