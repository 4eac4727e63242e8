/*
 * Starts plug-in drags with the source object itself as the description, finds it again by class
 * at the target, and runs the drop's insertion at once or on a later message.
 */
#include "FilterDragSource.h"

bool FilterDragSource::startDragging (DragFocusKeeper& keeper, juce::Component* from)
{
    if (from == nullptr)
        return false;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (from);

    if (container == nullptr)
        return false;

    keeper.startDragging (*container, juce::var (this), *from, juce::ScaledImage());
    return true;
}

FilterDragSource* FilterDragSource::fromDescription (const juce::var& description)
{
    return dynamic_cast<FilterDragSource*> (description.getObject());
}

void FilterDragSource::runDrop (juce::Component& target, FilterDragSource& source, std::function<void()> insert)
{
    if (! source.asksWhichPlugin())
    {
        insert();
        return;
    }

    // The drag's description may be released before the message arrives, so the callback holds its
    // own reference to the source.
    juce::ReferenceCountedObjectPtr<FilterDragSource> keep (&source);
    juce::Component::SafePointer<juce::Component> safe (&target);

    juce::MessageManager::callAsync ([safe, keep, insert = std::move (insert)]
    {
        if (safe != nullptr)
            insert();
    });
}
