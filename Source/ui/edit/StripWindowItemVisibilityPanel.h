#pragma once

#include "StripWindow.h"
#include "NewClipGenerator.h"
#include "NewFilterGenerator.h"
#include "NewLFOGenerator.h"
#include "SidePanelButton.h"
#include "ui/StandardButton.h"

//==============================================================================
/**
    The item panel right of the time bar: the three drag-to-create buttons (clip, plug-in, LFO)
    and six toggles that show or hide the tempo track, the marker tracks, the track inputs, the
    mixer area, the controls panel and (with the side panels on the right) the side panels.

    A toggle writes the view state and asks the control surfaces to update; each shows its part's
    state highlighted (updateButtonStates, called by the frame after each layout). Message
    thread only; the frame must outlive it.
*/
class StripWindow::ItemVisibilityPanel  : public juce::Component,
                                          private juce::Button::Listener
{
public:
    explicit ItemVisibilityPanel (StripWindow&);
    ~ItemVisibilityPanel() override;

    /** Places the buttons and shows the view's state in the toggles. */
    void layoutButtons()                            { resized(); updateButtonStates(); }

    /** Each toggle shows its part's state; only changed buttons repaint. */
    void updateButtonStates();

    NewClipGenerator& getNewClipButton() noexcept       { return newClip; }
    NewFilterGenerator& getNewPluginButton() noexcept   { return newPlugin; }
    NewLFOGenerator& getNewLFOButton() noexcept         { return newLFO; }
    StandardButton& getTempoButton() noexcept           { return tempoButton; }
    StandardButton& getMarkerButton() noexcept          { return markerButton; }
    StandardButton& getInputsButton() noexcept          { return inputsButton; }
    StandardButton& getMixerButton() noexcept           { return mixerButton; }
    StandardButton& getControlsButton() noexcept        { return controlsButton; }
    SidePanelButton& getPanelsButton() noexcept         { return panelsButton; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void buttonClicked (juce::Button*) override;

    StripWindow& window;
    NewClipGenerator newClip;
    NewFilterGenerator newPlugin;
    NewLFOGenerator newLFO;
    StandardButton tempoButton, markerButton, inputsButton, mixerButton, controlsButton;
    SidePanelButton panelsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemVisibilityPanel)
};
