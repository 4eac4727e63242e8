#pragma once

#include "LabeledPropertyComp.h"
#include "NumberComp.h"

//==============================================================================
/** A row that is one number box (NumberComp), which shows the row's name itself. */
class NumberPropertyComp  : public LabeledPropertyComp
{
public:
    NumberPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                        bool editableText, bool incDecButtons, float labelWidth, bool releaseOnDragEnd, bool wheelEnabled,
                        NumberComp::TextToValue textToValue, int textToValueContext, fervaline_engine::Edit* edit,
                        double minimum, double maximum, double interval, double skew);

    NumberComp& getNumberBox() const noexcept           { return *numberBox; }

    /** @internal */
    void resized() override;
    /** @internal */
    void focusGained (FocusChangeType) override;

private:
    NumberComp* numberBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPropertyComp)
};
