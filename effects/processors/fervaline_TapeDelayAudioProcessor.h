#pragma once

#include "fervaline_DelayEffectAudioProcessor.h"

#include <effects/dsp/fervaline_DelayLine.h>
#include <effects/dsp/fervaline_DspFilter.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_ModulationOscillator.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

#include <array>

namespace fervaline
{

//==============================================================================
/**
    The Tape Delay's signal path: two lines that feed each other (repeats alternate between the
    channels), the left delay lengthened and the right shortened by the trim, wow and flutter
    sweeping both, Gaussian hiss on the wet signal, cuts, dry and wet. Audio thread, no
    allocation unless a block is longer than prepared.
*/
struct TapeDelayEngine
{
    static constexpr int numParameters = 16;
    using Values = std::array<std::atomic<float>*, numParameters>;

    /** Mended: the lines hold 7.6 s, room for the longest left delay (5 s × trim 1.5) plus the
        widest wow (10 ms) and flutter (2 ms), so that no read wraps round the line. */
    static constexpr double lineSeconds = 7.6;

    float sampleRate = 44100.0f;
    RampedValue inputGain, feedback, wowRate, flutterRate, wowIntensity, flutterIntensity, noiseLeft, noiseRight;
    DelayTimeGlide glideL, glideR;
    RampedValue dry, wet;
    DelayLine lineL, lineR;
    std::unique_ptr<ButterworthFilter> highCutL, lowCutL, highCutR, lowCutR;
    juce::AudioBuffer<float> work;
    ModulationOscillator wowOscillator, flutterOscillator;
    float noiseScale = 0.01f;
    juce::Random noiseRandomLeft { 1 }, noiseRandomRight { 1 };

    TapeDelayEngine();

    void prepare (float rate, int blockSize);
    void updateParameters (const Values&, const juce::AudioPlayHead::CurrentPositionInfo&);
    void process (juce::AudioBuffer<float>&, int numSamples, const juce::AudioPlayHead::CurrentPositionInfo* position);

    /** The base delay in milliseconds, free or synced (60 to 5000 ms when synced). */
    static constexpr float minimumTrim = 0.6667f;

    /** The trim the delay uses for the parameter's value. */
    static float trimInHundredths (float) noexcept;

    static float delayMilliseconds (float sync, float note, float offset, float milliseconds,
                                    const juce::AudioPlayHead::CurrentPositionInfo&);
};

//==============================================================================
/** "#FTape Delay": a ping-pong tape echo with trim, wow, flutter and hiss. Stereo buses only. */
class TapeDelayAudioProcessor  : public DelayEffectAudioProcessor
{
public:
    TapeDelayAudioProcessor();
    ~TapeDelayAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    void prepareEffect (EffectPrepareSpec) override;
    juce::AudioProcessorEditor* createEditor() override;

    TapeDelayEngine& getEngine() noexcept     { return engine; }

private:
    TapeDelayEngine::Values values {};
    TapeDelayEngine engine;

    void processDelay (juce::AudioBuffer<float>&, int numSamples, const HostPosition&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDelayAudioProcessor)
};

} // namespace fervaline
