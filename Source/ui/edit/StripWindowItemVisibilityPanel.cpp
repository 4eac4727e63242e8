#include "StripWindowItemVisibilityPanel.h"

StripWindow::ItemVisibilityPanel::ItemVisibilityPanel()
{
    addAndMakeVisible (newClip);
}

StripWindow::ItemVisibilityPanel::~ItemVisibilityPanel() = default;

void StripWindow::ItemVisibilityPanel::resized()
{
    auto r = getLocalBounds().withTrimmedRight (6);
    newClip.setBounds (r.removeFromLeft (juce::roundToInt (0.2 * getWidth())).reduced (1));
}
