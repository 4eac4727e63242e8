#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Ducker: a compressor whose detector listens to the mono sidechain while "Sidechain" is
    on and the host gave that bus a channel, and to the main signal otherwise. Attack, hold and
    release are fixed. The sidechain channel never reaches the output. Audio thread:
    prepareEffect, processEffectBlock.
*/
class DuckerAudioProcessor  : public FervalineAudioProcessor
{
public:
    DuckerAudioProcessor();
    ~DuckerAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum ParameterIndex { sidechainIndex, thresholdIndex, ratioIndex, numParameters };

    juce::StringRef getParameterIDText (int index) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override  {}
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    bool hasFixedSizeEditor() const override                { return true; }

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override     { return createEffectEditor(); }
    juce::AudioProcessorEditor* createEffectEditor() override;

    //==============================================================================
    LevelMeasurer inputMeters[2], outputMeters[2];
    LevelMeasurer sidechainMeter;
    DynamicsProcessor dynamics;

private:
    DynamicsParameters settings;
    bool useSidechain = false;
    double sampleRate = 0.0;
    std::atomic<float>* parameterValues[numParameters] {};

    void readParameters() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuckerAudioProcessor)
};

} // namespace fervaline
