/*
 * Sets the line always on top, above its ordinary sibling components.
 */
#include "VerticalComponent.h"

VerticalComponent::VerticalComponent()
{
    setAlwaysOnTop (true);
}

VerticalComponent::~VerticalComponent() = default;
