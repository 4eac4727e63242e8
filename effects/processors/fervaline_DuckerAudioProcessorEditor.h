#pragma once

#include "fervaline_CompressorGraph.h"
#include "fervaline_DuckerAudioProcessor.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

//==============================================================================
/**
    The Ducker's window, 666 x 206: the Sidechain switch and two knobs, input, sidechain, gain
    and output meters and the transfer graph. It lays itself out again when "Sidechain"
    toggles, showing the sidechain meter only while it is on. Message thread.
*/
class DuckerAudioProcessorEditor  : public FervalineAudioProcessorEditor,
                                    private juce::Value::Listener
{
public:
    explicit DuckerAudioProcessorEditor (DuckerAudioProcessor&);
    ~DuckerAudioProcessorEditor() override;

    void resized() override;

    CompressorGraph& getGraph() noexcept             { return *graph; }
    EffectMeterStrips& getMeters() noexcept       { return meters; }

private:
    DuckerAudioProcessor& processor;
    EffectMeterStrips meters;
    std::unique_ptr<CompressorGraph> graph;
    juce::Value sidechainValue;

    void valueChanged (juce::Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuckerAudioProcessorEditor)
};

} // namespace fervaline
