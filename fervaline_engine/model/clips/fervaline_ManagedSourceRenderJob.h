#pragma once

#include "fervaline_SourceRenderJob.h"

#include <fervaline_engine/model/export/fervaline_RenderManager.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Shows a clip a render manager job as the SourceRenderJob it waits for: the destination, the
    stop request, cancellation and the finish notice all come from the job, so that a second
    request for the same file finds the running job (RenderManager::findJobForFile).

    Holds the job (which stops once nobody holds it). Message thread.
*/
class ManagedSourceRenderJob  : public SourceRenderJob,
                                private RenderManager::Job::Listener
{
public:
    explicit ManagedSourceRenderJob (RenderManager::Job::Ptr j)  : job (std::move (j))
    {
        job->addListener (this);
    }

    ~ManagedSourceRenderJob() override
    {
        job->removeListener (this);
    }

    RenderManager::Job& getJob() const noexcept             { return *job; }

    const AudioFile& getDestination() const override        { return job->getProxy(); }
    float getProgress() const override                      { return job->getProgress(); }
    bool shouldExit() const override                        { return job->shouldStop(); }
    void cancelJob() override                               { job->cancelJob(); }
    void addListener (SourceRenderJob::Listener* l) override                 { listeners.addIfNotAlreadyThere (l); }
    void removeListener (SourceRenderJob::Listener* l) override              { listeners.removeAllInstancesOf (l); }

private:
    RenderManager::Job::Ptr job;
    juce::Array<SourceRenderJob::Listener*> listeners;

    void renderJobStarted (RenderManager::Job&) override
    {
        for (auto* l : juce::Array<SourceRenderJob::Listener*> (listeners))
            if (listeners.contains (l))
                l->renderJobStarted (*this);
    }

    void renderJobFinished (RenderManager::Job&, bool succeeded) override
    {
        Ptr keepAlive (this);

        // A listener may remove itself while it is told.
        for (auto* l : juce::Array<SourceRenderJob::Listener*> (listeners))
            if (listeners.contains (l))
                l->renderJobFinished (*this, succeeded);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedSourceRenderJob)
};

} // namespace fervaline_engine
