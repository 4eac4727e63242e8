#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

class MainWindow;

//==============================================================================
/**
    Closes main windows once no modal dialog is in the way: it dismisses every modal component,
    waits (500 ms when some had to go, else 10 ms), and then, when none has come up again, asks
    each window the window manager still owns to let its Edits close; when all agree, the
    manager removes them. A dialog that is up again starts a new retrier for the same windows.

    Deletes itself; does nothing more once the window manager has gone. Message thread only.
*/
class AsyncCloseRetrier  : private fervaline_engine::CountdownTimer
{
public:
    /** Starts closing the windows; returns at once. */
    static void launch (const juce::Array<MainWindow*>& windowsToClose);

    static constexpr int afterModalDismissedMs = 500;
    static constexpr int withoutModalMs = 10;

    /** Makes every active modal component leave its modal state with the result 0, topmost
        first; true when there was any. */
    static bool dismissAllModalComponents();

private:
    explicit AsyncCloseRetrier (const juce::Array<juce::Component::SafePointer<MainWindow>>&);

    juce::Array<juce::Component::SafePointer<MainWindow>> windows;

    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE (AsyncCloseRetrier)
};
