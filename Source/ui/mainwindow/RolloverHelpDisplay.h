#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's help text of the component under the mouse.
    A place in the main window's strip so far; what it shows and does joins it later.

    Owned by its MainWindowContent. Message thread only.
*/
class RolloverHelpDisplay  : public juce::Component
{
public:
    RolloverHelpDisplay() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RolloverHelpDisplay)
};
