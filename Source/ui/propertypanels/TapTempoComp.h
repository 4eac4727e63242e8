#pragma once

#include "PropertyComp.h"
#include "TapTempoCounter.h"
#include "TempoSettingSelectableClass.h"
#include "../StandardButton.h"

#include <functional>

//==============================================================================
/**
    The "Tap Tempo" row of the tempo change panel: each click on the row is a tap
    (TapTempoCounter); the row shows the tapped tempo, and its Apply button writes it into the
    tempo change the panel showed first. Its own selection is empty: it never asks the panel
    class for a value.

    Holds its tempo change by reference count; message thread only.
*/
class TempoSettingSelectableClass::TapTempoComp  : public PropertyComp,
                                                   private juce::Button::Listener
{
public:
    explicit TapTempoComp (fervaline_engine::TempoSetting&);
    ~TapTempoComp() override;

    /** The clock taps are read from, in wall-clock milliseconds; tests put their own in. */
    std::function<juce::int64()> clock;

    const TapTempoCounter& getCounter() const noexcept      { return counter; }
    StandardButton& getApplyButton() noexcept               { return apply; }

    /** The text the row shows now. */
    juce::String getText() const;

    //==============================================================================
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    StandardButton apply;
    fervaline_engine::TempoSetting::Ptr setting;
    TapTempoCounter counter;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTempoComp)
};
