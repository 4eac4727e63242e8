#pragma once

#include "ui/meters/LevelMeterComponent.h"

//==============================================================================
/**
    The transport panel's meter of the Edit's master output, on the playback context's level
    measurer. When that measurer goes (the context is replaced), the meter asks its panel to
    make a new one on the new context's measurer, retrying each millisecond while there is none.
    A click (after the meter's own handling) selects the master volume.

    Owned by the TransportComponent. Message thread only.
*/
class MasterLevelMeter  : public LevelMeterComponent,
                          private juce::Timer
{
public:
    explicit MasterLevelMeter (fervaline_engine::LevelMeasurer&);

    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    void levelMeasurerDeleted (fervaline_engine::LevelMeasurer&) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterLevelMeter)
};
