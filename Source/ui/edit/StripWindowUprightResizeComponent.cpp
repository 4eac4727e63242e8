#include "StripWindowUprightResizeComponent.h"

StripWindow::UprightResizeComponent::UprightResizeComponent (Kind k)  : kind (k)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

StripWindow::UprightResizeComponent::~UprightResizeComponent() = default;
