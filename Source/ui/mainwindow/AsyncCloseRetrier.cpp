/*
 * Each attempt is one heap object that deletes itself: it ends the modal dialogs, counts down, and
 * on expiry either hands its window list to a fresh object or asks about saving and removes the
 * windows.
 */
#include "AsyncCloseRetrier.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"

void AsyncCloseRetrier::launch (const juce::Array<MainWindow*>& windowsToClose)
{
    juce::Array<juce::Component::SafePointer<MainWindow>> safe;

    for (auto* w : windowsToClose)
        safe.add (w);

    new AsyncCloseRetrier (safe);
}

AsyncCloseRetrier::AsyncCloseRetrier (const juce::Array<juce::Component::SafePointer<MainWindow>>& toClose)
    : windows (toClose)
{
    // The dialog's own close gets its full time, however busy the machine.
    startCountdown (dismissAllModalComponents() ? afterModalDismissedMs : withoutModalMs);
}

bool AsyncCloseRetrier::dismissAllModalComponents()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    auto numActive = modal.getNumModalComponents();

    // A component that leaves its modal state stops counting as active, so index 0 is the next one
    // on each pass.
    for (int i = 0; i < numActive; ++i)
        if (auto* top = modal.getModalComponent (0))
            top->exitModalState (0);

    return numActive > 0;
}

void AsyncCloseRetrier::countdownEnded()
{
    // Takes ownership of this object, so each return below also deletes it.
    std::unique_ptr<AsyncCloseRetrier> deleteWhenDone (this);

    auto* manager = WindowManager::getInstance();

    if (manager == nullptr)
        return;

    // A dialog came up again (or a modal loop has not unwound yet): try later.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        new AsyncCloseRetrier (windows);
        return;
    }

    juce::Array<MainWindow*> owned;

    for (auto& w : windows)
        if (manager->ownsWindow (w.getComponent()))
            owned.add (w.getComponent());

    // All are asked before any is removed: one refusal leaves every window open.
    for (auto* w : owned)
        if (! w->getContent()->askUserToSaveIfNeeded())
            return;

    // Ownership is tested again, as the prompts and earlier removals could have taken a window
    // away.
    for (auto* w : owned)
        if (manager->ownsWindow (w))
            manager->removeWindow (*w);
}
