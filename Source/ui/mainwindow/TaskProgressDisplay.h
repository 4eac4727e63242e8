#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's gauge of the running background jobs.
    A place in the main window's strip so far; what it shows and does joins it later.

    Owned by its MainWindowContent. Message thread only.
*/
class TaskProgressDisplay  : public juce::Component
{
public:
    TaskProgressDisplay() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskProgressDisplay)
};
