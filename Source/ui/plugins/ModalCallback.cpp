/*
 * Ties the result of a modal state to a living component and opens menus at the button that was
 * pressed.
 */
#include "ModalCallback.h"

ModalCallback::ModalCallback (juce::Component* ownerToWatch, std::function<void (int)> f)
    : owner (ownerToWatch), function (std::move (f))
{
}

void ModalCallback::modalStateFinished (int result)
{
    // The safe pointer is null once the owner is deleted, so a function that captured the owner is
    // not run after it. An owner that was null from the start means the function never runs.
    if (owner != nullptr && function != nullptr)
        function (result);
}

//==============================================================================
juce::Button* getButtonUnderMouse()
{
    auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    if (auto* button = dynamic_cast<juce::Button*> (component))
        return button;

    return component != nullptr ? component->findParentComponentOfClass<juce::Button>() : nullptr;
}

void showPopupMenuAsync (const juce::PopupMenu& menu, ModalCallback* callback)
{
    auto shownMenu = menu;   // showing needs a mutable menu
    shownMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (getButtonUnderMouse()), callback);
}
