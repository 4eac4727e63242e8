#pragma once

#include "fervaline_DynamicsProcessor.h"

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    The Bus Compressor: five controls on the shared engine, RMS detection on the louder of the
    two channels with a 0.2 ms hold, both channels gained alike; no sidechain, lookahead or
    clipper. Audio thread: prepareEffect, processEffectBlock.
*/
class BusCompressorAudioProcessor  : public FervalineAudioProcessor
{
public:
    BusCompressorAudioProcessor();
    ~BusCompressorAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum ParameterIndex { thresholdIndex, ratioIndex, attackIndex, releaseIndex, makeupGainIndex, numParameters };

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
    DynamicsProcessor dynamics;

private:
    DynamicsParameters settings;
    double sampleRate = 0.0;
    std::atomic<float>* parameterValues[numParameters] {};

    void readParameters() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusCompressorAudioProcessor)
};

} // namespace fervaline
