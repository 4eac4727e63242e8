#pragma once

#include "FloatingHorizontalPopupDragger.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

//==============================================================================
/**
    The floating slider of one automatable parameter: "name: value", the value mapped from the
    parameter's range onto 0..1. It holds a change gesture on the parameter while it lives.

    Message thread only.
*/
class FloatingParameterControl  : public FloatingHorizontalPopupDragger
{
public:
    explicit FloatingParameterControl (fervaline_engine::AutomatableParameter&);
    ~FloatingParameterControl() override;

    fervaline_engine::AutomatableParameter& getParameter() const noexcept   { return *parameter; }

    //==============================================================================
    /** @internal */
    juce::String getText() override;
    /** @internal */
    double getValue() override;
    /** @internal */
    void setValue (double newValue) override;

private:
    const fervaline_engine::AutomatableParameter::Ptr parameter;
    const juce::String name;
    juce::String valueText;

    void refreshValueText();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingParameterControl)
};
