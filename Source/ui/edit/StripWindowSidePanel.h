#pragma once

#include "StripWindow.h"

//==============================================================================
/**
    One side panel of the edit window, in its slot of the side-panel area.

    The least the frame needs: its slot index and its collapsed state (only the show/hide button
    shows while the area is closed). Pages, buttons and animations are the side panels' own work.
    Message thread only.
*/
class StripWindow::SidePanel  : public juce::Component
{
public:
    SidePanel();
    ~SidePanel() override;

    void setSlotIndex (int index)                   { slotIndex = index; }
    int getSlotIndex() const noexcept               { return slotIndex; }

    /** Returns true when the state changed (the panel then lays itself out again). */
    bool setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept               { return collapsed; }

    void paint (juce::Graphics&) override;

private:
    int slotIndex = 0;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanel)
};
