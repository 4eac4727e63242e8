#pragma once

#include "AudioClipBaseSelectableClass.h"

//==============================================================================
/**
    The custom item of the beat-points menu: "Beat sensitivity" and a slider over 0 .. 1 for one
    clip. Each movement becomes the pending sensitivity (one value for the whole process, read
    when the menu returns its item) and restarts a 100 ms timer; when that fires, the clip takes
    the value as one undo step (the open transaction is undone first), so a drag is applied once,
    after it stops.

    Lives as long as its menu; holds the clip without owning it and checks it is still alive
    before each write. Message thread.
*/
class AudioClipBaseSelectableClass::BeatSensitivityComp  : public juce::PopupMenu::CustomComponent,
                                                          private juce::Slider::Listener,
                                                          private juce::Timer
{
public:
    explicit BeatSensitivityComp (fervaline_engine::AudioClipBase&);
    ~BeatSensitivityComp() override;

    juce::Slider& getSlider() noexcept                      { return slider; }

    /** The sensitivity last chosen on any such slider. */
    static float getPendingSensitivity() noexcept           { return pendingSensitivity; }

    /** The clip takes the pending sensitivity (as one undo step, switching detection on) when it
        differs from the clip's by more than 0.001. */
    static void applyPendingSensitivity (fervaline_engine::AudioClipBase&);

    static constexpr int debounceMs = 100;

    //==============================================================================
    /** @internal */
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    //==============================================================================
    fervaline_engine::AudioClipBase& clip;
    juce::Slider slider;
    static constexpr float labelProportion = 0.5f;
    static inline float pendingSensitivity = 0.5f;

    void sliderValueChanged (juce::Slider*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatSensitivityComp)
};
