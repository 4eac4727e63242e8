#pragma once

#include "ui/edit/GeneralExporter.h"

namespace fervaline_test
{

//==============================================================================
/** Presses "Render" once in every render dialog that comes up while it lives (the dialog runs
    modally, so the press has to come from the message loop it runs). */
struct RenderDialogPresser  : public juce::Timer
{
    RenderDialogPresser()               { startTimer (20); }
    ~RenderDialogPresser() override     { stopTimer(); }

    void timerCallback() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        {
            if (auto* dialog = dynamic_cast<GeneralExporter*> (juce::Desktop::getInstance().getComponent (i));
                dialog != nullptr && ! dialog->getProperties().contains (pressedMark))
            {
                dialog->getProperties().set (pressedMark, true);
                ++presses;
                pressed = true;
                dialog->okButtonPressed();
                return;
            }
        }
    }

    bool pressed = false;
    int presses = 0;

private:
    static inline const juce::Identifier pressedMark { "pressedByTest" };
};

} // namespace fervaline_test
