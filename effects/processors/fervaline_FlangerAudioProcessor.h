#pragma once

#include <effects/dsp/fervaline_DelayLine.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_ModulationOscillator.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include "fervaline_SmallEffectAudioProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Flanger's signal path: a 20 ms line per channel read at Delay · (1 + Depth · sine), fed
    back, with a gain into the line; what is written and what goes out are held to ±1. Audio
    thread, no allocation unless a block is longer than prepared.
*/
struct FlangerEngine
{
    RampedValue gainDb, delayMs, depthPercent, mixPercent, feedbackPercent;
    ModulationOscillator oscillator;
    float rate = 0.0f;
    juce::uint64 modeWord = ModulationOscillator::makeModeWord (ModulationOscillator::hostTime, ModulationOscillator::sine);
    FractionalDelayLine left, right;
    juce::AudioBuffer<float> modulation;

    FlangerEngine();

    void prepareFlanger (double fs, int blockSize);
    void updateFlangerParameters (float gain, float delay, float depth, float newRate, float mix, float feedback) noexcept;

    /** Channel 0 alone in a one-channel buffer, else channels 0 and 1. */
    void processFlanger (juce::AudioBuffer<float>&, int numSamples, const juce::AudioPlayHead::CurrentPositionInfo* position);
};

//==============================================================================
/** "#FFlanger": a short swept delay with feedback, mixed with the dry signal. */
class FlangerAudioProcessor  : public SmallEffectAudioProcessor
{
public:
    FlangerAudioProcessor();
    ~FlangerAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    void prepareEffect (EffectPrepareSpec) override;
    juce::AudioProcessorEditor* createEditor() override;

    FlangerEngine& getEngine() noexcept    { return engine; }

private:
    std::array<std::atomic<float>*, 6> values {};
    FlangerEngine engine;

    void updateFlangerParameters() noexcept;

    void processMeteredBlock (EffectBlock&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlangerAudioProcessor)
};

} // namespace fervaline
