#include "FilterDragSource.h"

bool FilterDragSource::startDragging (juce::Component* from)
{
    if (from == nullptr)
        return false;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (from);

    if (container == nullptr)
        return false;

    container->startDragging (juce::var (this), from, juce::ScaledImage(), true);
    return true;
}

FilterDragSource* FilterDragSource::fromDescription (const juce::var& description)
{
    return dynamic_cast<FilterDragSource*> (description.getObject());
}
