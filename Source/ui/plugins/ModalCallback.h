#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A modal-state callback bound to the life of a component: when the modal state ends it calls
    the function with the result, unless the owner has gone by then. Menus and boxes shown
    asynchronously take one and delete it when they are done.

    Message thread only.
*/
class ModalCallback  : public juce::ModalComponentManager::Callback
{
public:
    ModalCallback (juce::Component* owner, std::function<void (int)> function);

    /** @internal */
    void modalStateFinished (int result) override;

private:
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void (int)> function;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalCallback)
};

//==============================================================================
/** The button under the main mouse source (the component itself or its nearest parent that is a
    button), or null: the component menus are attached to. */
juce::Button* getButtonUnderMouse();

/** Shows the menu at once and returns: attached to the button under the mouse, else at the
    mouse. The menu owns the callback and deletes it when it has been called (0: dismissed). */
void showPopupMenuAsync (const juce::PopupMenu&, ModalCallback*);
