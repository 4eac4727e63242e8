/*
 * Toggles JUCE's kiosk mode for the main window that holds the button, and does nothing when there
 * is none.
 */
#include "FullScreenButton.h"
#include "MainWindow.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"

FullScreenButton::FullScreenButton()
    : juce::ShapeButton (TRANS ("Full-screen"), contrastingTextColour (containerBackground, 0.5f),
                         juce::Colours::white, juce::Colours::white)
{
    setShape (PredefinedGraphics::getInstance().fullScreenShape, false, true, false);
    setBorderSize (juce::BorderSize<int> (4));
}

void FullScreenButton::clicked()
{
    auto* window = MainWindow::findMainWindowOf (this);

    if (window == nullptr)
        return;

    auto& desktop = juce::Desktop::getInstance();
    // Null ends kiosk mode. If another component has it, the click gives it to this window
    // instead.
    desktop.setKioskModeComponent (desktop.getKioskModeComponent() == window ? nullptr : window, false);
}
