#include "fervaline_DesktopLabel.h"

namespace fervaline
{

void DesktopLabel::editorShown (juce::TextEditor*)
{
    parentWhileEditing = getParentComponent();

    if (parentWhileEditing != nullptr)
    {
        savedX = getX();
        savedY = getY();
    }

    // Kept where it is on screen while it moves onto the desktop.
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

void DesktopLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    if (parentWhileEditing != nullptr)
    {
        parentWhileEditing->addAndMakeVisible (this);
        setBounds (savedX, savedY, getWidth(), getHeight());
    }
}

} // namespace fervaline
