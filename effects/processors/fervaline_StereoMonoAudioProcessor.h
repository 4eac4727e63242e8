#pragma once

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    "#FStereo Mono": folds two input channels into one output (the average, the left or the
    right channel) and scales it by a gain in decibels that ramps over 10 ms. Its buses follow
    its description: two inputs, one output.
*/
class StereoMonoAudioProcessor  : public FervalineAudioProcessor
{
public:
    StereoMonoAudioProcessor();
    ~StereoMonoAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    enum Mode { average = 0, left = 1, right = 2 };

    juce::StringRef getParameterIDText (int index) const override;
    bool hasFixedSizeEditor() const override    { return true; }

    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    using FervalineAudioProcessor::processBlockBypassed;

    bool hasEditor() const override     { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorEditor* createEffectEditor() override     { return createEditor(); }

    LevelMeasurer inputLeft, inputRight, output;

    LevelMeasurer* getInputMeasurer (int channel) noexcept     { return channel == 0 ? &inputLeft : channel == 1 ? &inputRight : nullptr; }
    LevelMeasurer* getOutputMeasurer (int channel) noexcept    { return channel == 0 ? &output : nullptr; }

private:
    int mode = 0;
    RampedValue gain;
    double sampleRate = 44100.0;
    std::atomic<float>* modeValue = nullptr;
    std::atomic<float>* gainValue = nullptr;

    void update() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMonoAudioProcessor)
};

} // namespace fervaline
