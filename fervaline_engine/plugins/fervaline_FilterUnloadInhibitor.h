#pragma once

#include "fervaline_AudioFilter.h"
#include "../model/export/fervaline_RenderManager.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps a plug-in's "process" flag on while background render jobs that need it run (a clip
    effect that renders a plug-in onto its clip). Every 30 s it looks at its jobs' progress and
    lets the plug-in go once all of them have finished.

    Turning on and off runs on the message thread and the caller waits for it, so a render
    thread may call holdForJob or hold a HoldGuard and find the plug-in processing on return.
    Owned by its clip effect; the timer runs on the message thread.
*/
class FilterUnloadInhibitor  : private juce::Timer
{
public:
    /** The callback is told each time "process" is switched (and once at once when it is on). */
    FilterUnloadInhibitor (AudioFilter::Ptr, std::function<void()> changeCallback);
    ~FilterUnloadInhibitor() override;

    /** Keeps the plug-in processing until the job (and every other one given) has finished. */
    void holdForJob (RenderManager::Job::Ptr);

    /** Holds one count for its lifetime. */
    struct HoldGuard
    {
        explicit HoldGuard (FilterUnloadInhibitor&);
        ~HoldGuard();

        FilterUnloadInhibitor& owner;
    };

    int getHoldCount() const noexcept           { return holdCount; }

    /** The 30 s tick, callable by tests. */
    void timerCallback() override;

    static constexpr int pollIntervalMs = 30000;

private:
    AudioFilter::Ptr filter;
    juce::ReferenceCountedArray<RenderManager::Job> jobs;
    int holdCount = 0;
    std::function<void()> callback;

    void increase();
    void decrease();
    void setProcessing (bool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterUnloadInhibitor)
};

} // namespace fervaline_engine
