#include "DragFocusKeeper.h"

DragFocusKeeper::DragFocusKeeper() = default;

DragFocusKeeper::~DragFocusKeeper()
{
    stopListening();
}

void DragFocusKeeper::startDragging (juce::DragAndDropContainer& container, const juce::var& description,
                                     juce::Component& source, const juce::ScaledImage& image)
{
    // Read before the drag's window takes the focus.
    focusedBefore = juce::Component::getCurrentlyFocusedComponent();
    sourceWindow = source.getTopLevelComponent();

    if (! listening)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
        listening = true;
    }

    container.startDragging (description, &source, image, true);
}

void DragFocusKeeper::mouseUp (const juce::MouseEvent&)
{
    stopListening();
    giveFocusBack();
}

void DragFocusKeeper::stopListening()
{
    if (std::exchange (listening, false))
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void DragFocusKeeper::giveFocusBack()
{
    if (auto* before = focusedBefore.get(); before != nullptr && before->isShowing())
    {
        before->grabKeyboardFocus();

        if (before->hasKeyboardFocus (true))
            return;
    }

    // Nothing took it back (nothing had it, or it does not want it): the window gets it, and
    // the toolkit picks the component inside when the window hears of it.
    if (auto* window = sourceWindow.get())
        if (auto* peer = window->getPeer())
            peer->grabFocus();
}
