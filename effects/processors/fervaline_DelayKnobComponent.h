#pragma once

#include <effects/editor/fervaline_IconButton.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_ParameterBinding.h>

#include <array>
#include <functional>

namespace fervaline
{

//==============================================================================
/**
    The delay time of one delay line. In free mode the knob sets the delay parameter in
    milliseconds. With tempo sync on (the processor's parameter 1) the knob sweeps a range taken
    from the bar length (lo = a sixteenth at half speed, hi = a half note at double speed, both at
    most 5 s); each move is stored as the nearest note value (half, quarter, eighth, sixteenth)
    and an offset factor on it, shown in milliseconds. A note box, four note buttons on a ring
    around the knob and an optional source box complete it.

    Every knob drag reaches the host as one change gesture on the parameters it moves. The
    position function gives the host's last tempo and time signature. Message thread only; the
    processor outlives the component.
*/
class DelayKnobComponent  : public juce::Component,
                            private juce::Value::Listener,
                            private juce::Slider::Listener,
                            private juce::ComboBox::Listener,
                            private juce::Button::Listener
{
public:
    using PositionFunction = std::function<juce::AudioPlayHead::CurrentPositionInfo()>;

    /** The indices are the processor's parameter indices; a negative source index means there is
        no source parameter (and no source box). */
    DelayKnobComponent (FervalineAudioProcessor&, int noteIndex, int offsetIndex, int delayIndex,
                        int sourceIndex, PositionFunction getPositionInfo);
    ~DelayKnobComponent() override;

    bool isSynced() const;

    /** The synced knob's range in seconds at that position: start lo, end hi. */
    static juce::Range<float> getSyncedRange (const juce::AudioPlayHead::CurrentPositionInfo&);

    /** The index whose ratio lies nearest to 1; the lower index on a tie. */
    static int chooseNearestNote (const std::array<float, 4>& ratios);

    //==============================================================================
    juce::Slider knob;
    juce::Label timeLabel;
    ParamReadout delayReadout, offsetReadout;
    juce::ComboBox noteBox, sourceBox;

    /** The note buttons: sixteenth, eighth, quarter, half. */
    IconButton sixteenthButton, eighthButton, quarterButton, halfButton;

    /** The button of a note index (0 half ... 3 sixteenth). */
    IconButton& getNoteButton (int noteIndex);

    //==============================================================================
    /** @internal */
    void resized() override;

private:
    FervalineAudioProcessor& processor;
    ParameterBinding syncBinding, noteBinding, offsetBinding, delayBinding, sourceBinding;
    juce::Value syncValue, noteValue, offsetValue, delayValue, sourceValue;
    PositionFunction getPositionInfo;
    const bool hasSource;

    void refresh();
    static float noteSeconds (const juce::AudioPlayHead::CurrentPositionInfo&, int noteIndex);
    static float readValue (const ParameterBinding&);
    static void setNormalised (const ParameterBinding&, float normalised);

    void valueChanged (juce::Value&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    juce::Array<juce::RangedAudioParameter*> gesturesInProgress;

    juce::Array<juce::RangedAudioParameter*> gestureParameters() const;
    void endGestures();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayKnobComponent)
};

/** The normalised position of a plain value through a binding's range: (v - start) / (end -
    start), then to the power of the skew; no snapping, no clamping. */
float normaliseThroughBinding (const ParameterBinding&, float plainValue);

} // namespace fervaline
