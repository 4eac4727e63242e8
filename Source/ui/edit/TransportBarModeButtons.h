#pragma once

#include "ModeButtons.h"

//==============================================================================
/**
    The transport bar's form of the mode buttons: borderless icon buttons in two rows of four
    (loop, snap, scroll, MIDI learn above; click, auto lock, punch, MTC below), lit buttons drawn
    in the glow colour. Message thread only.
*/
class TransportBarModeButtons  : public ModeButtons
{
public:
    TransportBarModeButtons (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&);
    ~TransportBarModeButtons() override;

    /** The icon of a button type; empty for MTC, which shows its name. */
    static juce::Path getTransportBarModeButtonIcon (ButtonType);

    static std::unique_ptr<StandardButton> createTransportBarModeButton (ButtonType, const juce::String& name,
                                                                         const juce::String& tooltip,
                                                                         fervaline_engine::CustomControlSurface::ActionID);

    void resized() override;

private:
    juce::Array<StandardButton*> buttons;
    juce::Array<juce::Colour> iconColours;

    void buttonsUpdated() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBarModeButtons)
};
