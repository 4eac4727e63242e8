#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Stamps the EDIT node's "lastPluginChange" with the time, 500 ms after the last plug-in
    parameter change of a burst. A plug-in keeps much of its state outside the tree until the
    next save; the stamp makes the Edit count as changed, so that state is not lost.

    Owned by the Edit; message thread.
*/
class Edit::PluginChangeTimer  : private juce::Timer
{
public:
    explicit PluginChangeTimer (Edit&);
    ~PluginChangeTimer() override;

    static constexpr int intervalMs = 500;

    void restart()                  { startTimer (intervalMs); }
    bool isWaiting() const          { return isTimerRunning(); }

private:
    Edit& edit;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginChangeTimer)
};

} // namespace fervaline_engine
