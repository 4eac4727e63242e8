#pragma once

#include "AutomationParameterDropTargetComp.h"
#include "LabeledPropertyComp.h"
#include "NumberComp.h"

//==============================================================================
/** A row that is one number box (NumberComp), which shows the row's name itself. With a
    parameter (may be null) it also takes a dragged automatable parameter. */
class NumberPropertyComp  : public LabeledPropertyComp,
                            public AutomationParameterDropTargetComp
{
public:
    NumberPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        bool editableText, bool incDecButtons, float labelWidth, bool releaseOnDragEnd,
                        fervaline_engine::AutomatableParameter::Ptr parameter, bool wheelEnabled,
                        NumberComp::TextToValue textToValue, int textToValueContext, fervaline_engine::Edit* edit,
                        double minimum, double maximum, double interval, double skew);

    NumberComp& getNumberBox() const noexcept           { return *numberBox; }

    /** @internal */
    void resized() override;
    /** @internal */
    void focusGained (FocusChangeType) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;

private:
    NumberComp* numberBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPropertyComp)
};
