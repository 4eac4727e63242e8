/*
 * Counts holds on a plug-in and switches its process flag on when the count leaves zero and off
 * when it comes back. Holds come from scoped guards or from render jobs; a batch of jobs takes a
 * single count, which the timer gives back once it finds the last of them finished.
 */
#include "fervaline_FilterUnloadInhibitor.h"
#include "../utilities/fervaline_BlockingFunction.h"

namespace fervaline_engine
{

FilterUnloadInhibitor::FilterUnloadInhibitor (AudioFilter::Ptr f, std::function<void()> changeCallback)
    : filter (std::move (f)), callback (std::move (changeCallback))
{
    jassert (filter != nullptr && callback != nullptr);

    if (filter != nullptr && filter->isProcessing() && callback != nullptr)
        callback();
}

FilterUnloadInhibitor::~FilterUnloadInhibitor()
{
    stopTimer();

    // However many holds are left, one switch-off is enough. It must come before the callback is
    // cleared, so that the callback still hears of it.
    if (holdCount > 0)
        setProcessing (false);

    callback = nullptr;
    jobs.clear();
    filter = nullptr;
}

void FilterUnloadInhibitor::setProcessing (bool shouldProcess)
{
    auto f = filter;
    auto cb = callback;

    callOnMessageThreadBlocking ([f, cb, shouldProcess]
    {
        if (f != nullptr && f->isProcessing() != shouldProcess)
            f->setProcessFlag (shouldProcess);

        if (cb != nullptr)
            cb();
    });
}

void FilterUnloadInhibitor::increase()
{
    if (holdCount++ == 0)
        setProcessing (true);
}

void FilterUnloadInhibitor::decrease()
{
    jassert (holdCount > 0);

    if (holdCount > 0 && --holdCount == 0)
        setProcessing (false);
}

void FilterUnloadInhibitor::holdForJob (RenderManager::Job::Ptr job)
{
    // Jobs given while the timer runs share the one count that the first of them took.
    if (! isTimerRunning())
        increase();

    jobs.add (job.get());
    startTimer (pollIntervalMs);
}

void FilterUnloadInhibitor::timerCallback()
{
    // Going backwards lets finished jobs be removed without shifting those still to be looked at.
    // The first unfinished one ends the tick and leaves the hold in place.
    for (int i = jobs.size(); --i >= 0;)
    {
        if (jobs.getUnchecked (i)->getProgress() < 1.0f)
            return;

        jobs.remove (i);
    }

    decrease();
    stopTimer();
}

FilterUnloadInhibitor::HoldGuard::HoldGuard (FilterUnloadInhibitor& o) : owner (o)   { owner.increase(); }
FilterUnloadInhibitor::HoldGuard::~HoldGuard()                                      { owner.decrease(); }

} // namespace fervaline_engine
