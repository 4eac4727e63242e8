/*
 * Runs a dynamics engine on the main bus, steered either by that bus itself or by a separate
 * sidechain channel. The constructor adds the parameters, then caches pointers to their raw
 * values; readParameters loads those atomics on prepare and again for each processed block, so the
 * audio thread looks nothing up by name. Within a block the order is input metering, parameters to
 * the engine, gain processing, clearing of surplus channels and output metering.
 */
#include "fervaline_DuckerAudioProcessor.h"
#include "fervaline_DuckerAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/dsp/fervaline_BlockLevel.h>

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // Indexed with ParameterIndex, so the order must follow that enum; the assertion checks only
    // the number of entries.
    const char* const parameterIDs[] = { "sidechain", "threshold", "ratio" };
    static_assert (std::size (parameterIDs) == DuckerAudioProcessor::numParameters);
}

DuckerAudioProcessor::DuckerAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo(), mainAndSidechainBuses())
{
    addParameter (juce::translate ("Sidechain"), "", 0, 1, 1, 1, 1);
    addParameter (juce::translate ("Threshold"), "dB", -60, 0, 0.001f, 1, -30, decibelText, decibelParse);
    addParameter (juce::translate ("Ratio"), "", 1, 30, 0, 0.2f, 2, ratioText, ratioParse);

    getParameterState().state = createProgramTree();

    // Has to follow the addParameter calls, because the state gives a null pointer for an ID it
    // does not know.
    for (int i = 0; i < numParameters; ++i)
        parameterValues[i] = getParameterState().getRawParameterValue (parameterIDs[i]);

    // The values stand in ParameterIndex order: sidechain on, threshold -30 dB, ratio 2.
    addProgram ("Ducker Prog 1", 1, { 1, -30, 2 });
    setCurrentProgram (0);
}

DuckerAudioProcessor::~DuckerAudioProcessor() = default;

ProcessorInfo DuckerAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Ducker", 3, 2, "Duck");
}

juce::StringRef DuckerAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameterIDs[index] : "";
}

bool DuckerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return DynamicsEffectSupport::isMainAndSidechainLayout (layout);
}

juce::AudioProcessorEditor* DuckerAudioProcessor::createEffectEditor()
{
    return new DuckerAudioProcessorEditor (*this);
}

void DuckerAudioProcessor::readParameters() noexcept
{
    settings.threshold = parameterValues[thresholdIndex]->load (std::memory_order_relaxed);
    settings.ratio = parameterValues[ratioIndex]->load (std::memory_order_relaxed);
    settings.hold = 0.2f;
    useSidechain = parameterValues[sidechainIndex]->load (std::memory_order_relaxed) > 0.0f;
}

void DuckerAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    // A negative rate becomes 0, which processEffectBlock answers with silence.
    sampleRate = juce::jmax (0.0, setup.sampleRate);
    readParameters();
    DynamicsEffectSupport::prepareEngine (dynamics, sampleRate);
}

void DuckerAudioProcessor::processEffectBlock (EffectBlock& b)
{
    if (sampleRate <= 0.0)
    {
        b.buffer.clear();
        return;
    }

    auto main = getBusBuffer (b.buffer, true, 0);
    auto sidechain = getBusBuffer (b.buffer, true, 1);

    measureBlockLevels (main, inputMeters, 2);
    sidechainMeter.setLevel (getLoudestChannelLevelDecibels (sidechain, sidechain.getNumSamples()));

    readParameters();
    dynamics.setParameters (settings);

    if (useSidechain && sidechain.getNumChannels() > 0)
    {
        // The detector is a one-channel view of the last input channel, where the mono sidechain
        // sits behind the main channels. With a stereo main bus there are 3 inputs, so it is
        // channel 2.
        juce::AudioBuffer<float> detector (b.buffer.getArrayOfWritePointers() + (b.numInputChannels - 1), 1, b.numSamples);
        dynamics.processWithSidechain (main, detector);
    }
    else
    {
        dynamics.process (main);
    }

    // Inputs beyond the outputs still hold the sidechain signal. With 3 inputs and 2 outputs,
    // channel 2 is wiped; the jmin keeps the loop within the channels the buffer has.
    if (! b.buffer.hasBeenCleared())
        for (int c = b.numOutputChannels; c < juce::jmin (b.numInputChannels, b.numChannels); ++c)
            b.buffer.clear (c, 0, b.numSamples);

    measureBlockLevels (getBusBuffer (b.buffer, false, 0), outputMeters, 2);
}

} // namespace fervaline
