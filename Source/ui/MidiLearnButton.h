#pragma once

#include "MidiLearnOverlay.h"
#include "StandardButton.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>

//==============================================================================
/**
    A StandardButton that MIDI learn can bind to a control-surface action: while learning, its
    assignment's label lies over it and a click starts an assignment instead of pressing it.

    Message thread only.
*/
class MidiLearnButton  : public StandardButton,
                         public MidiLearnOverlay,
                         private fervaline_engine::MidiLearn::Listener
{
public:
    using StandardButton::StandardButton;

protected:
    void clicked() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    void midiLearnStatusChanged (bool) override     { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnButton)
};
