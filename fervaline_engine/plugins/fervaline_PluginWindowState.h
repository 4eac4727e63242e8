#pragma once

#include "vst/fervaline_PluginWindowConnection.h"

#include <juce_events/juce_events.h>

#include <limits>

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's record of one plug-in editor window: whether it exists, where it was, whether
    it is locked open and whether the user closed it. Parts of the user interface that want the
    window shown count themselves in showRequests and start the timer; its tick opens or closes
    the window once per request.

    The window itself belongs to the user interface, which installs a WindowOpener: the state
    asks it for a window and then talks to the window only through its connection. Without an
    opener (tools, tests without windows) showing does nothing.

    Message thread only.
*/
class PluginWindowState  : public juce::Timer
{
public:
    PluginWindowState();
    ~PluginWindowState() override;

    //==============================================================================
    /** Makes the windows; installed by the application. */
    struct WindowOpener
    {
        virtual ~WindowOpener() = default;

        /** A new window for the state (placed at its rememberedBounds when those are on a
            display), or null when the state has nothing to show. */
        virtual std::unique_ptr<PluginWindowConnection::Master> createWindow (PluginWindowState&) = 0;

        /** Puts the window (when there is one) at its default place. */
        virtual void resetWindowPosition (PluginWindowState&) = 0;
    };

    /** The opener stays owned by the caller; null removes it. */
    static void setWindowOpener (WindowOpener*) noexcept;
    static WindowOpener* getWindowOpener() noexcept;

    //==============================================================================
    /** Makes the window when there is none, then shows it and brings it to the front. */
    void showWindow();

    /** Deletes the window, or only hides it when shouldDeleteWindowOnClose() says so. */
    void closeWindow();

    void resetWindowPosition();

    /** An explicit show: forgets that the user closed the window, drops a pending tick and shows. */
    void showWindowNow();

    /** A click on the plug-in's block, pressed at that time (the event's own, in milliseconds):
        a single click opens the window (unless windows open on double-clicks only); a double
        click opens it, or closes it once it has been open for 300 ms and was pressed 300 ms or
        more after the click that opened it. So the double click whose first press opened the
        window does not close it again, however late its second press is handled (an editor
        slow to build, a loaded machine). */
    void toggleWindowForClick (int numberOfClicks, juce::int64 pressedAtMs);

    static constexpr int doubleClickCloseDelayMs = 300;

    /** A component that wants the window shown while it is on screen counts itself in and out;
        the timer then opens or closes the window shortly after. */
    void addShower();
    void removeShower();

    static constexpr int showerDelayMs = 100;

    /** The editor inside the window; the base has none. */
    virtual std::unique_ptr<juce::Component> createEditorComponent()     { return {}; }

    /** The window's title. */
    virtual juce::String getWindowTitle() const                          { return {}; }

    /** False keeps the window object alive when it closes (it is only hidden). */
    virtual bool shouldDeleteWindowOnClose() const                       { return true; }

    bool isWindowShowing() const;

    //==============================================================================
    std::unique_ptr<PluginWindowConnection::Master> window;
    int showRequests = 0;
    bool windowLocked;
    bool closedByUser = false;
    juce::Rectangle<int> rememberedBounds;
    juce::int64 shownAtMs = 0;
    juce::int64 openingPressAtMs = std::numeric_limits<juce::int64>::min() / 2;   // of the click that opened it

protected:
    void timerCallback() override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginWindowState)
    JUCE_DECLARE_NON_COPYABLE (PluginWindowState)
};

} // namespace fervaline_engine
