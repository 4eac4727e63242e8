#include "MainWindow.h"
#include "../ColourVariables.h"

namespace
{
    juce::Array<MainWindow*>& getAllMainWindows()
    {
        static juce::Array<MainWindow*> windows;
        return windows;
    }

    /** The scheme's background; a top-level window stays opaque even before a scheme is in force. */
    juce::Colour getWindowColour()
    {
        return background.withAlpha (1.0f);
    }
}

MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, getWindowColour(), juce::DocumentWindow::allButtons)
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

void MainWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();

    // The window's own colour follows the scheme, as everything drawn inside it does.
    setBackgroundColour (getWindowColour());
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
