#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The first-run panel that slides in at the left of the tabs.
    A place in the main window's strip so far; what it shows and does joins it later.

    Owned by its MainWindowContent. Message thread only.
*/
class FirstRunComponent  : public juce::Component
{
public:
    FirstRunComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstRunComponent)
};
