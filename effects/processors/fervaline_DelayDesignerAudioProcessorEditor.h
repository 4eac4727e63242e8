#pragma once

#include "fervaline_DelayDesignerAudioProcessor.h"
#include "fervaline_TapSelector.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_GainMeter.h>
#include <effects/editor/fervaline_IconButton.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>

namespace fervaline
{

//==============================================================================
/**
    Echo Atelier's window, 1000 x 650: the tap area in the middle with the live waveform of the
    output over it, the tempo-sync column (Sync, Grid, Swing) on the left, the feedback and mix
    column on the right, level meters at both sides, and under the tap area one row of controls
    for the selected tap. The editor owns the selected tap that every part follows; changing the
    grid or the sync mode keeps the taps' times where they were.

    The waveform's output callback is installed last in the constructor and cleared first in the
    destructor, so no block reaches a display being deleted. Message thread only.
*/
class DelayDesignerAudioProcessorEditor  : public FervalineAudioProcessorEditor,
                                           private juce::Value::Listener,
                                           private juce::Button::Listener,
                                           private juce::ComboBox::Listener
{
public:
    explicit DelayDesignerAudioProcessorEditor (DelayDesignerAudioProcessor&);
    ~DelayDesignerAudioProcessorEditor() override;

    static constexpr int numTapControls = 10;

    /** The tap the row and the tap box show: 0 .. 19 (void or anything else reads as 0). */
    int getSelectedTap() const;
    void setSelectedTap (int tap);
    juce::Value& getSelectedTapValue() noexcept         { return selectedTap; }
    static int toTapIndex (const juce::var&);

    juce::Array<float> collectTapDelays() const;
    void restoreTapDelays (const juce::Array<float>&);
    void changeGridKeepingTimes();
    void toggleSyncKeepingTimes();

    /** The lane colour: the look's accent turned by (index + 1) / 6 of the hue circle; black
        when the component's look has no accent. */
    static juce::Colour getTapColour (juce::Component&, int index);

    /** The grid box's texts, "1 / 4" ... "1 / 128". */
    static juce::StringArray getGridNames();

    TapSelectorFrame& getTapArea() noexcept             { return *tapArea; }
    IconButton& getSyncButton() noexcept                { return *syncButton; }
    juce::ComboBox& getGridBox() noexcept               { return *gridBox; }
    juce::Component* getTapControl (int position) const { return tapControls[position]; }
    juce::Label* getSectionLabel (int position) const   { return sectionLabels[position]; }
    LiveAudioThumbnail& getWaveform() noexcept          { return *waveform; }
    juce::Rectangle<int> getCentreArea() const noexcept { return centreArea; }
    GainMeter* getInputMeter (int channel) const        { return inputMeters[channel]; }
    GainMeter* getOutputMeter (int channel) const       { return outputMeters[channel]; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    juce::Value selectedTap;
    DelayDesignerAudioProcessor& processor;
    juce::OwnedArray<GainMeter> inputMeters, outputMeters;
    juce::OwnedArray<GainMarks> marks;
    juce::OwnedArray<juce::Label> sectionLabels;
    juce::OwnedArray<juce::Component> tapControls;
    juce::Value gridValue, syncValue;
    std::unique_ptr<IconButton> syncButton;
    std::unique_ptr<juce::ComboBox> gridBox;
    std::unique_ptr<TapSelectorFrame> tapArea;
    juce::Rectangle<int> centreArea;
    std::unique_ptr<LiveAudioThumbnail> waveform;

    void rebuildTapControls();
    void valueChanged (juce::Value&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayDesignerAudioProcessorEditor)
};

} // namespace fervaline
