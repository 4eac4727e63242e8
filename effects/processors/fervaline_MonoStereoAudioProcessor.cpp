/*
 * Runs one input channel through a smoothed gain and out of every channel of the buffer. The
 * constructor registers the single parameter and keeps a pointer to its atomic value, which the
 * audio code reads through gainTarget, both when preparing and at the start of each block. Within
 * a block the order matters: input metering, copy, gain, output metering.
 */
#include "fervaline_MonoStereoAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

ProcessorInfo MonoStereoAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Mono Stereo", 1, 2, "MoSt");
}

MonoStereoAudioProcessor::MonoStereoAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    addParameter (juce::translate ("Gain"), "dB", -100.0f, 6.0f, 0.5f, 1.0f, 0.0f, decibelText, decibelParse);

    getParameterState().state = createProgramTree();
    // The id has to match getParameterIDText (0), and the parameter must already be registered, or
    // the lookup finds nothing.
    gainValue = getParameterState().getRawParameterValue ("gain");

    addProgram ("Mono Stereo Prog " + juce::String (1), 1, { 0.0f });
    setCurrentProgram (0);
}

MonoStereoAudioProcessor::~MonoStereoAudioProcessor() = default;

juce::StringRef MonoStereoAudioProcessor::getParameterIDText (int index) const
{
    return index == 0 ? "gain" : "";
}

float MonoStereoAudioProcessor::gainTarget() const noexcept
{
    const float g = gainValue->load (std::memory_order_relaxed);
    // The bottom of the range means true silence, not 0.00001: -100 gives 0, -20 gives 0.1, 0
    // gives 1.
    return g > -100.0f ? std::pow (10.0f, g / 20.0f) : 0.0f;
}

void MonoStereoAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    gain.setTarget (gainTarget());
    gain.resetRamp (sampleRate, 0.01);
}

void MonoStereoAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;

    for (int c = 0; c < juce::jmin (1, block.numInputChannels); ++c)
        getInputMeasurer (c)->setLevel (getBlockLevelDecibels (buffer, c, n));

    gain.setTarget (gainTarget());

    // A cleared buffer is silent in every channel already, so the copy is skipped.
    if (n > 0 && ! buffer.hasBeenCleared())
        for (int c = 1; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, buffer, 0, 0, n);

    if (gain.isMoving())
        applyGainRamp (gain, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
    else
        buffer.applyGain (0, n, gain.target);   // a settled ramp gives its target every sample

    for (int c = 0; c < juce::jmin (2, block.numOutputChannels); ++c)
        getOutputMeasurer (c)->setLevel (getBlockLevelDecibels (buffer, c, n));
}

} // namespace fervaline
