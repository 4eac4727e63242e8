#pragma once

#include "fervaline_DelayEditorLink.h"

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
class StereoDelayAudioProcessor  : public FervalineAudioProcessor
{
public:
    StereoDelayAudioProcessor();
    ~StereoDelayAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    using FervalineAudioProcessor::processBlockBypassed;

    bool hasEditor() const override     { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    juce::AudioPlayHead::CurrentPositionInfo getLastPositionInfo() const    { return editorLink.getLastPositionInfo(); }
    void setOutputCallback (DelayEditorLink::OutputCallback c)              { editorLink.setOutputCallback (std::move (c)); }
    juce::SpinLock& getOutputCallbackLock() noexcept                        { return editorLink.getOutputCallbackLock(); }

    LevelMeasurer inputLeft, inputRight, outputLeft, outputRight;

    const StereoDelayEngine& getEngine() const noexcept     { return engine; }

private:
    DelayEditorLink editorLink;
    StereoDelayEngine::Values values {};
    StereoDelayEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelayAudioProcessor)
};

/** True for a layout of one stereo input and one stereo output: the delays read and write both
    channels of every block. */
bool isStereoInStereoOut (const juce::AudioProcessor::BusesLayout&);

} // namespace fervaline
