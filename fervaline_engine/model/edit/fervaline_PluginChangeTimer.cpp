/*
 * Stamps the Edit's state once per countdown, without an undo step.
 */
#include "fervaline_PluginChangeTimer.h"

namespace fervaline_engine
{

Edit::PluginChangeTimer::PluginChangeTimer (Edit& e)
    : edit (e)
{
}

Edit::PluginChangeTimer::~PluginChangeTimer()
{
    stopTimer();
}

void Edit::PluginChangeTimer::timerCallback()
{
    edit.state.setProperty (IDs::lastPluginChange, (juce::int64) juce::Time::currentTimeMillis(), nullptr);
    // juce::Timer keeps repeating, so without this the stamp would be rewritten at every interval.
    stopTimer();
}

} // namespace fervaline_engine
