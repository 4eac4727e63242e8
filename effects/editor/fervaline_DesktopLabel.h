#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The label the plug-in look-and-feels give a slider as its text box. While the user types into
    it, it sits on the desktop as a temporary window, so that the typing box is not clipped by the
    slider or the editor, and goes back into its parent, where it was, when the typing ends. Owned
    by its slider; message thread only.
*/
class DesktopLabel  : public juce::Label
{
public:
    DesktopLabel() = default;

    //==============================================================================
    /** @internal */
    void editorShown (juce::TextEditor*) override;
    /** @internal */
    void editorAboutToBeHidden (juce::TextEditor*) override;

private:
    juce::Component::SafePointer<juce::Component> parentWhileEditing;
    int savedX = 0, savedY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopLabel)
};

} // namespace fervaline
