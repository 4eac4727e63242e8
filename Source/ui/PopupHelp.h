#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Pop-up help: after a delay, a speech bubble beside the control under the mouse explains it.

    Controls carry a help id at the end of their tooltip ("text$helpid"); whoever follows the
    mouse asks for the help with showHelpFor, and the bubble (a PopupHelpComponent in the
    nearest main window) appears once the timer fires. Any mouse-down in the application removes
    the help (the object is a global mouse listener), as does a request for other help.

    The user switches the help on and off ("popupHelpEnabled") and chooses a short or long delay
    ("longPopupDelay": 100 or 1500 ms). Each bubble shown adds 3 ms to the delay, up to 2000 ms,
    until the delay is set again.

    One process-wide object, created on first use and deleted at shut-down; after that it is not
    made again. Message thread only.
*/
class PopupHelp  : public juce::DeletedAtShutdown,
                   public juce::MouseListener,
                   public juce::Timer
{
public:
    FERVALINE_DECLARE_SINGLETON (PopupHelp, fervaline_engine::SingletonPolicy::createdOnce)

    ~PopupHelp() override;

    //==============================================================================
    /** Asks for the help of a control. Nothing happens while the help is off unless forced; a
        forced request shows after 1 ms. An id without help hides what is shown. */
    void showHelpFor (const juce::String& helpId, juce::Component* target, bool force);

    /** The keyboard action: the help of the control under the mouse (or of one of its five
        nearest parents with a tooltip), shown at once; help that is shown goes when there is none. */
    void showHelpForComponentUnderMouse();

    /** Removes the bubble and any pending request. */
    void hide();

    void setPopupHelpEnabled (bool);
    bool isPopupHelpEnabled() const noexcept            { return enabled; }

    /** Stores the choice and starts the delay again from 100 or 1500 ms. */
    void setLongPopupDelay (bool);
    static bool isLongPopupDelay();

    //==============================================================================
    /** The wait before the next bubble. */
    int getDelayMs() const noexcept                     { return delayMs; }

    /** The bubble now shown, or null. */
    juce::Component* getBubble() const noexcept         { return bubble.getComponent(); }

    /** The help text pending or shown; empty when none. */
    const juce::String& getCurrentText() const noexcept { return currentText; }

    /** The help id in a tooltip: the text after the first "$" up to the next one, trimmed;
        empty without a "$". */
    static juce::String getHelpIdFromTooltip (const juce::String& tooltip);

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void timerCallback() override;

private:
    //==============================================================================
    PopupHelp();

    bool enabled = true;
    juce::Component::SafePointer<juce::Component> bubble, target;
    juce::String currentText;
    int delayMs = 100;

    void deleteBubble();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupHelp)
};
