/*
 * Mixes a signal with a copy of itself read from a moving point in a delay line, and wraps that as
 * an effect with six parameters and one program. For each block the processor loads the
 * parameters, hands them to the engine as targets and passes on the host position. The engine
 * renders the modulation for the whole block, then works sample by sample. Both channels share the
 * modulation and the ramps but have a delay line each. prepareFlanger must run before any
 * processing, as it sizes the lines.
 */
#include "fervaline_FlangerAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_HostPosition.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

FlangerEngine::FlangerEngine()
{
    oscillator.resetOscillator();
}

void FlangerEngine::prepareFlanger (double fs, int blockSize)
{
    // A block size of 0 still gives a buffer of one sample.
    modulation.setSize (1, juce::jmax (1, blockSize));

    // 20 ms: Delay 10 ms at Depth 100 % reaches twice Delay (882 samples at 44.1 kHz).
    const int size = (int) std::ceil ((float) fs * 0.02f);
    left.prepareSamples ((float) fs, size);
    right.prepareSamples ((float) fs, size);

    for (auto* r : { &gainDb, &delayMs, &depthPercent, &mixPercent, &feedbackPercent })
        r->resetRamp (fs, 0.01);

    oscillator.setOscillatorSampleRate ((float) fs);
}

void FlangerEngine::updateFlangerParameters (float gain, float delay, float depth, float newRate, float mix, float feedback) noexcept
{
    // Only targets are set here; the values move towards them sample by sample in processFlanger.
    // The rate has no ramp and takes effect from the next block.
    gainDb.setTarget (gain);
    delayMs.setTarget (delay);
    depthPercent.setTarget (depth);
    mixPercent.setTarget (mix);
    feedbackPercent.setTarget (feedback);
    rate = newRate;
}

void FlangerEngine::processFlanger (juce::AudioBuffer<float>& buffer, int n, const juce::AudioPlayHead::CurrentPositionInfo* position)
{
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    // The old contents are not kept, since the oscillator fills all n samples afterwards.
    if (modulation.getNumSamples() < n)
        modulation.setSize (1, n, false, false, true);

    auto* lfo = modulation.getWritePointer (0);
    oscillator.setOscillatorParameters (rate, 0.0f, 0.0f, 0.0f, modeWord);
    oscillator.renderOscillator (position, lfo, n);

    const bool stereo = buffer.getNumChannels() > 1;
    auto* l = buffer.getWritePointer (0);
    auto* r = stereo ? buffer.getWritePointer (1) : nullptr;

    // The factor is kept between samples and worked out again only when the ramp moves, which
    // saves a power per sample. 20 dB gives 10, -20 dB gives 0.1.
    float lastGainDb = gainDb.current, g = std::pow (10.0f, lastGainDb / 20.0f);

    for (int i = 0; i < n; ++i)
    {
        // Each ramp advances once per sample, ahead of both channels, so left and right get equal
        // values.
        const float gain = gainDb.getNextValue(), delay = delayMs.getNextValue(), depth = depthPercent.getNextValue();
        const float mix = mixPercent.getNextValue() / 100.0f, feedback = feedbackPercent.getNextValue() / 100.0f;

        // The read point in seconds. A Delay of 5 ms at Depth 50 % swings between 0.0025 and
        // 0.0075; at 100 % it swings between 0 and 0.01.
        const float o = delay / 1000.0f;
        const float s = o + (depth / 100.0f) * o * lfo[i];

        if (gain != lastGainDb)
        {
            lastGainDb = gain;
            g = std::pow (10.0f, gain / 20.0f);
        }

        // The gain reaches the output only through the delayed path.
        const float x = l[i];
        // Reading comes before writing because the value written contains the delayed sample.
        // Holding it to ±1 keeps the loop bounded even with Feedback at 100 %.
        const float y = left.read (s);
        left.write (juce::jlimit (-1.0f, 1.0f, g * x + feedback * y));
        l[i] = juce::jlimit (-1.0f, 1.0f, (1.0f - mix) * x + mix * y);

        if (stereo)
        {
            const float xR = r[i];
            const float yR = right.read (s);
            right.write (juce::jlimit (-1.0f, 1.0f, g * xR + feedback * yR));
            r[i] = juce::jlimit (-1.0f, 1.0f, (1.0f - mix) * xR + mix * yR);
        }
    }
}

//==============================================================================
ProcessorInfo FlangerAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Flanger", 2, 2, "Flan");
}

FlangerAudioProcessor::FlangerAudioProcessor()
    : SmallEffectAudioProcessor (createProcessorInfo())
{
    // The order of these calls fixes the indices 0 to 5 that the id list, the value pointers and
    // the program's values share.
    addParameter (juce::translate ("Gain"), "dB", -20.0f, 20.0f, 0.5f, 1.0f, 0.0f, decibelText, decibelParse);
    addParameter (juce::translate ("Delay"), "ms", 0.0f, 10.0f, 0.1f, 1.0f, 5.0f);
    addParameter (juce::translate ("Depth"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 100.0f);
    addParameter (juce::translate ("Rate"), "Hz", 0.0f, 20.0f, 0.05f, 1.0f, 3.0f);
    addParameter (juce::translate ("Mix"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 50.0f);
    addParameter (juce::translate ("Feedback"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 67.0f);

    getParameterState().state = createProgramTree();

    // The pointers are looked up once by id, after the parameters exist, so the audio thread needs
    // no string search.
    for (int i = 0; i < (int) values.size(); ++i)
        values[(size_t) i] = getParameterState().getRawParameterValue (juce::String (getParameterIDText (i)));

    // The program's Rate of 50 lies past the parameter's 20 Hz: choosing it gives 20 Hz.
    addProgram ("Flanger Prog " + juce::String (1), 1, { 0.0f, 5.0f, 100.0f, 50.0f, 100.0f, 0.0f });
    // The program must have been added by now. Its values differ from the parameter defaults: Mix
    // is 100 instead of 50, Feedback 0 instead of 67.
    setCurrentProgram (0);
}

FlangerAudioProcessor::~FlangerAudioProcessor() = default;

juce::StringRef FlangerAudioProcessor::getParameterIDText (int index) const
{
    static const char* const ids[] = { "gain", "delay", "depth", "rate", "mix", "feedback" };
    // An index outside 0 to 5 gives an empty id.
    return juce::isPositiveAndBelow (index, (int) std::size (ids)) ? ids[index] : "";
}

void FlangerAudioProcessor::updateFlangerParameters() noexcept
{
    // Relaxed loads are enough, as no value depends on the order in which the others were written.
    auto value = [this] (int i) { return values[(size_t) i]->load (std::memory_order_relaxed); };
    engine.updateFlangerParameters (value (0), value (1), value (2), value (3), value (4), value (5));
}

void FlangerAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    storeSampleRate (setup);
    // Targets are set before the engine resets its ramps, so the reset finds the current parameter
    // values.
    updateFlangerParameters();
    engine.prepareFlanger (sampleRate, setup.blockSize);
}

void FlangerAudioProcessor::processMeteredBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    updateFlangerParameters();
    // Read anew for each block, since a play head's position is valid only during the processing
    // callback.
    const auto position = HostPosition::read (getPlayHead());
    engine.processFlanger (buffer, n, position.get());
}

} // namespace fervaline
