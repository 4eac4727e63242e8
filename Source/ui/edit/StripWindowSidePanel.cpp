#include "StripWindowSidePanel.h"
#include "../ColourVariables.h"

StripWindow::SidePanel::SidePanel() = default;
StripWindow::SidePanel::~SidePanel() = default;

bool StripWindow::SidePanel::setCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return false;

    collapsed = shouldBeCollapsed;
    resized();
    return true;
}

void StripWindow::SidePanel::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
