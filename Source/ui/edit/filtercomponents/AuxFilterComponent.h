#pragma once

#include "ui/MidiLearnOverlay.h"
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include "ui/plugins/TextOnlyFilterComponent.h"

//==============================================================================
/**
    The block of an aux send: its name, and in MIDI-learn mode the overlay through which the
    send's level ("Aux"), the quick control or a parameter is bound to a controller.

    Message thread only.
*/
class AuxFilterComponent  : public TextOnlyFilterComponent,
                            public MidiLearnOverlay,
                            private fervaline_engine::MidiLearn::Listener
{
public:
    AuxFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
    ~AuxFilterComponent() override;

    juce::String getAssignableName() override;
    fervaline_engine::Track* getTrack() override        { return FilterComponent::getTrack(); }

    void paintOverChildren (juce::Graphics&) override;

private:
    // The overlay shows only while learning, and its marker follows the surfaces' mappings.
    void midiLearnStatusChanged (bool) override             { repaint(); }
    void midiLearnAssignmentChanged (int) override          { repaint(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxFilterComponent)
};
