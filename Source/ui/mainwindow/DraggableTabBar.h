#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindowContent;

//==============================================================================
/**
    The tab bar across the top of a main window: one button per tab of its content, drawn with
    the application's look. For now a plain horizontal bar; dragging tabs between bars and
    windows joins it later. The content also keeps a second one that never holds tabs, so that
    the strip's drop area reaches the right edge.

    Owned by its MainWindowContent. Message thread only.
*/
class DraggableTabBar  : public juce::TabbedButtonBar
{
public:
    explicit DraggableTabBar (MainWindowContent& owner);
    ~DraggableTabBar() override;

    MainWindowContent& getOwner() const noexcept    { return owner; }

private:
    MainWindowContent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableTabBar)
};
