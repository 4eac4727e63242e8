#include "MainWindow.h"

MainWindow::MainWindow()
    : juce::DocumentWindow ("Fervaline",
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (640, 400, 10000, 10000);
    setContentOwned (new juce::Component(), false);
    centreWithSize (1200, 800);
    setVisible (true);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
