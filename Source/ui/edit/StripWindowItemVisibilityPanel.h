#pragma once

#include "StripWindow.h"

//==============================================================================
/**
    The item panel right of the time bar (drag-to-create buttons and view toggles).

    The least the frame needs: a place in the layout and layoutButtons, which the frame calls
    after placing it. The buttons are the item panel's own work. Message thread only.
*/
class StripWindow::ItemVisibilityPanel  : public juce::Component
{
public:
    ItemVisibilityPanel();
    ~ItemVisibilityPanel() override;

    void layoutButtons()                            {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemVisibilityPanel)
};
