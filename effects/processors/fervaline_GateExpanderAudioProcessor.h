#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Gate/Expander: the shared engine as a downward expander on its own input, with a soft
    knee and lookahead at a constant reported latency of 10 ms.

    Two results are kept as the effect has them: the output is clipped at +-1 (its soft
    clipper is on at 0 dB, a hard clip), and as the expander takes (1 - 1/ratio) dB per dB
    below the threshold, a large ratio gives at most 2:1 downward expansion: it turns quiet
    signals down but never closes. Audio thread: prepareEffect, processEffectBlock.
*/
class GateExpanderAudioProcessor  : public FervalineAudioProcessor
{
public:
    GateExpanderAudioProcessor();
    ~GateExpanderAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum ParameterIndex { thresholdIndex, ratioIndex, attackIndex, holdIndex, releaseIndex, kneeIndex, lookaheadIndex, numParameters };

    juce::StringRef getParameterIDText (int index) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override  {}
    bool hasFixedSizeEditor() const override                { return true; }

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override     { return createEffectEditor(); }
    juce::AudioProcessorEditor* createEffectEditor() override;

    //==============================================================================
    LevelMeasurer inputMeters[2], outputMeters[2];
    DynamicsProcessor dynamics { 1 };
    static constexpr float maxLookaheadMs = 10.0f;

private:
    DynamicsParameters settings;
    LookaheadDelay latencyDelays[2];
    double sampleRate = 0.0;
    std::atomic<float>* parameterValues[numParameters] {};

    void readParameters() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateExpanderAudioProcessor)
};

} // namespace fervaline
