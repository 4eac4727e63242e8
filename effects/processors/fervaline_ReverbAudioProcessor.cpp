/*
 * Connects nine normalised parameters to a stereo reverb engine and measures the levels before and
 * after it. The constructor registers the parameters, caches pointers to their atomic values and
 * then adds the programs. Both prepareEffect and processEffectBlock copy the current values into
 * the engine through pushParametersToEngine, so a change is picked up at the next block. One index
 * order runs through the ids, names, cached values, program values and engine.
 */
#include "fervaline_ReverbAudioProcessor.h"

#include "fervaline_ReverbAudioProcessorEditor.h"

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // The position in this table is the engine's parameter index, so reordering it alone would
    // send values to the wrong parameter.
    const char* const parameterIds[] = { "damping", "density", "bandwidth", "decay", "predelay",
                                         "size", "gain", "mix", "earlylate" };

    float peakLevelDecibels (const float* samples, int n) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
        // The lowest sample is negated so that a negative peak counts too: a range of -0.5 to 0.25
        // gives a peak of 0.5, about -6 dB. Silence returns the -100 floor without taking the
        // logarithm of zero.
        const auto peak = std::max (range.getEnd(), -range.getStart());
        return peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
    }
}

ReverbAudioProcessor::ReverbAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    struct Row { const char* name; float defaultValue; std::function<float (const juce::String&)> parse; };
    const Row rows[] = {
        { "Damping", 0.0f, invertedFrequencyParse },
        { "Density", 0.5f, scaledOffsetParse },
        { "Bandwidth", 1.0f, frequencyParse },
        { "Decay", 0.5f, scaledOffsetParse },
        { "Predelay", 0.0f, milliseconds200Parse },
        { "Size", 0.5f, percentParse },
        { "Gain", 1.0f, gainDecibelParse },
        { "Mix", 0.15f, percentParse },
        { "Early/Late Mix", 0.75f, percentParse },
    };

    // The text function captures k by value because it is kept after the loop ends. The table
    // needs a row for every engine parameter.
    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        addParameter (juce::translate (rows[k].name), {}, 0.0f, 1.0f, 0.0f, 1.0f, rows[k].defaultValue,
                      [k] (float v) { return spanhallText (k, v); }, rows[k].parse);

    getParameterState().state = createProgramTree();

    // The pointers are looked up once here, after registration, so that the audio thread needs no
    // search by id.
    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        values[(size_t) k] = getParameterState().getRawParameterValue (parameterIds[k]);

    struct Program { const char* name; std::array<float, 9> values; };
    const Program programs[] = {
        { "Subtle",   { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.15f, 0.75f } },
        { "Stadium",  { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.35f, 0.75f } },
        { "Cupboard", { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.25f, 1.0f, 0.35f, 0.75f } },
        { "Dark",     { 0.9f, 0.5f, 0.1f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.75f } },
        // Its size has always been stored as 75; through the parameter it ends at the top, 1.
        { "Halves",   { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 75.0f, 1.0f, 0.5f, 0.5f } },
    };

    addProgram ("Default Prog ", 1, getDefaultParameterValues());

    for (auto& p : programs)
        addProgram (p.name, 1, juce::Array<float> (p.values.data(), (int) p.values.size()));

    setCurrentProgram (0);
}

ReverbAudioProcessor::~ReverbAudioProcessor() = default;

ProcessorInfo ReverbAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Spanhall8", 2, 2, "Revb");
}

juce::StringRef ReverbAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) std::size (parameterIds)) ? parameterIds[index] : "";
}

bool ReverbAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // The engine renders two channels in place: anything but stereo on either side is refused.
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* ReverbAudioProcessor::createEffectEditor()
{
    return new ReverbAudioProcessorEditor (*this);
}

// The target is an argument so that an engine other than the processor's own can receive the same
// settings. Each value is loaded by itself with relaxed order, so a set read during a change can
// mix old and new values.
void ReverbAudioProcessor::pushParametersToEngine (ReverbEngine& target) const noexcept
{
    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        target.setParameter (k, values[(size_t) k]->load (std::memory_order_relaxed));
}

void ReverbAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    // Parameters and sample rate are set first, so the reset happens with both in place.
    pushParametersToEngine (engine);
    engine.setSampleRate ((float) setup.sampleRate);
    engine.reset();
    engine.reset();
}

void ReverbAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;

    // Channels 0 and 1 are both accessed below, so a narrower buffer is left untouched. The meters
    // then keep their last levels.
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    // This is read before getWritePointer, which drops the buffer's cleared mark.
    const bool wasCleared = buffer.hasBeenCleared();

    for (int c = 0; c < juce::jmin (2, block.numInputChannels); ++c)
        inputMeasurers[(size_t) c].setLevel (wasCleared ? -100.0f : peakLevelDecibels (buffer.getReadPointer (c), n));

    // The same pointers serve as input and output, so the input has to be measured before this
    // point. The engine also runs on silent blocks, which lets a tail ring on, and the output is
    // measured whatever the input was.
    float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    pushParametersToEngine (engine);
    engine.process (channels, channels, n);

    for (int c = 0; c < juce::jmin (2, block.numOutputChannels); ++c)
        outputMeasurers[(size_t) c].setLevel (peakLevelDecibels (buffer.getReadPointer (c), n));
}

} // namespace fervaline
