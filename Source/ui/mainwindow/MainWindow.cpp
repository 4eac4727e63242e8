#include "MainWindow.h"

namespace
{
    juce::Array<MainWindow*>& getAllMainWindows()
    {
        static juce::Array<MainWindow*> windows;
        return windows;
    }
}

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    getAllMainWindows().add (this);

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (640, 400, 10000, 10000);
    setContentOwned (new juce::Component(), false);
    centreWithSize (1200, 800);
    setVisible (true);
}

MainWindow::~MainWindow()
{
    getAllMainWindows().removeFirstMatchingValue (this);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

MainWindow* MainWindow::getFirstMainWindow()
{
    return getAllMainWindows().getFirst();
}

MainWindow* MainWindow::findMainWindowOf (juce::Component* component)
{
    if (auto* window = dynamic_cast<MainWindow*> (component))
        return window;

    return component != nullptr ? component->findParentComponentOfClass<MainWindow>() : nullptr;
}
