/*
 * Implements a chorus: an oscillator sweeps the read position of one delay line per channel, and
 * the delayed signal is blended with the dry one. For each block the processor loads its five
 * parameters into the engine's ramp targets and oscillator settings, reads the host position, and
 * lets the engine render the modulation and then mix sample by sample in place. Both channels
 * share the same sweep and ramps.
 */
#include "fervaline_ChorusAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_HostPosition.h>

namespace fervaline
{

ChorusEngine::ChorusEngine()
{
    oscillator.resetOscillator();
}

void ChorusEngine::prepareChorus (double fs, int blockSize)
{
    sampleRate = (float) fs;
    oscillator.setOscillatorSampleRate ((float) fs);

    // 50.1 ms: room for 30 ms of delay and 20 ms of depth (2210 samples at 44.1 kHz).
    const int size = (int) std::ceil ((float) fs * 0.0501f);
    left.prepareSamples ((float) fs, size);
    right.prepareSamples ((float) fs, size);

    // At least one sample is allocated even for a block size of 0; renderModulation enlarges the
    // buffer if a longer block turns up.
    modulation.setSize (3, juce::jmax (1, blockSize));

    for (auto* r : { &delayMs, &depthMs, &mixPercent })
        r->resetRamp (fs, 0.01);
}

void ChorusEngine::updateChorusParameters (float delay, float depth, float newRate, float mix, float shape) noexcept
{
    rate = newRate;
    // Any shape above 0 selects the triangle. The word is only stored here and reaches the
    // oscillator at the next renderModulation.
    modeWord = ModulationOscillator::makeModeWord (ModulationOscillator::hostTime,
                                                   shape > 0.0f ? ModulationOscillator::triangle : ModulationOscillator::sine);
    delayMs.setTarget (delay);
    depthMs.setTarget (depth);
    mixPercent.setTarget (mix);
}

const float* ChorusEngine::renderModulation (int n, const juce::AudioPlayHead::CurrentPositionInfo* position)
{
    // The old contents need not survive, as the oscillator fills the block again straight away.
    if (modulation.getNumSamples() < n)
        modulation.setSize (3, n, false, false, true);

    auto* m = modulation.getWritePointer (0);
    oscillator.setOscillatorParameters (rate, 0.0f, 0.0f, 0.0f, modeWord);
    oscillator.renderOscillator (position, m, n);

    // Moves the oscillator's -1..1 to 0..1, so that -1 becomes 0, 0 becomes 0.5 and 1 stays 1. The
    // sweep then only lengthens the set delay and cannot drive it below zero.
    for (int i = 0; i < n; ++i)
        m[i] = (m[i] + 1.0f) * 0.5f;

    return m;
}

void ChorusEngine::processChorus (juce::AudioBuffer<float>& buffer, int numInputChannels, int n,
                                  const juce::AudioPlayHead::CurrentPositionInfo* position)
{
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const auto* m = renderModulation (n, position);
    // Both counts matter: a mono input in a two-channel buffer is processed as mono, and channel 1
    // is left untouched.
    const bool stereo = numInputChannels >= 2 && buffer.getNumChannels() >= 2;
    auto* l = buffer.getWritePointer (0);
    auto* r = stereo ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        // The time is in seconds. With a delay of 10 ms and a depth of 20 ms it runs from 0.010 at
        // m = 0 through 0.020 at 0.5 to 0.030 at 1. The ramps are advanced once per sample for
        // both channels; a second call for the right side would make them run twice as fast.
        const float s = delayMs.getNextValue() / 1000.0f + m[i] * depthMs.getNextValue() / 1000.0f;
        const float yL = left.read (s);
        const float yR = stereo ? right.read (s) : 0.0f;
        // The dry sample must enter the line before l[i] is overwritten with the mix below, or the
        // delayed signal would feed back.
        left.write (l[i]);

        if (stereo)
            right.write (r[i]);

        // At 44 percent the output is 0.56 of the dry sample plus 0.44 of the delayed one.
        const float mix = mixPercent.getNextValue() / 100.0f;
        l[i] = (1.0f - mix) * l[i] + mix * yL;

        if (stereo)
            r[i] = (1.0f - mix) * r[i] + mix * yR;
    }
}

//==============================================================================
ProcessorInfo ChorusAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Chorus", 2, 2, "Chor");
}

ChorusAudioProcessor::ChorusAudioProcessor()
    : SmallEffectAudioProcessor (createProcessorInfo())
{
    addParameter (juce::translate ("Delay"), "ms", 0.0f, 30.0f, 0.5f, 1.0f, 10.0f);
    addParameter (juce::translate ("Depth"), "ms", 0.0f, 20.0f, 0.5f, 1.0f, 20.0f);
    addParameter (juce::translate ("Rate"), "Hz", 0.02f, 5.0f, 0.01f, 1.0f, 0.4f);
    addParameter (juce::translate ("Mix"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 44.0f);
    addParameter (juce::translate ("Shape"), "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);

    getParameterState().state = createProgramTree();

    // The order of getParameterIDText fixes what each slot holds; updateChorusParameters reads
    // slots 0 to 4 as delay, depth, rate, mix and shape.
    for (int i = 0; i < (int) values.size(); ++i)
        values[(size_t) i] = getParameterState().getRawParameterValue (juce::String (getParameterIDText (i)));

    addProgram ("Chorus Prog " + juce::String (1), 1, { 10.0f, 20.0f, 0.4f, 44.0f, 0.0f });
    setCurrentProgram (0);
}

ChorusAudioProcessor::~ChorusAudioProcessor() = default;

juce::StringRef ChorusAudioProcessor::getParameterIDText (int index) const
{
    static const char* const ids[] = { "delay", "depth", "rate", "mix", "shape" };
    return juce::isPositiveAndBelow (index, (int) std::size (ids)) ? ids[index] : "";
}

void ChorusAudioProcessor::updateChorusParameters() noexcept
{
    auto value = [this] (int i) { return values[(size_t) i]->load (std::memory_order_relaxed); };
    engine.updateChorusParameters (value (0), value (1), value (2), value (3), value (4));
}

void ChorusAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    storeSampleRate (setup);
    // The targets are set before prepareChorus resets the ramps, so the reset finds the current
    // parameter values and not stale ones.
    updateChorusParameters();
    engine.prepareChorus (sampleRate, setup.blockSize);
}

void ChorusAudioProcessor::processMeteredBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    updateChorusParameters();
    const auto position = HostPosition::read (getPlayHead());
    engine.processChorus (buffer, block.numInputChannels, n, position.get());
}

} // namespace fervaline
