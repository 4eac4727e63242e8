#pragma once

#include "LabeledPropertyComp.h"
#include "TimeSigSettingSelectableClass.h"

//==============================================================================
/**
    The "Time Signature" row: numerator, "/" and denominator side by side, each third
    highlighted under the mouse. A click on the numerator offers 1 to 16, on the denominator 2
    to 32; whatever is clicked or chosen (a dismissed menu included), the row then sends its
    signature as "7/4", so that every click writes the signature the row shows.

    Message thread only.
*/
class TimeSigSettingSelectableClass::TimeSigComp  : public LabeledPropertyComp
{
public:
    TimeSigComp (const fervaline_engine::SelectableList& selection);

    /** The same row with its own tooltip (the clips' loop signature uses it). */
    TimeSigComp (const fervaline_engine::SelectableList& selection, const juce::String& tooltip);

    int getNumerator() const noexcept           { return numerator; }
    int getDenominator() const noexcept         { return denominator; }

    /** The numerator, "/" and denominator thirds, in this row's coordinates. */
    juce::Rectangle<int> getThird (int index) const;

    //==============================================================================
    /** @internal */
    void refresh() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    int numerator = 4, denominator = 4;

    juce::Rectangle<int> getValueArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSigComp)
};
