#pragma once

#include "fervaline_SourceRenderJob.h"
#include "../export/fervaline_RenderManager.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A render manager's job as the source render job an audio clip waits for: the clip sees the
    destination, progress, cancelling and the finish notice through the interface it knows, while
    the render manager runs, lists and deletes the job.

    Held by the clip; holds the job (so the job runs while the clip wants it). Message thread.
*/
class ManagedSourceRenderJob  : public SourceRenderJob,
                                private RenderManager::Job::Listener
{
public:
    explicit ManagedSourceRenderJob (RenderManager::Job::Ptr);
    ~ManagedSourceRenderJob() override;

    RenderManager::Job& getJob() const noexcept     { return *job; }

    //==============================================================================
    const AudioFile& getDestination() const override    { return job->getProxy(); }
    float getProgress() const override;
    bool shouldExit() const override                    { return job->shouldStop(); }
    void cancelJob() override                           { job->cancelJob(); }
    void addListener (SourceRenderJob::Listener*) override;
    void removeListener (SourceRenderJob::Listener*) override;

private:
    RenderManager::Job::Ptr job;
    juce::Array<SourceRenderJob::Listener*> listeners;

    void renderJobStarted (RenderManager::Job&) override;
    void renderJobFinished (RenderManager::Job&, bool succeeded) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedSourceRenderJob)
};

} // namespace fervaline_engine
