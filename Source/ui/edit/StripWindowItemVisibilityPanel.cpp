#include "StripWindowItemVisibilityPanel.h"

StripWindow::ItemVisibilityPanel::ItemVisibilityPanel()
{
    addAndMakeVisible (newClip);
    addAndMakeVisible (newLFO);
}

StripWindow::ItemVisibilityPanel::~ItemVisibilityPanel() = default;

void StripWindow::ItemVisibilityPanel::resized()
{
    auto r = getLocalBounds().withTrimmedRight (6);
    const double w = getWidth();
    newClip.setBounds (r.removeFromLeft (juce::roundToInt (0.2 * w)).reduced (1));
    r.removeFromLeft (juce::roundToInt (0.23 * w));     // the new-plug-in button's place
    newLFO.setBounds (r.removeFromLeft (juce::roundToInt (0.14 * w)));
}
