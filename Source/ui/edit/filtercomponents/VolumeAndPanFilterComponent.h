#pragma once

#include "VolPanComp.h"
#include "ui/MidiLearnOverlay.h"
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include "ui/plugins/FilterComponent.h"

//==============================================================================
/**
    The block of a volume-and-pan plug-in: the plug-in's fader and pan strip fill the block's
    text area (less 3 pixels on the right), so that a track's level is set in its chain. In
    MIDI-learn mode its overlay binds the volume or the pan to a controller ("Vol/Pan").

    Message thread only.
*/
class VolumeAndPanFilterComponent  : public FilterComponent,
                                     public MidiLearnOverlay,
                                     private fervaline_engine::MidiLearn::Listener
{
public:
    VolumeAndPanFilterComponent (fervaline_engine::VolumeAndPanFilter&, fervaline_engine::SelectionManager&);
    ~VolumeAndPanFilterComponent() override;

    VolPanComp& getFader() noexcept                 { return fader; }

    juce::String getAssignableName() override;
    fervaline_engine::Track* getTrack() override    { return FilterComponent::getTrack(); }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void objectChanged() override;

private:
    // The overlay shows only while learning, and its marker follows the surfaces' mappings.
    void midiLearnStatusChanged (bool) override             { repaint(); }
    void midiLearnAssignmentChanged (int) override          { repaint(); }

    VolPanComp fader;
    bool lastEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeAndPanFilterComponent)
};
