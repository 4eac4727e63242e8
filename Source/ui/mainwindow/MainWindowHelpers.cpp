#include "MainWindowHelpers.h"
#include "../LookAndFeelInstances.h"

void refreshUserInterface()
{
    if (auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating())
        lookAndFeels->updateFonts();

    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (auto* c = desktop.getComponent (i))
        {
            c->repaint();
            c->sendLookAndFeelChange();
        }
    }
}
