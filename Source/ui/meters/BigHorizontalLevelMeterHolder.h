#pragma once

#include "HorizontalLevelMeterComp.h"
#include "ui/propertypanels/PropertyComp.h"

#include <memory>

//==============================================================================
/**
    A property row that shows a large horizontal meter with its channel labels ("L"/"R", "L RMS"/
    "R RMS" or "Sum"/"Diff" by the meter's mode) and, with show scale, a dB scale above it.

    Owns the meter as its child. Message thread only.
*/
class BigHorizontalLevelMeterHolder  : public PropertyComp
{
public:
    /** Takes ownership of the meter. */
    BigHorizontalLevelMeterHolder (HorizontalLevelMeterComp* meter, bool showScale);
    ~BigHorizontalLevelMeterHolder() override;

    HorizontalLevelMeterComp* getMeter() const noexcept     { return meter.get(); }

    /** The labels of a stereo meter's two rows in a mode. */
    static juce::StringArray getChannelLabels (int mode);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    std::unique_ptr<HorizontalLevelMeterComp> meter;
    const bool showScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigHorizontalLevelMeterHolder)
};
