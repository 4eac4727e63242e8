#pragma once

#include "fervaline_CompressorGraph.h"
#include "fervaline_EffectMeterStrips.h"
#include "fervaline_GateExpanderAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

//==============================================================================
/**
    The Gate/Expander's window, 1000 x 206: seven knobs, input, gain and output meters and the
    transfer graph, all three of whose gestures work. Message thread.
*/
class GateExpanderAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit GateExpanderAudioProcessorEditor (GateExpanderAudioProcessor&);
    ~GateExpanderAudioProcessorEditor() override;

    void resized() override;

    CompressorGraph& getGraph() noexcept             { return *graph; }
    EffectMeterStrips& getMeters() noexcept       { return meters; }

private:
    GateExpanderAudioProcessor& processor;
    EffectMeterStrips meters;
    std::unique_ptr<CompressorGraph> graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateExpanderAudioProcessorEditor)
};

} // namespace fervaline
