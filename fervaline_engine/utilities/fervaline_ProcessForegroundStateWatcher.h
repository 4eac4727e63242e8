#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Tells when the application gains or loses the foreground (the floating properties pane
    hides while another program is in front).

    Setting a callback notes the present state and polls it every 500 ms, calling back with the
    new state whenever it differs; clearing the callback stops the polling, so a change made
    meanwhile is never reported later. Where the state comes from is a seam: the toolkit's
    foreground test by default, a test's own function otherwise.

    Owned by the window that watches. Message thread only.
*/
class ProcessForegroundStateWatcher  : public juce::Timer
{
public:
    using ForegroundQuery = std::function<bool()>;

    /** With no query, the toolkit's juce::Process::isForegroundProcess. */
    explicit ProcessForegroundStateWatcher (ForegroundQuery isForeground = {});
    ~ProcessForegroundStateWatcher() override;

    static constexpr int pollIntervalMs = 500;

    /** Starts polling with a callback, stops with an empty one. */
    void setCallback (std::function<void (bool isForeground)>);

    void timerCallback() override;

private:
    //==============================================================================
    ForegroundQuery query;
    std::function<void (bool)> onChange;
    bool wasForeground = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessForegroundStateWatcher)
};

} // namespace fervaline_engine
