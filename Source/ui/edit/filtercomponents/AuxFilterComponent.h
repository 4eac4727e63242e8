#pragma once

#include "ui/MidiLearnOverlay.h"
#include "ui/plugins/TextOnlyFilterComponent.h"

//==============================================================================
/**
    The block of an aux send: its name, and in MIDI-learn mode the overlay through which the
    send's level ("Aux"), the quick control or a parameter is bound to a controller.

    Message thread only.
*/
class AuxFilterComponent  : public TextOnlyFilterComponent,
                            public MidiLearnOverlay
{
public:
    AuxFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
    ~AuxFilterComponent() override;

    juce::String getAssignableName() override;
    fervaline_engine::Track* getTrack() override        { return FilterComponent::getTrack(); }

    void paintOverChildren (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxFilterComponent)
};
