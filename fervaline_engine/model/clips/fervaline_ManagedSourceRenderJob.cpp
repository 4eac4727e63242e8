/*
 * Passes a render manager job's start and finish on to the listeners of the wrapper, which is
 * registered with the job from construction to destruction. The job must not be null, as it is
 * used unchecked throughout.
 */
#include "fervaline_ManagedSourceRenderJob.h"

namespace fervaline_engine
{

ManagedSourceRenderJob::ManagedSourceRenderJob (RenderManager::Job::Ptr j)  : job (std::move (j))
{
    jassert (job != nullptr);
    job->addListener (this);
}

ManagedSourceRenderJob::~ManagedSourceRenderJob()
{
    job->removeListener (this);
}

float ManagedSourceRenderJob::getProgress() const
{
    return job->getProgress();
}

void ManagedSourceRenderJob::addListener (SourceRenderJob::Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void ManagedSourceRenderJob::removeListener (SourceRenderJob::Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void ManagedSourceRenderJob::renderJobStarted (RenderManager::Job&)
{
    Ptr self (this);

    // Loops over a copy, since a callback may add or remove listeners; the contains test skips one
    // that an earlier callback has removed.
    for (auto* l : juce::Array<SourceRenderJob::Listener*> (listeners))
        if (listeners.contains (l))
            l->renderJobStarted (*this);
}

void ManagedSourceRenderJob::renderJobFinished (RenderManager::Job&, bool succeeded)
{
    // A listener may let go of this object while it is told.
    Ptr self (this);

    for (auto* l : juce::Array<SourceRenderJob::Listener*> (listeners))
        if (listeners.contains (l))
            l->renderJobFinished (*this, succeeded);
}

} // namespace fervaline_engine
