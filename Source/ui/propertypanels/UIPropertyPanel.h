#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The grid of property rows a DetailComponentHolder shows for a selection. So far only what
    the main window needs of it: the Tab key's focus on its first row.

    Owned by its holder. Message thread only.
*/
class UIPropertyPanel  : public juce::Component
{
public:
    UIPropertyPanel();
    ~UIPropertyPanel() override;

    /** Gives the keyboard focus to the first child that wants it; nothing when none does. */
    void focusFirstProperty();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIPropertyPanel)
};
