#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    "#FMono Stereo": copies its one input channel to both outputs and scales them by a gain in
    decibels that ramps over 10 ms. Its buses follow its description: one input, two outputs.
*/
class MonoStereoAudioProcessor  : public FervalineAudioProcessor
{
public:
    MonoStereoAudioProcessor();
    ~MonoStereoAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;
    bool hasFixedSizeEditor() const override    { return true; }

    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    using FervalineAudioProcessor::processBlockBypassed;

    bool hasEditor() const override     { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorEditor* createEffectEditor() override     { return createEditor(); }

    LevelMeasurer input, outputLeft, outputRight;

    LevelMeasurer* getInputMeasurer (int channel) noexcept     { return channel == 0 ? &input : nullptr; }
    LevelMeasurer* getOutputMeasurer (int channel) noexcept    { return channel == 0 ? &outputLeft : channel == 1 ? &outputRight : nullptr; }

private:
    RampedValue gain;
    double sampleRate = 44100.0;
    std::atomic<float>* gainValue = nullptr;

    float gainTarget() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoStereoAudioProcessor)
};

} // namespace fervaline
