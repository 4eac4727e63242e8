#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A floating dialog window that owns its content and deletes itself when closed (close
    button or, when asked, Escape). With a settings key it comes back where it was last closed:
    the user setting holds "x y" and is written when the window goes.

    Made with new; the window is its own owner, and one still open goes at shut-down (with the
    toolkit's deleted-at-shut-down objects). Message thread only.
*/
class OwnedDialogWindow  : public juce::DocumentWindow,
                           private juce::DeletedAtShutdown
{
public:
    struct Options
    {
        juce::String title;
        juce::Colour background;
        bool escapeKeyCloses = true;
        bool useNativeTitleBar = true;
        bool resizable = true;
        bool useBottomRightCornerResizer = false;
        juce::String positionSettingKey;
    };

    /** Takes the content (sized before) and shows nothing yet; call setVisible. */
    OwnedDialogWindow (juce::Component* contentToOwn, const Options&);
    ~OwnedDialogWindow() override;

    /** Deletes the window (and its content) at once. */
    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::String positionSettingKey;
    bool escapeKeyCloses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedDialogWindow)
};

//==============================================================================
/**
    Gives a component the keyboard focus at the next message-loop turn, once its new window
    is on the screen; nothing happens when the component has gone by then.
*/
struct AsyncFocusGrabber
{
    static void post (juce::Component&);
};
