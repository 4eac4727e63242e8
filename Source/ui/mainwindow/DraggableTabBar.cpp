#include "DraggableTabBar.h"

DraggableTabBar::DraggableTabBar (MainWindowContent& o)
    : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
}

DraggableTabBar::~DraggableTabBar() = default;
