#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Starts a drag that may go to other windows of the program, and gives the keyboard focus back
    when the press that made it ends.

    For such a drag the toolkit shows the drag's picture in a desktop window of its own, which
    takes the keyboard focus; when that window goes at the drop, X hands the focus to the root
    window rather than back to ours. A drop that then opens a menu loses it at once: a menu closes
    itself when no window of the program has the focus. The mouse-up reaches the desktop's mouse
    listeners before the drag's own listener, which makes the drop, so this gives the focus back
    there: to the component that had it before the drag, else to the source's window.

    Owned by the drag's source, one per source. Message thread only.
*/
class DragFocusKeeper  : private juce::MouseListener
{
public:
    DragFocusKeeper();
    ~DragFocusKeeper() override;

    /** Starts the drag from the source through the container, other windows allowed. */
    void startDragging (juce::DragAndDropContainer&, const juce::var& description, juce::Component& source,
                        const juce::ScaledImage& image);

    /** True from a drag's start until the mouse-up that gives the focus back. */
    bool isWaitingForMouseUp() const noexcept           { return listening; }

private:
    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;

    void stopListening();
    void giveFocusBack();

    juce::WeakReference<juce::Component> focusedBefore, sourceWindow;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragFocusKeeper)
};
