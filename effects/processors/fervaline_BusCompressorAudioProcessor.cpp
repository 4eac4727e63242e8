/*
 * Runs a stereo bus compressor on the shared dynamics engine. The constructor declares five
 * parameters and caches their atomic value pointers; each block copies those atomics into one
 * settings struct, hands it to the engine and processes the main bus in place, metering before and
 * after. A positive sample rate must have arrived through prepareEffect first, otherwise blocks
 * are cleared to silence.
 */
#include "fervaline_BusCompressorAudioProcessor.h"
#include "fervaline_BusCompressorAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/dsp/fervaline_BlockLevel.h>

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // The order must match ParameterIndex, because the same index picks the ID here and the cached
    // pointer in parameterValues. The assertion checks the count alone, so two swapped entries
    // would still compile.
    const char* const parameterIDs[] = { "threshold", "ratio", "attack", "release", "makeupGain" };
    static_assert (std::size (parameterIDs) == BusCompressorAudioProcessor::numParameters);
}

BusCompressorAudioProcessor::BusCompressorAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    addParameter (juce::translate ("Threshold"), "dB", -60, 0, 0.001f, 1, -30, decibelText, decibelParse);
    addParameter (juce::translate ("Ratio"), "", 1, 30, 0, 0.2f, 2, ratioText, ratioParse);
    addParameter (juce::translate ("Attack"), "ms", 0.1f, 100, 0.001f, 1, 50);
    addParameter (juce::translate ("Release"), "ms", 1, 1000, 0.1f, 1, 500);
    addParameter (juce::translate ("Make-up Gain"), "dB", -20, 20, 0.01f, 1, 0, decibelText, decibelParse);

    getParameterState().state = createProgramTree();

    // The IDs resolve only once the parameters have been added and the state tree assigned.
    // readParameters dereferences these pointers without a check, so each ID has to name an added
    // parameter.
    for (int i = 0; i < numParameters; ++i)
        parameterValues[i] = getParameterState().getRawParameterValue (parameterIDs[i]);

    addProgram ("Bus Compressor Prog 1", 1, { -30, 2, 50, 500, 0 });
    setCurrentProgram (0);
}

BusCompressorAudioProcessor::~BusCompressorAudioProcessor() = default;

ProcessorInfo BusCompressorAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Bus Compressor", 2, 2, "BCmp");
}

juce::StringRef BusCompressorAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameterIDs[index] : "";
}

juce::AudioProcessorEditor* BusCompressorAudioProcessor::createEffectEditor()
{
    return new BusCompressorAudioProcessorEditor (*this);
}

void BusCompressorAudioProcessor::readParameters() noexcept
{
    // Relaxed loads order nothing between the parameters, so a block may combine a new threshold
    // with an old ratio until the next one.
    auto v = [this] (int i) { return parameterValues[i]->load (std::memory_order_relaxed); };
    settings.threshold = v (thresholdIndex);
    settings.ratio = v (ratioIndex);
    settings.attack = v (attackIndex);
    settings.release = v (releaseIndex);
    settings.makeUpGain = v (makeupGainIndex);
    settings.hold = 0.2f;
}

void BusCompressorAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    // A negative rate is stored as 0, the value processEffectBlock takes as not prepared.
    sampleRate = juce::jmax (0.0, setup.sampleRate);
    readParameters();
    DynamicsEffectSupport::prepareEngine (dynamics, sampleRate);
}

void BusCompressorAudioProcessor::processEffectBlock (EffectBlock& b)
{
    if (sampleRate <= 0.0)
    {
        b.buffer.clear();
        return;
    }

    auto main = getBusBuffer (b.buffer, true, 0);
    // The input is measured before the engine runs, since processing overwrites these same
    // samples.
    measureBlockLevels (main, inputMeters, 2);

    readParameters();
    dynamics.setParameters (settings);
    dynamics.process (main);

    measureBlockLevels (getBusBuffer (b.buffer, false, 0), outputMeters, 2);
}

} // namespace fervaline
