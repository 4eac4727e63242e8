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
    The Chorus's signal path: each channel read from a 50.1 ms line at Delay + m · Depth, m the
    oscillator's sine or triangle taken to 0..1, mixed with the dry signal. Audio thread, no
    allocation unless a block is longer than prepared.
*/
struct ChorusEngine
{
    float sampleRate = 44100.0f;
    ModulationOscillator oscillator;
    float rate = 0.0f;
    juce::uint64 modeWord = ModulationOscillator::makeModeWord (ModulationOscillator::hostTime, ModulationOscillator::sine);
    FractionalDelayLine left, right;
    juce::AudioBuffer<float> modulation;
    RampedValue delayMs, depthMs, mixPercent;

    ChorusEngine();

    void prepareChorus (double fs, int blockSize);
    void updateChorusParameters (float delay, float depth, float newRate, float mix, float shape) noexcept;

    /** Stereo with two input channels, else channel 0 alone. */
    void processChorus (juce::AudioBuffer<float>&, int numInputChannels, int numSamples,
                        const juce::AudioPlayHead::CurrentPositionInfo* position);

private:
    /** The oscillator's block taken to 0..1 in the modulation buffer's channel 0. */
    const float* renderModulation (int numSamples, const juce::AudioPlayHead::CurrentPositionInfo*);
};

//==============================================================================
/** "#FChorus": a swept delay mixed with the dry signal, sine or triangle sweep. */
class ChorusAudioProcessor  : public SmallEffectAudioProcessor
{
public:
    ChorusAudioProcessor();
    ~ChorusAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    void prepareEffect (EffectPrepareSpec) override;
    juce::AudioProcessorEditor* createEditor() override;

    ChorusEngine& getEngine() noexcept    { return engine; }

private:
    std::array<std::atomic<float>*, 5> values {};
    ChorusEngine engine;

    void updateChorusParameters() noexcept;

    void processMeteredBlock (EffectBlock&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusAudioProcessor)
};

} // namespace fervaline
