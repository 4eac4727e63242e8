#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's full-screen button: its window fills the screen (kiosk mode) and, clicked again,
    goes back.

    Owned by its MainWindowContent. Message thread only.
*/
class FullScreenButton  : public juce::ShapeButton
{
public:
    FullScreenButton();

    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullScreenButton)
};
