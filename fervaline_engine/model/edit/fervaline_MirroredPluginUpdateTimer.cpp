#include "fervaline_MirroredPluginUpdateTimer.h"

namespace fervaline_engine
{

Edit::MirroredPluginUpdateTimer::MirroredPluginUpdateTimer (Edit& e)
    : edit (e)
{
}

Edit::MirroredPluginUpdateTimer::~MirroredPluginUpdateTimer()
{
    stopCountdown();
    changedPlugins.clear();
}

void Edit::MirroredPluginUpdateTimer::addChangedPlugin (AudioFilter& f)
{
    changedPlugins.addIfNotAlreadyThere (&f);
    startCountdown (intervalMs);
}

void Edit::MirroredPluginUpdateTimer::countdownEnded()
{
    // Loading ends inside the constructor, which may still be running on the loading thread.
    if (edit.isLoading() || ! edit.hasMessageThreadLoadFinished())
    {
        startCountdown (intervalMs);
        return;
    }

    // Taken out first: a mirror that copies a state may mark itself changed and join a new list.
    juce::ReferenceCountedArray<AudioFilter> toSend;
    toSend.swapWith (changedPlugins);

    for (auto* f : toSend)
        edit.sendMirrorUpdateToAllPlugins (*f);
}

} // namespace fervaline_engine
