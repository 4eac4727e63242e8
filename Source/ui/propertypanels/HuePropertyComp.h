#pragma once

#include "LabeledPropertyComp.h"

class HueComp;

//==============================================================================
/** A row of hue swatches (HueComp) filling the row (no label); panels key it "Colour". */
class HuePropertyComp  : public LabeledPropertyComp
{
public:
    HuePropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                     bool withNoneCell, float labelWidth);
    ~HuePropertyComp() override;

    HueComp& getHueComp() const noexcept        { return *hueComp; }

private:
    HueComp* hueComp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HuePropertyComp)
};
