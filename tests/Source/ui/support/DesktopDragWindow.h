#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_test
{

//==============================================================================
/**
    A window on the desktop for real drags: a drag-and-drop container over a content component,
    with a field above it that takes the keyboard focus. It stands out of sight, where no other
    window covers it or sends it events; the mouse reaches it through its peer.

    @code
    DesktopDragWindow w (content);
    ASSERT_TRUE (w.focusField());
    ASSERT_TRUE (w.dragFromTo (w.centreOf (source), { 10, 200 }));   // the button still held
    w.release ({ 10, 200 });
    @endcode

    Message thread; needs a display.
*/
class DesktopDragWindow  : public juce::Component,
                           public juce::DragAndDropContainer
{
public:
    /** The content is not owned; it keeps its size and stands under the field. */
    explicit DesktopDragWindow (juce::Component& content);

    static constexpr int fieldHeight = 30;

    /** Gives the field the focus once the server has the window mapped; false if it never did. */
    bool focusField();

    /** Whether X has the keyboard focus on this window (asked of the server: the toolkit's own
        flags follow X's events later). */
    bool hasXFocus() const;

    /** Presses the left button at one point and drags to the other in a few steps. */
    void dragFromTo (juce::Point<int> from, juce::Point<int> to);
    void release (juce::Point<int> at);

    /** A component's centre in this window's coordinates. */
    juce::Point<int> centreOf (juce::Component&) const;

    /** Waits until the toolkit has deleted the drag's picture and faded out its copy (which
        would otherwise outlive the test on the desktop). */
    bool waitForTheDragToClear();

    juce::Component field;
};

} // namespace fervaline_test
