/*
 * Folds a stereo block into its first channel and applies a gain to the result. The constructor
 * registers the two parameters and keeps pointers to their atomic values, which update() reads at
 * the start of playback and again in each block. A block is then handled in a fixed order: measure
 * the inputs, fold, scale, measure the output.
 */
#include "fervaline_StereoMonoAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

ProcessorInfo StereoMonoAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Stereo Mono", 2, 1, "StMo");
}

StereoMonoAudioProcessor::StereoMonoAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    addParameter (juce::translate ("Mode"), "", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, stereoMonoModeText);
    addParameter (juce::translate ("Gain"), "dB", -100.0f, 6.0f, 0.5f, 1.0f, 0.0f, decibelText, decibelParse);

    getParameterState().state = createProgramTree();
    // The two names must match getParameterIDText(); update() dereferences both pointers without a
    // test.
    modeValue = getParameterState().getRawParameterValue ("mode");
    gainValue = getParameterState().getRawParameterValue ("gain");

    addProgram ("Stereo Mono Prog " + juce::String (1), 1, { 0.0f, 0.0f });
    setCurrentProgram (0);
}

StereoMonoAudioProcessor::~StereoMonoAudioProcessor() = default;

juce::StringRef StereoMonoAudioProcessor::getParameterIDText (int index) const
{
    switch (index)
    {
        case 0:  return "mode";
        case 1:  return "gain";
        default: return "";
    }
}

void StereoMonoAudioProcessor::update() noexcept
{
    mode = juce::roundToInt (modeValue->load (std::memory_order_relaxed));
    const float g = gainValue->load (std::memory_order_relaxed);
    // The bottom of the range means silence, not a very small factor: -100 dB gives exactly 0, 0
    // dB gives 1 and 6 dB about 1.995.
    gain.setTarget (g > -100.0f ? std::pow (10.0f, g * 0.05f) : 0.0f);
}

void StereoMonoAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    // Gives the gain its current target before the ramp is reset for the new sample rate.
    update();
    gain.resetRamp (sampleRate, 0.01);
}

void StereoMonoAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    const int ins = juce::jmin (2, block.numInputChannels), outs = juce::jmin (1, block.numOutputChannels);

    // Has to come before the fold, which overwrites channel 0 and with it the left input's level.
    for (int c = 0; c < ins; ++c)
        getInputMeasurer (c)->setLevel (getBlockLevelDecibels (buffer, c, n));

    update();

    if (buffer.getNumChannels() >= 2 && n > 0)
    {
        // Left needs no branch, since channel 0 already holds that signal. With fewer than two
        // channels the buffer stays as it came, whatever the mode.
        if (mode == average)
        {
            // Asked before the sum, because adding can change the buffer's cleared flag. Samples
            // of 0.8 and 0.2 add up to 1.0 and are halved to 0.5; a silent buffer needs no
            // halving.
            const bool clear = buffer.hasBeenCleared();
            buffer.addFrom (0, 0, buffer, 1, 0, n);

            if (! clear)
                buffer.applyGain (0, 0, n, 0.5f);
        }
        else if (mode == right)
        {
            buffer.copyFrom (0, 0, buffer, 1, 0, n);
        }
    }

    // Silences outputs that have no input to fill them. With two inputs and one output the loop
    // does not run.
    for (int c = block.numInputChannels; c < juce::jmin (block.numOutputChannels, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, n);

    applyGainRampToBuffer (gain, buffer);

    for (int c = 0; c < outs; ++c)
        getOutputMeasurer (c)->setLevel (getBlockLevelDecibels (buffer, c, n));
}

} // namespace fervaline
