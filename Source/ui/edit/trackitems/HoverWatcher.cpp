/*
 * Runs one callback for enter and exit alike without saying which, so the callback must find the
 * hover state itself.
 */
#include "HoverWatcher.h"

HoverWatcher::HoverWatcher (std::function<void()> f)  : callback (std::move (f))
{
    jassert (callback != nullptr);
}

void HoverWatcher::mouseEnter (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback();
}

void HoverWatcher::mouseExit (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback();
}
