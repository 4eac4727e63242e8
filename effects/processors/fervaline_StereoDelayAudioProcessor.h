#pragma once

#include "fervaline_DelayEffectAudioProcessor.h"

#include <effects/dsp/fervaline_DelayLine.h>
#include <effects/dsp/fervaline_DspFilter.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

#include <array>

namespace fervaline
{

//==============================================================================
/**
    The Stereo Delay's signal path: per line a source (off, L, R, L + R, L - R; a change
    crossfades over one block), a delay time gliding over 200 ms, feedback, cross feedback into
    the other line, pan, order-2 Butterworth high and low cuts; input gain on the delay path,
    dry and wet. Audio thread, no allocation unless a block is longer than prepared.
*/
struct StereoDelayEngine
{
    static constexpr int numParameters = 22;
    using Values = std::array<std::atomic<float>*, numParameters>;

    double sampleRate = 44100.0;
    int lastSourceL = 0, lastSourceR = 0, sourceL = 0, sourceR = 0;
    RampedValue inputGain, feedbackL, crossFeedbackL, feedbackR, crossFeedbackR;
    DelayTimeGlide glideL, glideR;
    RampedValue panL, panR, dry, wet;
    DelayLine lineL, lineR;
    std::unique_ptr<ButterworthFilter> highCutL, lowCutL, highCutR, lowCutR;
    juce::AudioBuffer<float> work;

    StereoDelayEngine();

    void prepare (double rate, int blockSize);
    void updateParameters (const Values&, const juce::AudioPlayHead::CurrentPositionInfo&);
    void process (juce::AudioBuffer<float>&, int numSamples);

    /** The seconds the line's delay comes to, free or synced, before the glide. */
    static float delaySeconds (float sync, float note, float offset, float milliseconds,
                               const juce::AudioPlayHead::CurrentPositionInfo&);

private:
    void mixSource (int source, int& lastSource, const float* inL, const float* inR, int destination, int n);
    void fillSource (int source, const float* inL, const float* inR, float* destination, int n);
};

//==============================================================================
/**
    "#FStereo Delay": two lines with their own source, time (free or a synced note), feedback,
    cross feedback, pan and cuts. Stereo buses only: the engine needs both channels.
*/
class StereoDelayAudioProcessor  : public DelayEffectAudioProcessor
{
public:
    StereoDelayAudioProcessor();
    ~StereoDelayAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    void prepareEffect (EffectPrepareSpec) override;
    juce::AudioProcessorEditor* createEditor() override;

    const StereoDelayEngine& getEngine() const noexcept     { return engine; }

private:
    StereoDelayEngine::Values values {};
    StereoDelayEngine engine;

    void processDelay (juce::AudioBuffer<float>&, int numSamples, const HostPosition&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelayAudioProcessor)
};

} // namespace fervaline
