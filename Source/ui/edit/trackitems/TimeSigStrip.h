#pragma once

#include "DraggableTrackItemComponent.h"

#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>

//==============================================================================
/**
    A time-signature change on the tempo track: a line at its start and the numerator over the
    denominator. Dragged by the item itself (DraggableTrackItemComponent); the change at time 0
    stays where it is.

    Made by the TrackItemComponentManager. Message thread only.
*/
class TimeSigStrip  : public DraggableTrackItemComponent,
                      public juce::TooltipClient
{
public:
    TimeSigStrip (fervaline_engine::TimeSigSetting::Ptr, fervaline_engine::SelectionManager&);
    ~TimeSigStrip() override;

    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::TimeSigSetting::Ptr setting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSigStrip)
};
