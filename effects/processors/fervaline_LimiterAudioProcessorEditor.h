#pragma once

#include "fervaline_CompressorGraph.h"
#include "fervaline_EffectMeterStrips.h"
#include "fervaline_LimiterAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

//==============================================================================
/**
    The Limiter's window, 900 x 206: five knobs and the Softknee switch (0 or 5), input, gain
    and output meters and the transfer graph, whose threshold handle drags the Ceiling.
    Message thread.
*/
class LimiterAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit LimiterAudioProcessorEditor (LimiterAudioProcessor&);
    ~LimiterAudioProcessorEditor() override;

    void resized() override;

    CompressorGraph& getGraph() noexcept             { return *graph; }
    EffectMeterStrips& getMeters() noexcept       { return meters; }

private:
    LimiterAudioProcessor& processor;
    EffectMeterStrips meters;
    std::unique_ptr<CompressorGraph> graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterAudioProcessorEditor)
};

} // namespace fervaline
