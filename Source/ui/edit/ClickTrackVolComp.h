#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The click-volume item of the click-track menu: "Click volume:" and a bar slider from -15 to
    +3 dB that sets the Edit's click gain (the Edit keeps it within 0.2 .. 1, so the slider's
    ends beyond those act as -13.98 and 0 dB).

    Owned by the menu that shows it; message thread. The Edit must outlive it.
*/
class ClickTrackVolComp  : public juce::PopupMenu::CustomComponent,
                           private juce::Slider::Listener
{
public:
    explicit ClickTrackVolComp (fervaline_engine::Edit&);
    ~ClickTrackVolComp() override;

    /** The slider value that shows a gain (limited to 0.2 .. 1 first), and the gain of a value. */
    static double gainToDecibels (float gain);
    static float decibelsToGain (double decibels);

    juce::Slider& getSlider() noexcept          { return slider; }

    /** @internal */
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::Edit& edit;
    juce::Slider slider;

    void sliderValueChanged (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickTrackVolComp)
};
