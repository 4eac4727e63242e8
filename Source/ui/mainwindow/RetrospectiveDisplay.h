#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's retrospective-record button.
    A place in the main window's strip so far; what it shows and does joins it later.

    Owned by its MainWindowContent. Message thread only.
*/
class RetrospectiveDisplay  : public juce::Component
{
public:
    RetrospectiveDisplay() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetrospectiveDisplay)
};
