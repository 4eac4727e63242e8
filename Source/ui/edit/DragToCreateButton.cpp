/*
 * Sorts each press into one drag or a click. mouseDown clears dragStarted, the first mouseDrag
 * past the threshold sets it, and mouseUp reads it to choose between dragEnded and
 * clickedWithoutDrag.
 */
#include "DragToCreateButton.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

DragToCreateButton::DragToCreateButton (const juce::String& name, const juce::String& tip, const juce::String& clickHint)
    : tooltip (tip), hint (clickHint)
{
    setName (name);
}

DragToCreateButton::~DragToCreateButton() = default;

void DragToCreateButton::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragToCreateButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || ! isFarEnoughToDrag (e))
        return;

    // Set before a container is looked for, so a press that finds none still ends as a drag and
    // shows no hint.
    dragStarted = true;
    dragStarting();

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // An empty image would make the container draw a snapshot of the button instead.
        juce::ScaledImage none (juce::Image (juce::Image::ARGB, 1, 1, true));
        focusKeeper.startDragging (*container, createDragDescription(), *this, none);
    }
}

void DragToCreateButton::mouseUp (const juce::MouseEvent& e)
{
    if (dragStarted)
        dragEnded();
    else
        clickedWithoutDrag (e);
}

bool DragToCreateButton::isFarEnoughToDrag (const juce::MouseEvent& e) const
{
    // Strictly greater: with the threshold at 2, a distance of 2 is still a click and 3 starts the
    // drag.
    return e.getDistanceFromDragStart() > dragThreshold;
}

void DragToCreateButton::clickedWithoutDrag (const juce::MouseEvent&)
{
    fervaline_engine::ApplicationServices::get().showBubbleMessageAt (hint, this, getLocalBounds(), 0);
}

juce::Path DragToCreateButton::createPlusSign()
{
    juce::Path plus;
    plus.addRectangle (-1.5f, -10.0f, 3.0f, 20.0f);
    plus.addRectangle (-10.0f, -1.5f, 20.0f, 3.0f);
    return plus;
}
