#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    The box under the time bar that shows the snap resolution for a moment after a zoom.

    showForAMoment makes it visible and hides it again 500 ms after the last call (the time bar
    keeps it 5000 ms). It draws "Snap resolution: " and the view's snap description for the tempo
    at the cursor in a callout pointing up at the time bar; nothing when there is no description.
    Message thread only; the view state must outlive it.
*/
class CurrentQuantiseLevelComp  : public juce::Component,
                                  private juce::Timer
{
public:
    explicit CurrentQuantiseLevelComp (fervaline_engine::EditViewState&);
    ~CurrentQuantiseLevelComp() override;

    static constexpr int showTimeMs = 500;

    void showForAMoment();

    /** Shows the box and hides it again after that long without another call. */
    void showFor (int milliseconds);
    void hide();

    /** The text drawn, or empty when the view has no snap description. */
    juce::String getText() const;

    /** The callout's outline for a text of that width (the box's own size). */
    juce::Path createCalloutPath (float textWidth) const;

    void paint (juce::Graphics&) override;

private:
    fervaline_engine::EditViewState& viewState;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentQuantiseLevelComp)
};
