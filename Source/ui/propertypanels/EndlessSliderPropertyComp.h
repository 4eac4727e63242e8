/*
 * Declares the row that pairs the label layout of its base class with one drag control, handing
 * the control out by reference through an accessor.
 */
#pragma once

#include "EndlessSlider.h"
#include "LabeledPropertyComp.h"

//==============================================================================
/** A labelled row (4 columns of label) holding a spring-loaded drag control (EndlessSlider). */
class EndlessSliderPropertyComp  : public LabeledPropertyComp
{
public:
    EndlessSliderPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                               double minimum, double maximum, double interval, double restValue, double unitsPerPixel,
                               bool incDecButtons);

    EndlessSlider& getSlider() const noexcept           { return *slider; }

private:
    // The accessor dereferences this without a check, so it must be set before the first call.
    EndlessSlider* slider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EndlessSliderPropertyComp)
};
