#pragma once

#include "../meters/HorizontalLevelMeterComp.h"

namespace fervaline_engine { class WaveInputDevice; }

//==============================================================================
/**
    The large meter at the bottom of a wave input's panel: the input's levels after its gain,
    two bars for a stereo pair. Made for a BigHorizontalLevelMeterHolder, which owns it; it
    stops reading when the device's measurer goes. Message thread only.
*/
class BigInputLevelComp  : public HorizontalLevelMeterComp
{
public:
    explicit BigInputLevelComp (fervaline_engine::WaveInputDevice&);

    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigInputLevelComp)
};
