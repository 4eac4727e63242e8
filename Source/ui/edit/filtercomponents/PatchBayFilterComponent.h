#pragma once

#include "ui/plugins/FilterComponent.h"

//==============================================================================
/**
    The block of an audio or MIDI patch bay: two faint arrows crossing the text area, the
    picture of channels being rerouted.

    Message thread only.
*/
class PatchBayFilterComponent  : public FilterComponent
{
public:
    PatchBayFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
    ~PatchBayFilterComponent() override;

protected:
    void paintMiniature (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBayFilterComponent)
};
