#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MixerViewState;

//==============================================================================
/**
    The mixer's column of view buttons, bottom up: "B" shows or hides the large meters (its
    toggle is the view state's "bigMetersVisible"), a gap, then "S", "M" and "L", which set the
    strip width to 20, 50 or 90 pixels. Exactly one of the three is lit: the smallest whose
    width the strips do not exceed.

    Owned by the MixerComponent. Message thread only.
*/
class MixerViewButtons  : public juce::Component,
                          private juce::Button::Listener
{
public:
    explicit MixerViewButtons (MixerViewState&);
    ~MixerViewButtons() override;

    /** Lights the width button that matches the view state's width. */
    void updateWidthToggles();

    juce::TextButton& getBigMetersButton() noexcept     { return bigButton; }
    juce::TextButton& getSmallButton() noexcept         { return smallButton; }
    juce::TextButton& getMediumButton() noexcept        { return mediumButton; }
    juce::TextButton& getLargeButton() noexcept         { return largeButton; }

    static constexpr double smallWidth = 20.0, mediumWidth = 50.0, largeWidth = 90.0;

    //==============================================================================
    /** @internal */
    void resized() override;

private:
    MixerViewState& viewState;
    juce::TextButton bigButton { "B" }, smallButton { "S" }, mediumButton { "M" }, largeButton { "L" };

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerViewButtons)
};
