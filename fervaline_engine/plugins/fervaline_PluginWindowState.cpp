/*
 * Opens, hides or deletes one plug-in's editor window, which is made by an opener shared by the
 * whole process. Clicks act at once, while components that want the window only change a count and
 * restart a timer, whose tick compares that count with the window's state. The flag closedByUser
 * links the two paths: a double click that closes the window sets it, and the timer then leaves
 * the window shut until an explicit show clears it.
 */
#include "fervaline_PluginWindowState.h"
#include "fervaline_FilterManager.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    std::atomic<PluginWindowState::WindowOpener*> windowOpener { nullptr };
}

void PluginWindowState::setWindowOpener (WindowOpener* opener) noexcept   { windowOpener = opener; }
PluginWindowState::WindowOpener* PluginWindowState::getWindowOpener() noexcept { return windowOpener.load(); }

PluginWindowState::PluginWindowState()
    : windowLocked (FilterManager::showFilterGui())
{
}

PluginWindowState::~PluginWindowState()
{
    // Weak references to this state read null from here on, so code that runs while the window is
    // torn down cannot reach a half-destroyed state through them.
    masterReference.clear();
    window.reset();
    stopTimer();
}

void PluginWindowState::showWindow()
{
    // A connection whose window could not be built holds nothing to show: try again.
    if (window != nullptr && window->getWindow() == nullptr)
        window.reset();

    if (window == nullptr)
        if (auto* opener = getWindowOpener())
            window = opener->createWindow (*this);

    if (window == nullptr)
        return;

    window->setVisible (true);
    window->toFront();
    shownAtMs = juce::Time::currentTimeMillis();
}

void PluginWindowState::closeWindow()
{
    if (shouldDeleteWindowOnClose())
        window.reset();
    else if (window != nullptr)
        window->hide();
}

void PluginWindowState::resetWindowPosition()
{
    if (auto* opener = getWindowOpener())
        opener->resetWindowPosition (*this);
}

void PluginWindowState::showWindowNow()
{
    closedByUser = false;
    stopTimer();
    showWindow();
}

void PluginWindowState::toggleWindowForClick (int numberOfClicks, juce::int64 pressedAtMs)
{
    const bool showing = isWindowShowing();

    // With the opening press at 1000 and the window shown at 2500, a second press made at 1200 is
    // ignored even if handled at 2900: 400 ms have passed since showing, but only 200 between the
    // presses.
    if (numberOfClicks >= 2)
    {
        // The press times count, not when they are handled: building the window can hold the
        // second press of the opening double click back for longer than the delay.
        if (juce::Time::currentTimeMillis() - shownAtMs < doubleClickCloseDelayMs
             || pressedAtMs - openingPressAtMs < doubleClickCloseDelayMs)
            return;

        if (showing)
        {
            if (window->isVisible())
            {
                closedByUser = true;
                closeWindow();
                stopTimer();
            }

            return;
        }

        showWindowNow();
        openingPressAtMs = pressedAtMs;
        return;
    }

    if (showing || FilterManager::openPluginWindowsOnDoubleClick())
        return;

    showWindowNow();
    openingPressAtMs = pressedAtMs;
}

void PluginWindowState::addShower()
{
    ++showRequests;
    startTimer (showerDelayMs);
}

void PluginWindowState::removeShower()
{
    --showRequests;
    // Restarting the delay merges quick changes: a count that goes from 1 to 0 and back to 1
    // within 100 ms gives one tick, which sees 1 and leaves the window open.
    startTimer (showerDelayMs);
}

bool PluginWindowState::isWindowShowing() const
{
    return window != nullptr && window->isShowing();
}

void PluginWindowState::timerCallback()
{
    stopTimer();

    if (showRequests > 0)
    {
        if (window != nullptr && window->isVisible())
            return;

        if (! FilterManager::openPluginWindowsOnDoubleClick() && ! closedByUser)
            showWindow();
    }
    else if (! windowLocked)
    {
        closeWindow();
    }
}

} // namespace fervaline_engine
