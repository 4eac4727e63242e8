/*
 * Sets up an off-screen window and plays drags on it by sending mouse events to its peer. A drag
 * stays active after dragFromTo until release sends an event with no button down.
 */
#include "DesktopDragWindow.h"
#include "ComponentTestHelpers.h"

#include "support/fervaline_TestSupport.h"

namespace fervaline_test
{

DesktopDragWindow::DesktopDragWindow (juce::Component& content)
{
    field.setWantsKeyboardFocus (true);
    addAndMakeVisible (field);
    addAndMakeVisible (content);
    field.setBounds (0, 0, 40, fieldHeight);
    content.setTopLeftPosition (0, fieldHeight);
    // Content of 200 by 100 gives a window of 200 by 130; narrower content than the field still
    // gets 40.
    setBounds (-3000, -2000, juce::jmax (40, content.getWidth()), fieldHeight + content.getHeight());
    addToDesktop (0);
    setVisible (true);
}

bool DesktopDragWindow::focusField()
{
    return pumpUntil ([this] { field.grabKeyboardFocus(); return field.hasKeyboardFocus (false); });
}

bool DesktopDragWindow::hasXFocus() const
{
    return getPeer() != nullptr && getPeer()->isFocused();
}

void DesktopDragWindow::dragFromTo (juce::Point<int> from, juce::Point<int> to)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    sendMouseThroughPeer (*this, from, left);

    // Multiplying before dividing makes the last step land exactly on the target: an x from 0 to
    // 10 passes 2, 5, 7, 10.
    for (int step = 1; step <= 4; ++step)
        sendMouseThroughPeer (*this, from + (to - from) * step / 4, left);
}

void DesktopDragWindow::release (juce::Point<int> at)
{
    sendMouseThroughPeer (*this, at, {});
}

juce::Point<int> DesktopDragWindow::centreOf (juce::Component& c) const
{
    return getLocalPoint (&c, c.getLocalBounds().getCentre());
}

bool DesktopDragWindow::waitForTheDragToClear()
{
    // The animator is shared by the whole desktop, so any other running animation prolongs this
    // wait too.
    return pumpUntil ([this] { return ! isDragAndDropActive() && ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
}

} // namespace fervaline_test
