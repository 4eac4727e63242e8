/*
 * Runs the shared dynamics engine in place on the main bus, with settings refreshed from the
 * parameters at the start of each block. The constructor registers the parameters and keeps
 * pointers to their live values; prepareEffect sizes the engine and the two delays and reports the
 * latency. Each block is then metered, processed, delayed to the constant latency and metered
 * again.
 */
#include "fervaline_GateExpanderAudioProcessor.h"
#include "fervaline_GateExpanderAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/dsp/fervaline_BlockLevel.h>

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // The order has to match ParameterIndex and the addParameter calls, as all three are joined by
    // index; the assert below checks only the count.
    const char* const parameterIDs[] = { "threshold", "ratio", "attack", "hold", "release", "knee", "lookahead" };
    static_assert (std::size (parameterIDs) == GateExpanderAudioProcessor::numParameters);
}

GateExpanderAudioProcessor::GateExpanderAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    settings.threshold = 0.0f;
    settings.ratio = 20.0f;
    settings.attack = 0.5f;
    settings.release = 0.0f;
    // readParameters does not touch this flag, so it holds for the processor's whole life, unlike
    // the four values above.
    settings.softClip = true;   // at 0 dB: a hard clip at +-1

    addParameter (juce::translate ("Threshold"), "dB", -60, 0, 0.01f, 1, -18, decibelText, decibelParse);
    addParameter (juce::translate ("Ratio"), "", 1, 100, 0, 0.2f, 10, ratioText, ratioParse);
    addParameter (juce::translate ("Attack"), "ms", 0.1f, 100, 0.001f, 1, 1);
    addParameter (juce::translate ("Hold"), "ms", 0, 1000, 0.1f, 1, 2);
    addParameter (juce::translate ("Release"), "ms", 1, 1000, 0.1f, 1, 100);
    addParameter (juce::translate ("Soft Knee"), "dB", 0, 30, 0.01f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Lookahead"), "ms", 0, maxLookaheadMs, 0.01f, 1, 0);

    getParameterState().state = createProgramTree();

    // Looked up by ID once, after the parameters are registered, so that the audio thread later
    // needs only an atomic load and no string search.
    for (int i = 0; i < numParameters; ++i)
        parameterValues[i] = getParameterState().getRawParameterValue (parameterIDs[i]);

    addProgram ("GateExpander Prog 1", 1, { -18, 10, 1, 2, 100, 0 });
    setCurrentProgram (0);
}

GateExpanderAudioProcessor::~GateExpanderAudioProcessor() = default;

ProcessorInfo GateExpanderAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Gate/Expander", 2, 2, "Gate");
}

juce::StringRef GateExpanderAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameterIDs[index] : "";
}

juce::AudioProcessorEditor* GateExpanderAudioProcessor::createEffectEditor()
{
    return new GateExpanderAudioProcessorEditor (*this);
}

void GateExpanderAudioProcessor::readParameters() noexcept
{
    // Relaxed loads are enough: each value stands alone and no other data is published through it.
    auto v = [this] (int i) { return parameterValues[i]->load (std::memory_order_relaxed); };
    settings.threshold = v (thresholdIndex);
    settings.ratio = v (ratioIndex);
    settings.attack = v (attackIndex);
    settings.hold = v (holdIndex);
    settings.release = v (releaseIndex);
    settings.softKnee = v (kneeIndex);
    settings.lookahead = v (lookaheadIndex);
}

void GateExpanderAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = juce::jmax (0.0, setup.sampleRate);
    readParameters();
    DynamicsEffectSupport::prepareEngine (dynamics, sampleRate);

    const auto latency = DynamicsEffectSupport::getConstantLatency (maxLookaheadMs, sampleRate);

    // The longest delay a line can hold is its size less one, hence the extra slot: a latency of
    // 480 samples needs 481.
    for (auto& d : latencyDelays)
        d.resize (latency + 1);

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void GateExpanderAudioProcessor::processEffectBlock (EffectBlock& b)
{
    // Until a prepare with a positive rate, the block is silenced instead of being run through an
    // unprepared engine.
    if (sampleRate <= 0.0)
    {
        b.buffer.clear();
        return;
    }

    auto mainIn = getBusBuffer (b.buffer, true, 0);
    measureBlockLevels (mainIn, inputMeters, 2);

    readParameters();
    dynamics.setParameters (settings);
    dynamics.process (mainIn);
    // The delay makes up what the lookahead leaves of the 10 ms: a lookahead of 3 ms is followed
    // by 7 ms here.
    DynamicsEffectSupport::delayToConstantLatency (latencyDelays, mainIn, maxLookaheadMs, settings.lookahead, sampleRate);

    // Input bus 0 and output bus 0 both start at channel 0 of the buffer, so this view shows the
    // samples just processed in place.
    measureBlockLevels (getBusBuffer (b.buffer, false, 0), outputMeters, 2);
}

} // namespace fervaline
