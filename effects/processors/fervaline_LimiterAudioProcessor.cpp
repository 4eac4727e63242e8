/*
 * Drives the engine in limit mode between two ramped gains and pads the result to a constant
 * latency. LimiterEngine holds the signal path and its state, while LimiterAudioProcessor turns
 * parameters into engine settings and gain targets, once in prepareEffect and again at each block.
 * The blocks are processed in place and metered before and after.
 */
#include "fervaline_LimiterAudioProcessor.h"
#include "fervaline_LimiterAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/dsp/fervaline_BlockLevel.h>

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // These strings are the keys for parameter lookup, so a changed spelling no longer matches
    // stored states. Their order has to follow ParameterIndex, of which the assert checks only the
    // length.
    const char* const parameterIDs[] = { "gain", "ceiling", "release", "outputLevel", "lookagead", "softknee" };
    static_assert (std::size (parameterIDs) == LimiterAudioProcessor::numParameters);
}

//==============================================================================
LimiterEngine::LimiterEngine()
{
    settings.threshold = 0.0f;
    settings.ratio = 20.0f;
    // Attack, ratio, limit and softClip have no parameter behind them and keep these values;
    // threshold and release are replaced by updateLimiterParameters.
    settings.attack = 0.5f;
    settings.release = 0.0f;
    settings.limit = true;
    settings.softClip = true;   // at 0 dB: a pure clip at +-1
}

void LimiterEngine::prepare (double rate)
{
    sampleRate = juce::jmax (0.0, rate);
    DynamicsEffectSupport::prepareEngine (dynamics, sampleRate);
    inputGain.resetRamp (sampleRate, 0.01);
    outputGain.resetRamp (sampleRate, 0.01);

    // One slot more than the latency, because a line's longest delay is its size less one.
    const auto size = DynamicsEffectSupport::getConstantLatency (maxLookaheadMs, sampleRate) + 1;

    for (auto& d : compensationDelays)
        d.resize (size);
}

namespace
{
    /** The ramp over the channels; a settled ramp is a plain gain (none at unity), the same result. */
    void applyGain (RampedValue& ramp, juce::AudioBuffer<float>& main, int numChannels) noexcept
    {
        if (ramp.isMoving())
            applyGainRamp (ramp, main.getArrayOfWritePointers(), numChannels, main.getNumSamples());
        else if (ramp.target != 1.0f)
            for (int c = 0; c < numChannels; ++c)
                main.applyGain (c, 0, main.getNumSamples(), ramp.target);
    }
}

void LimiterEngine::process (juce::AudioBuffer<float>& main) noexcept
{
    const auto numChannels = juce::jmin (2, main.getNumChannels());

    // The input gain comes before the detector, so raising it drives the signal further into the
    // ceiling: +20 dB multiplies it by 10. The output gain follows the engine and has no effect on
    // how much is limited.
    applyGain (inputGain, main, numChannels);
    dynamics.setParameters (settings);
    dynamics.process (main);
    applyGain (outputGain, main, numChannels);
    // Comes last and uses the same lookahead the engine was just given, so that the two together
    // add up to 10 ms; with 4 ms of lookahead, 6 ms remain for these lines.
    DynamicsEffectSupport::delayToConstantLatency (compensationDelays, main, maxLookaheadMs, settings.lookahead, sampleRate);
}

//==============================================================================
LimiterAudioProcessor::LimiterAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    addParameter (juce::translate ("Input Gain"), "dB", -20, 20, 0.01f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Ceiling"), "dB", -40, 0, 0.01f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Release"), "ms", 1, 1000, 0.1f, 1, 2);
    addParameter (juce::translate ("Output"), "dB", -10, 1, 0.01f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Lookahead"), "ms", 0, LimiterEngine::maxLookaheadMs, 0.01f, 1, 0);
    addParameter (juce::translate ("Soft Knee"), "", 0, 5, 5, 1, 1, decibelText, decibelParse);

    getParameterState().state = createProgramTree();

    // The lookup finds only registered parameters, so it follows the addParameter calls. The
    // pointers kept here let the audio thread read values without searching by ID.
    for (int i = 0; i < numParameters; ++i)
        parameterValues[i] = getParameterState().getRawParameterValue (parameterIDs[i]);

    addProgram ("Limiter Prog 1", 1, { 0, 0, 2, 0, 0, 5 });
    setCurrentProgram (0);
}

LimiterAudioProcessor::~LimiterAudioProcessor() = default;

ProcessorInfo LimiterAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Limiter", 2, 2, "Lmtr");
}

juce::StringRef LimiterAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameterIDs[index] : "";
}

juce::AudioProcessorEditor* LimiterAudioProcessor::createEffectEditor()
{
    return new LimiterAudioProcessorEditor (*this);
}

// Copies the parameters into the engine's settings and gives the two gains new targets; the engine
// takes the settings up at its next process call.
void LimiterAudioProcessor::updateLimiterParameters() noexcept
{
    auto v = [this] (int i) { return parameterValues[i]->load (std::memory_order_relaxed); };
    auto& s = limiter.settings;
    s.threshold = v (ceilingIndex);
    s.release = v (releaseIndex);
    s.lookahead = v (lookaheadIndex);
    // The knee acts as a switch: a stored 1 or 5 both give the full 5 dB, and only 0 gives a hard
    // knee.
    s.softKnee = v (softKneeIndex) > 0.0f ? 5.0f : 0.0f;
    limiter.inputGain.setTarget (DynamicsProcessor::decibelsToGain (v (gainIndex)));
    limiter.outputGain.setTarget (DynamicsProcessor::decibelsToGain (v (outputLevelIndex)));
}

void LimiterAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = setup.sampleRate;
    prepared = setup.sampleRate > 0.0;
    // Runs before limiter.prepare so that the current gains are already the targets when the ramps
    // are reset.
    updateLimiterParameters();
    limiter.prepare (setup.sampleRate);

    const auto latency = DynamicsEffectSupport::getConstantLatency (LimiterEngine::maxLookaheadMs, setup.sampleRate);

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void LimiterAudioProcessor::processEffectBlock (EffectBlock& b)
{
    // Without a positive sample rate the delays have no usable length, so the block is silenced.
    if (! prepared)
    {
        b.buffer.clear();
        return;
    }

    auto main = getBusBuffer (b.buffer, true, 0);
    measureBlockLevels (main, inputMeters, 2);

    updateLimiterParameters();
    limiter.process (main);

    // Both main buses start at channel 0 of the buffer, so this reads what the limiter left there.
    measureBlockLevels (getBusBuffer (b.buffer, false, 0), outputMeters, 2);
}

} // namespace fervaline
