#pragma once

#include "fervaline_BusCompressorAudioProcessor.h"
#include "fervaline_CompressorGraph.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

//==============================================================================
/**
    The Bus Compressor's window, 1000 x 206: five knobs, input, gain and output meters and the
    transfer graph, whose knee gestures do nothing (the effect has no knee). Message thread.
*/
class BusCompressorAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit BusCompressorAudioProcessorEditor (BusCompressorAudioProcessor&);
    ~BusCompressorAudioProcessorEditor() override;

    void resized() override;

    CompressorGraph& getGraph() noexcept             { return *graph; }
    EffectMeterStrips& getMeters() noexcept       { return meters; }

private:
    BusCompressorAudioProcessor& processor;
    EffectMeterStrips meters;
    std::unique_ptr<CompressorGraph> graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusCompressorAudioProcessorEditor)
};

} // namespace fervaline
