/*
 * Tells a click from a drag on the button and, during a drag, maps the pointer's place in the
 * top-level window to a side-panel position. The position lives in the user settings, and a change
 * is followed by a new layout of the whole window.
 */
#include "SidePanelButton.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    void relayoutRecursively (juce::Component& c)
    {
        // The parent goes first, because its layout sets the bounds its children then work in. The
        // explicit call also reaches components whose size stays the same.
        c.resized();

        for (int i = c.getNumChildComponents(); --i >= 0;)
            relayoutRecursively (*c.getChildComponent (i));
    }
}

SidePanelButton::SidePanelButton (juce::Path* icon, const juce::String& tip)
    : StandardButton ("Left", icon, StandardButton::glowButton, tip, 0.4f)
{
}

SidePanelButton::~SidePanelButton() = default;

int SidePanelButton::choosePosition (juce::Point<int> p, int w, int h)
{
    const double x = p.x, y = p.y, W = w, H = h;

    // In a 900 by 600 window, (100, 300) gives 0, (800, 300) gives 1 and (450, 100) gives 2; the
    // top corner (100, 100) gives -1.
    if (x < 0.33 * W && y > 0.33 * H)   return 0;
    if (x > 0.66 * W && y > 0.33 * H)   return 1;
    if (y < 0.33 * H && x > 0.33 * W && x < 0.66 * W)   return 2;
    return -1;
}

void SidePanelButton::moveSidePanels (int position, juce::Component& mainWindow)
{
    using namespace fervaline_engine;

    // A drag calls this on every move, so an unchanged position must return before the costly
    // layout.
    if (position < 0 || (int) GlobalFunctions::getUserSetting (SettingKeys::sidePanelPosition) == position)
        return;

    GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, position);
    relayoutRecursively (mainWindow);
}

void SidePanelButton::mouseDown (const juce::MouseEvent& e)
{
    dragged = false;
    StandardButton::mouseDown (e);
}

void SidePanelButton::mouseDrag (const juce::MouseEvent& e)
{
    // Once the threshold is passed the drag stays one, even if the pointer comes back to where it
    // started.
    if (! dragged && e.getDistanceFromDragStart() < dragThreshold)
        return;

    auto* top = getTopLevelComponent();

    if (! dragged)
    {
        dragged = true;
        setMouseCursor (juce::MouseCursor (createComponentSnapshot (getLocalBounds()), 0, 0));
    }

    const auto p = e.getEventRelativeTo (top).getPosition();
    moveSidePanels (choosePosition (p, top->getWidth(), top->getHeight()), *top);
}

void SidePanelButton::mouseUp (const juce::MouseEvent& e)
{
    if (dragged)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // This has to come before the base class's mouseUp, as a button clicks on release only
        // while it is still down.
        setState (buttonNormal);    // a dragged press is no click
    }

    StandardButton::mouseUp (e);
}
