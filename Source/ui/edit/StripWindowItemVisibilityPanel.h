#pragma once

#include "StripWindow.h"
#include "NewClipGenerator.h"
#include "NewLFOGenerator.h"

//==============================================================================
/**
    The item panel right of the time bar (drag-to-create buttons and view toggles).

    So far it holds the new-clip button (the left fifth of the panel) and the new-LFO button
    after the place kept for the new-plug-in button; that button and the toggles are still to
    come. layoutButtons is called by the frame after it
    places the panel. Message thread only.
*/
class StripWindow::ItemVisibilityPanel  : public juce::Component
{
public:
    ItemVisibilityPanel();
    ~ItemVisibilityPanel() override;

    void layoutButtons()                            { resized(); }

    NewClipGenerator& getNewClipButton() noexcept   { return newClip; }
    NewLFOGenerator& getNewLFOButton() noexcept     { return newLFO; }

    void resized() override;

private:
    NewClipGenerator newClip;
    NewLFOGenerator newLFO;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemVisibilityPanel)
};
