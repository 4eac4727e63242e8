#pragma once

#include "LevelMeterComponent.h"

//==============================================================================
/**
    The horizontal form of LevelMeterComponent: bars grow from the left, the overload indicator
    sits at the right end, and with show values the held peak of each channel is written over
    the bars. Its background is the scheme's meterBackground. Message thread only.
*/
class HorizontalLevelMeterComp  : public LevelMeterComponent
{
public:
    HorizontalLevelMeterComp (fervaline_engine::LevelMeasurer&, const juce::String& name, bool stereo, bool showValues);

    int gainToMeterPosition (float gain) override;
    int dbToMeterPosition (float db) override;

    /** The pixels a full-scale bar may take: the width less the overload area and 4 pixels. */
    int getUsableLength() const noexcept                    { return usableLength; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalLevelMeterComp)
};
