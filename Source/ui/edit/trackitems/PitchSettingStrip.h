#pragma once

#include "DraggableTrackItemComponent.h"

#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>

//==============================================================================
/**
    A key change on the tempo track: a line at its start and the key's note name. Dragged by the
    item itself (DraggableTrackItemComponent).

    Made by the TrackItemComponentManager. Message thread only.
*/
class PitchSettingStrip  : public DraggableTrackItemComponent,
                           public juce::TooltipClient
{
public:
    PitchSettingStrip (fervaline_engine::PitchSetting&, fervaline_engine::SelectionManager&);
    ~PitchSettingStrip() override;

    /** The key's name as drawn: sharps, no octave. */
    juce::String getKeyText() const;

    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::PitchSetting::Ptr setting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSettingStrip)
};
