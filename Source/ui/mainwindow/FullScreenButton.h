#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's button that switches the window to full screen and back.
    A place in the main window's strip so far; what it shows and does joins it later.

    Owned by its MainWindowContent. Message thread only.
*/
class FullScreenButton  : public juce::Component
{
public:
    FullScreenButton() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullScreenButton)
};
