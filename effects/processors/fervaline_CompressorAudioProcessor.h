#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Compressor: a compressor or downward expander on a mono or stereo signal with an
    optional mono sidechain, which can be filtered (seven shapes) and listened to; lookahead
    at a constant reported latency of 10 ms; soft clip, automatic make-up and meters.

    Channel roles come from the bus views, never from the block's channel count: a stereo
    main whose sidechain bus is disabled keeps its right channel, and both main channels get
    the same latency delay. Audio thread: prepareEffect, processEffectBlock (no allocation
    after prepare); the rest is message-thread work.
*/
class CompressorAudioProcessor  : public FervalineAudioProcessor
{
public:
    CompressorAudioProcessor();
    ~CompressorAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum ParameterIndex
    {
        modeIndex, thresholdIndex, ratioIndex, attackIndex, holdIndex, releaseIndex, inputGainIndex,
        makeUpGainIndex, softKneeIndex, lookaheadIndex, limitIndex, useSidechainIndex, monitorSidechainIndex,
        softClipIndex, softClipThresholdIndex, peakDetectionIndex, sumDetectionIndex, autoMakeUpGainIndex,
        filterStateIndex, filterShapeIndex, filterFrequencyIndex, filterQIndex, filterGainIndex,
        numParameters
    };

    //==============================================================================
    juce::StringRef getParameterIDText (int index) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override     { return createEffectEditor(); }
    juce::AudioProcessorEditor* createEffectEditor() override;

    /** The sidechain filter of a shape (0 low-pass ... 6 high-pass; any other is silent); the
        frequency held within 10 Hz and half the rate. */
    static juce::IIRCoefficients makeSidechainFilterCoefficients (double sampleRate, double frequency, double q,
                                                                  float gainDecibels, int shape);

    /** Designs the sidechain filters again when a setting changed. */
    void updateSidechainFilter();

    //==============================================================================
    DynamicsProcessor dynamics;
    LevelMeasurer inputMeters[2], outputMeters[2];
    LevelMeasurer sidechainMeter;

    /** The top of the Lookahead range and the constant latency. */
    static constexpr float maxLookaheadMs = 10.0f;

private:
    //==============================================================================
    struct FilterDesign
    {
        double sampleRate = 44100.0, frequency = 0.0, q = 1.0;
        float gainDecibels = 1.0f;
        int shape = 0;
        bool designed = false;
    };

    std::atomic<float>* parameterValues[numParameters] {};
    bool wasMonitoringSidechain = false;
    LookaheadDelay latencyDelays[2];
    FilterDesign lastFilterDesign;
    BiquadFilter sidechainFilters[2];
    double sampleRate = 0.0;

    float value (int index) const noexcept    { return parameterValues[index]->load (std::memory_order_relaxed); }
    bool isOn (int index) const noexcept;
    DynamicsParameters makeDynamicsParameters() const noexcept;
    void filterSidechain (juce::AudioBuffer<float>& sidechain) noexcept;
    void monitorSidechain (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& sidechain, bool sidechainClear) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorAudioProcessor)
};

} // namespace fervaline
