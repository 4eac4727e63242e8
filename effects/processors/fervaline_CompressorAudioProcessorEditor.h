#pragma once

#include "fervaline_CompressorAudioProcessor.h"
#include "fervaline_CompressorGraph.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_IconButton.h>

namespace fervaline
{

//==============================================================================
/**
    The Compressor's window, 900 x 460: knobs for the continuous settings, buttons for the modes
    and switches, input, sidechain, gain and output meters and the transfer graph in the middle.
    The Filter button flips "Filter Sidechain" only while the sidechain triggers; otherwise it
    says so in a bubble. The dynamics meters are fed while the editor exists.

    The "Max"/"Sum" pair is made but given no area, so it stays out of sight, as the layout has
    it. Message thread only.
*/
class CompressorAudioProcessorEditor  : public FervalineAudioProcessorEditor,
                                        private juce::Button::Listener,
                                        private juce::Value::Listener
{
public:
    explicit CompressorAudioProcessorEditor (CompressorAudioProcessor&);
    ~CompressorAudioProcessorEditor() override;

    /** The texts of a parameter's choices: modes, detections, the filter's state and shapes. */
    static juce::StringArray getCompressorChoiceNames (int parameterIndex);

    void resized() override;

    CompressorGraph& getGraph() noexcept             { return *graph; }
    EffectMeterStrips& getMeters() noexcept       { return meters; }
    IconButton& getFilterButton() noexcept           { return *filterButton; }

private:
    CompressorAudioProcessor& processor;
    EffectMeterStrips meters;
    std::unique_ptr<IconButton> filterButton;
    std::unique_ptr<CompressorGraph> graph;
    juce::Value filterStateValue, useSidechainValue;

    /** The bubble deletes itself after its time; one still up when the editor goes goes with it. */
    juce::Component::SafePointer<juce::Component> bubble;

    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void showFilterBubble();
    void enableWithLabelAndReadout (juce::Component*, juce::Value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorAudioProcessorEditor)
};

} // namespace fervaline
