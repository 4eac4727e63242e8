#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include "fervaline_SmallEffectAudioProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Crusher's signal path: a ramped drive, sample-and-hold downsampling that averages each
    held stretch, rounding to a grid of 2^(resolution - 1) steps per unit, and a clipper that
    clips, folds or wraps at the clip level. Every setting ramps over 10 ms except the clip mode.
    Audio thread, no allocation.
*/
struct BitCrusherEngine
{
    enum ClipMode { clip = 0, fold = 1, wrap = 2 };

    int holdCounter = 0;
    float heldLeft = 0.0f, heldRight = 0.0f;
    float sumLeft = 0.0f, sumRight = 0.0f;
    RampedValue driveGain, resolution, downsample, clipThreshold;
    int clipMode = 0;

    /** Drive (dB), resolution (bits), downsampling (samples), clip level (dB), clip mode. */
    void updateCrusherParameters (float driveDb, float bits, float factor, float clipDb, float mode) noexcept;
    void prepareCrusher (double sampleRate) noexcept;

    /** Channels 0 and 1 as left and right (channel 0 alone when there is one); the drive reaches
        every channel. */
    void processCrusher (float* const* channels, int numChannels, int numSamples) noexcept;

    /** One sample through the clipper at threshold c. Closed forms of the repeated fold and
        wrap, so that no value can keep them going; a sample that is not finite becomes 0. */
    static float clipSample (float x, float c, int mode) noexcept;
};

//==============================================================================
/** "#FCrusher": drive, downsampling, bit reduction and a clip, fold or wrap clipper. */
class BitCrusherAudioProcessor  : public SmallEffectAudioProcessor
{
public:
    BitCrusherAudioProcessor();
    ~BitCrusherAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    void prepareEffect (EffectPrepareSpec) override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Hands the engine the parameters' present values. */
    void updateCrusherParameters (BitCrusherEngine&) const noexcept;

    const BitCrusherEngine& getEngine() const noexcept    { return engine; }

private:
    std::array<std::atomic<float>*, 5> values {};
    BitCrusherEngine engine;

    void processMeteredBlock (EffectBlock&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrusherAudioProcessor)
};

} // namespace fervaline
