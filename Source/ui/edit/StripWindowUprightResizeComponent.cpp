/*
 * Turns mouse drags and double clicks on a handle into a proportion and passes it to the parent
 * StripWindow; no handler here moves the handle itself. The position noted at mouse down is the
 * base for the drag events that follow, so a drag needs that press first. The handle's kind
 * decides what is measured: the track stack's width, or the window's side given by the side-panel
 * position setting, which is read again at each use.
 */
#include "StripWindowUprightResizeComponent.h"
#include "TrackComponentHolder.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

StripWindow::UprightResizeComponent::UprightResizeComponent (Kind k)  : kind (k)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // paint depends on the mouse state, so entering, leaving and pressing must each cause a
    // repaint or the highlight would go stale.
    setRepaintsOnMouseActivity (true);
}

StripWindow::UprightResizeComponent::~UprightResizeComponent() = default;

int StripWindow::UprightResizeComponent::getSidePanelPosition()
{
    return (int) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::sidePanelPosition);
}

void StripWindow::UprightResizeComponent::mouseEnter (const juce::MouseEvent&)
{
    if (kind == panelArea)
        setMouseCursor (getSidePanelPosition() == 2 ? juce::MouseCursor::UpDownResizeCursor
                                                    : juce::MouseCursor::LeftEdgeResizeCursor);
}

void StripWindow::UprightResizeComponent::mouseDown (const juce::MouseEvent&)
{
    positionAtMouseDown = getPosition();
}

void StripWindow::UprightResizeComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* frame = dynamic_cast<StripWindow*> (getParentComponent());

    if (frame == nullptr)
        return;

    // Start position and offset are both in the parent's coordinates and count from the press, so
    // clamped steps don't add up to an error.
    const auto offset = e.getEventRelativeTo (getParentComponent()).getOffsetFromDragStart();
    const double x = positionAtMouseDown.x + offset.x;
    const double y = positionAtMouseDown.y + offset.y;

    if (kind == filterArea)
    {
        auto& stack = frame->getTrackStack();
        // At least 1, so a stack without width can't divide by zero. With the stack at 200 and
        // 1000 wide, x = 900 gives 0.7.
        const auto w = juce::jmax (1, stack.getWidth());
        frame->setFilterAreaProportion (juce::jlimit (minFilterArea, maxFilterArea, (float) ((x - stack.getX()) / w)));
    }
    else
    {
        const double W = juce::jmax (1, frame->getWidth()), H = juce::jmax (1, frame->getHeight());
        double p = 0.0;

        // The share is measured from the edge the panels sit on: with W = 1000 and x = 750,
        // position 1 gives 0.25. An unlisted position sets 0 and returns, bypassing the lower
        // limit of 0.15.
        switch (getSidePanelPosition())
        {
            case 0:  p = x / W; break;
            case 1:  p = (W - x) / W; break;
            case 2:  p = y / H; break;
            default: frame->setSidePanelsProportion (0.0f); return;
        }

        frame->setSidePanelsProportion (juce::jlimit (minPanelArea, maxPanelArea, (float) p));
    }

    // Lets the layout that follows reach the screen while the mouse keeps moving.
    juce::Thread::sleep (0);
}

void StripWindow::UprightResizeComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* frame = dynamic_cast<StripWindow*> (getParentComponent());

    if (frame == nullptr)
        return;

    // The thresholds lie just above the minimum, so rounding can't hide that the area is already
    // there: 0.40 goes to 0.95, while 0.6 goes to 0.40.
    if (kind == filterArea)
        frame->setFilterAreaProportion (frame->getFilterAreaProportion() > 0.41f ? minFilterArea : maxFilterArea);
    else
        frame->setSidePanelsProportion (frame->getSidePanelsProportion() > 0.16000001f ? minPanelArea : maxPanelArea);
}

juce::String StripWindow::UprightResizeComponent::getTooltip()
{
    if (kind == filterArea)
        return TRANS ("Drag left/right to resize filter area; double-click to maximise/minimise");

    return getSidePanelPosition() == 2 ? TRANS ("Drag up/down to resize panel area; double-click to maximise/minimise")
                                       : TRANS ("Drag left/right to resize panel area; double-click to maximise/minimise");
}

void StripWindow::UprightResizeComponent::paint (juce::Graphics& g)
{
    if (isMouseOverOrDragging())
        g.fillAll (containerBackground.contrasting().withAlpha (0.33f));
}
