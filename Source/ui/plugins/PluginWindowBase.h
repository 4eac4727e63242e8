#pragma once

#include <fervaline_engine/plugins/vst/fervaline_PluginWindowConnection.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The floating window of a plug-in or rack editor: its own title bar with the close button at
    the left and a lock button at the right (the lock keeps the window open when nothing asks for
    it any more), shortcut keys that reach the application's commands (Escape closes), and a
    303 ms timer that hides the window while its Edit's tab is not the one showing.

    Every such window is kept in one list (getActiveWindows), oldest brought to the front first,
    so that the shell can raise or hide them all together.

    Owned by its window state's connection. Message thread only.
*/
class PluginWindowBase  : public juce::DocumentWindow,
                          public juce::ApplicationCommandTarget,
                          public juce::Button::Listener,
                          private juce::Timer
{
public:
    /** The content becomes owned by the window, which is placed at the position (kept on screen). */
    PluginWindowBase (const juce::String& title, int minimumWidth, int minimumHeight,
                      juce::Component* content, juce::Colour background, juce::Point<int> position);
    ~PluginWindowBase() override;

    /** The text the title bar shows; taken each time the window comes to the front. */
    virtual juce::String getWindowTitle() const = 0;

    /** The close button and Escape; closing means something to each kind of window. */
    virtual void userTriedToCloseWindow() = 0;

    /** Makes the window visible and on screen, brings it to the front and starts the timer. */
    void show();

    void updateLockButton();
    void updateWindowTitle();

    fervaline_engine::PluginWindowConnection::Slave& getWindowConnection() noexcept     { return windowConnection; }
    juce::ShapeButton& getLockButton() noexcept                                         { return lockButton; }

    //==============================================================================
    /** The open plug-in windows, the one most recently brought to the front last. */
    static juce::Array<juce::WeakReference<juce::Component>>& getActiveWindows();

    /** Removes every entry of the list that is this window. */
    static void removeFromActiveWindows (const juce::Component*);

    /** Drops entries of windows that have gone, then brings the others to the front in order
        (without taking the focus). */
    static void bringAllToFront();

    /** Hides every window of the list. */
    static void hideAll();

    /** The period of the check that follows the Edit's tab. */
    static constexpr int tabCheckIntervalMs = 303;

    //==============================================================================
    void closeButtonPressed() override;
    void resized() override;
    void visibilityChanged() override;
    void broughtToFront() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void buttonClicked (juce::Button*) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

protected:
    void timerCallback() override;

private:
    fervaline_engine::PluginWindowConnection::Slave windowConnection { *this };
    juce::ShapeButton lockButton;
    const juce::Path* currentLockPath = nullptr;
    juce::KeyListener* commandKeys = nullptr;

    /** The Edit's tab decides: shown while that tab shows, hidden when no main window shows it. */
    void followEditTab();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowBase)
};
