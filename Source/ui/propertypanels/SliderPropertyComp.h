#pragma once

#include "AutomationParameterDropTargetComp.h"
#include "LabeledPropertyComp.h"
#include "SliderComp.h"

//==============================================================================
/** A row that is one flat slider bar (SliderComp), which shows the row's name itself. With a
    parameter (may be null) it also takes a dragged automatable parameter. */
class SliderPropertyComp  : public LabeledPropertyComp,
                            public AutomationParameterDropTargetComp
{
public:
    SliderPropertyComp (fervaline_engine::Edit* edit, const PropertyId& id, const juce::String& tooltip,
                        const fervaline_engine::SelectableList& selection, double minimum, double maximum,
                        fervaline_engine::AutomatableParameter::Ptr parameter, double skew, float labelWidth);

    SliderComp& getSlider() const noexcept              { return *slider; }

    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

private:
    SliderComp* slider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderPropertyComp)
};
