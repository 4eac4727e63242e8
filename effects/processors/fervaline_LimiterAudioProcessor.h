#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Limiter's signal path: a ramped input gain, the shared engine in limit mode at the
    ceiling with a clip at +-1 after it, a ramped output gain, and the delay that keeps the
    latency at 10 ms whatever the lookahead. A plain record of the processor; audio thread.
*/
struct LimiterEngine
{
    RampedValue inputGain, outputGain;
    DynamicsProcessor dynamics;
    DynamicsParameters settings;
    LookaheadDelay compensationDelays[2];
    double sampleRate = 0.0;
    static constexpr float maxLookaheadMs = 10.0f;

    LimiterEngine();

    void prepare (double sampleRate);

    /** The gains, the limiter and the compensation over the first two channels. */
    void process (juce::AudioBuffer<float>&) noexcept;
};

//==============================================================================
/**
    The Limiter (display name "#FLimiter"). The lookahead's parameter id is "lookagead", as
    stored by programs and saved states; it stays so spelled.

    Kept as the effect has it: the detector is the RMS of the louder channel with a 0.5 ms
    attack, so short peaks pass above the ceiling, up to the clip at +-1; and the output gain
    acts after that clip, so with Output above 0 dB samples exceed +-1 by up to 1 dB.
    Audio thread: prepareEffect, processEffectBlock.
*/
class LimiterAudioProcessor  : public FervalineAudioProcessor
{
public:
    LimiterAudioProcessor();
    ~LimiterAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum ParameterIndex { gainIndex, ceilingIndex, releaseIndex, outputLevelIndex, lookaheadIndex, softKneeIndex, numParameters };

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
    LimiterEngine limiter;

private:
    double sampleRate = 44100.0;
    bool prepared = false;
    std::atomic<float>* parameterValues[numParameters] {};

    void updateLimiterParameters() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterAudioProcessor)
};

} // namespace fervaline
