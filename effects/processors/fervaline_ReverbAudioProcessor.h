#pragma once

#include "fervaline_ReverbEngine.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    Spanhall8 ("#FSpanhall8"): the suite's stereo reverb. Nine normalised parameters (damping,
    density, bandwidth, decay, predelay, size, gain, mix, earlylate, in the engine's index order)
    reach its ReverbEngine before every block; six factory programs.

    Stereo main buses only. Audio work on the audio thread without locks or allocation; the rest
    on the message thread.
*/
class ReverbAudioProcessor  : public FervalineAudioProcessor
{
public:
    ReverbAudioProcessor();
    ~ReverbAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    juce::StringRef getParameterIDText (int index) const override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void releaseResources() override                                        {}

    bool hasEditor() const override                                         { return true; }
    juce::AudioProcessorEditor* createEditor() override                     { return createEffectEditor(); }
    juce::AudioProcessorEditor* createEffectEditor() override;

    LevelMeasurer& getInputMeasurer (int channel) noexcept      { return inputMeasurers[(size_t) (channel & 1)]; }
    LevelMeasurer& getOutputMeasurer (int channel) noexcept     { return outputMeasurers[(size_t) (channel & 1)]; }

    /** The engine, for tests and for a render job to copy the parameters of. */
    ReverbEngine& getEngine() noexcept                          { return engine; }

    /** Every parameter's current value into the engine. */
    void pushParametersToEngine (ReverbEngine&) const noexcept;

private:
    //==============================================================================
    std::array<LevelMeasurer, 2> inputMeasurers, outputMeasurers;
    std::array<std::atomic<float>*, ReverbEngine::numParameters> values {};
    ReverbEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbAudioProcessor)
};

} // namespace fervaline
