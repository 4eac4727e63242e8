/*
 * Splits a mono or stereo input into three bands, one output bus each. Every block reads the
 * parameters afresh, copies the input to the channels of the other bands, filters the enabled
 * bands in place and applies one ramped output gain. The analysers take a mono mix of the input
 * and of one chosen band along the way. Parameters are found by position, so the ID list, the
 * constructor's addParameter calls and the program values must keep the same order.
 * CrossoverFilterCollection computes its filters with the same design function as the audio path.
 */
#include "fervaline_CrossoverAudioProcessor.h"
#include "fervaline_CrossoverAudioProcessorEditor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/dsp/fervaline_ScratchBuffer.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // The order is that of the band roles from stateRole to slopeRole. Joined with a band number
    // from 1 they form IDs such as "band2Frequency", so neither words nor order can change without
    // breaking the lookup by index.
    const char* const roleWords[] = { "State", "Frequency", "Gain", "Q", "Shape", "Slope" };
    const float bandFrequencies[] = { 200.0f, 1000.0f, 5000.0f };

    float gainFactorOf (float decibels) noexcept
    {
        // -20 dB gives 0.1. From -100 dB down the factor is exactly 0, and a NaN, which fails the
        // comparison, gives silence too.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    const juce::StringArray& parameterIDs()
    {
        // Built once on first use and kept for the program's life, as getParameterIDText hands out
        // references into it.
        static const juce::StringArray ids = []
        {
            juce::StringArray s;

            for (int b = 0; b < CrossoverAudioProcessor::numBands; ++b)
                for (auto* role : roleWords)
                    s.add ("band" + juce::String (b + 1) + role);

            s.addArray ({ "outputGain", "analyserMode" });
            return s;
        }();

        return ids;
    }
}

CrossoverAudioProcessor::BusesProperties CrossoverAudioProcessor::createBuses()
{
    return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Band 1", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Band 2", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Band 3", juce::AudioChannelSet::stereo(), true);
}

const juce::StringArray& getCrossoverSlopeNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray s;

        // The filter falls by 6 dB per octave for each order, so order 3 reads as 18.
        for (int i = 0; i < 5; ++i)
            s.add (juce::String (6 * slopeIndexToOrder (i)) + juce::translate ("dB/Octave"));

        return s;
    }();

    return names;
}

design::Parameters makeCrossoverDesign (double sampleRate, double frequency, double q, int order) noexcept
{
    // 1/q is the bandwidth in octaves and w the ratio of the band's edges. For 1000 Hz and q 1, w
    // is 2, the edges are about 707 and 1414 Hz, the centre 1061 and the width 707. The centre is
    // the arithmetic middle, hence above the given frequency. Only the centre is held between 10
    // Hz and half the rate; q must not be 0.
    const auto w = std::pow (2.0, 1.0 / q);
    const auto lower = frequency / std::sqrt (w);
    const auto upper = w * lower;
    auto centre = (upper + lower) * 0.5;
    centre = centre < 10.0 ? 10.0 : juce::jmin (centre, sampleRate * 0.5);
    return { sampleRate, (double) order, centre, upper - lower, 0, 0, 0, 0 };
}

CrossoverBand::CrossoverBand()
{
    // The design is set once here; updateFiltersAndGains then only has to pass new parameters to
    // it.
    for (auto& f : filters)
        f.setDesign (createSmoothedButterworthBandPass());
}

//==============================================================================
CrossoverAudioProcessor::CrossoverAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo(), createBuses())
{
    for (int b = 1; b <= numBands; ++b)
    {
        auto name = [b] (const char* role) { return juce::translate ("Band") + " " + juce::String (b) + " " + juce::translate (role); };
        addParameter (name ("State"), "", 0, 2, 1, 1, bandOn);
        addParameter (name ("Frequency"), "Hz", 10, 30000, 0.001f, 0.2f, bandFrequencies[b - 1]);
        addParameter (name ("Gain"), "dB", -30, 30, 0.001f, 1, 0, decibelText, decibelParse);
        addParameter (name ("Q"), "", 0.025f, 40, 0.001f, 0.2f, 1);
        addParameter (name ("Shape"), "", 0, 6, 1, 1, 3);
        // Holds the filter order itself, not an index into the slope names, so processing can use
        // it directly.
        addParameter (name ("Slope"), "dB/Oct", (float) slopeIndexToOrder (0), (float) slopeIndexToOrder (4), 1, 1, 3);
    }

    addParameter (juce::translate ("Output Gain"), "dB", -48, 6, 0.001f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Analyser Mode"), "", 0, 3, 1, 1, 3);

    getParameterState().state = createProgramTree();

    // Runs after the parameters are added, since an ID that is not yet known has no value to point
    // to.
    for (int i = 0; i < numParameters; ++i)
        parameterValues.add (getParameterState().getRawParameterValue (parameterIDs()[i]));

    juce::Array<float> program;

    // Six values a band in role order, then output gain and analyser mode: 20 numbers, one for
    // each parameter.
    for (auto f : bandFrequencies)
        program.addArray ({ (float) bandOn, f, 0.0f, 1.0f, 3.0f, (float) slopeIndexToOrder (1) });

    program.addArray ({ 0.0f, 3.0f });

    addProgram ("Crossover Prog 1", 1, program);
    addProgram ("Crossover Prog 2", 1, program);
    setCurrentProgram (0);
    // Gives a usable state before the host prepares. It follows the program because prepareEffect
    // starts the gain at the current parameter value.
    prepareEffect ({ 44100.0, 512 });
}

CrossoverAudioProcessor::~CrossoverAudioProcessor() = default;

ProcessorInfo CrossoverAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Crossover", 2, 6, "Csvr");
}

juce::StringRef CrossoverAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::StringRef (parameterIDs()[index]) : juce::StringRef ("");
}

bool CrossoverAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.inputBuses.size() != 1 || layout.outputBuses.size() != numBands)
        return false;

    const auto in = layout.inputBuses.getReference (0);

    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;

    // Every band has as many channels as the input; processEffectBlock relies on this when it
    // finds a band at b * inputs. A disabled output differs from the input and is refused as well.
    for (auto& out : layout.outputBuses)
        if (out != in)
            return false;

    return true;
}

juce::StringArray CrossoverAudioProcessor::getBandParameterIDs (int band) const
{
    juce::StringArray ids;

    if (juce::isPositiveAndBelow (band, numBands))
        for (int role = stateRole; role <= slopeRole; ++role)
            ids.add (parameterIDs()[bandParameterIndex (band, role)]);

    return ids;
}

juce::StringArray CrossoverAudioProcessor::getFilterParameterIDs() const
{
    juce::StringArray ids;

    for (int i = 0; i < numBands * parametersPerBand; ++i)
        ids.add (parameterIDs()[i]);

    return ids;
}

void CrossoverAudioProcessor::addSampleRateListener (BufferGenerator::Listener* l)
{
    // prepareEffect holds the same lock while it calls the listeners, so one cannot be removed by
    // another thread during its call. A duplicate is ignored, so a single removal is enough.
    const juce::ScopedLock sl (sampleRateListenerLock);
    sampleRateListeners.addIfNotAlreadyThere (l);
}

void CrossoverAudioProcessor::removeSampleRateListener (BufferGenerator::Listener* l)
{
    const juce::ScopedLock sl (sampleRateListenerLock);
    sampleRateListeners.removeFirstMatchingValue (l);
}

//==============================================================================
void CrossoverAudioProcessor::updateFiltersAndGains() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        FilterBandSettings s;
        s.sampleRate = sampleRate;
        s.enabled = (int) std::nearbyint (valueOf (bandParameterIndex (b, stateRole)));
        s.order = (int) std::nearbyint (valueOf (bandParameterIndex (b, slopeRole)));
        s.frequency = (double) valueOf (bandParameterIndex (b, frequencyRole));
        s.q = (double) valueOf (bandParameterIndex (b, qRole));
        s.gain = valueOf (bandParameterIndex (b, gainRole));
        s.type = (int) valueOf (bandParameterIndex (b, shapeRole));

        auto& band = bands[b];

        // Unchanged settings cost no new design. The sample rate is part of the comparison, so the
        // first block after a rate change designs the bands again.
        if (s == band.settings)
            continue;

        const auto record = makeCrossoverDesign (s.sampleRate, s.frequency, s.q, s.order);

        for (auto& f : band.filters)
        {
            f.setDesignParameters (record);
            f.gain = gainFactorOf (s.gain);
        }

        band.settings = s;
    }

    outputGain.setTarget (gainFactorOf (valueOf (outputGainIndex)));
}

void CrossoverAudioProcessor::pushMono (BufferGenerator& analyser, juce::AudioBuffer<float>& b, int first, int numChannels) noexcept
{
    const auto numSamples = b.getNumSamples();

    if (first + numChannels > b.getNumChannels() || numChannels <= 0)
        return;

    if (numChannels == 1)
    {
        analyser.pushSamples (b.getReadPointer (first), numSamples);
        return;
    }

    // The mix needs its own memory, because the buffer still carries the signal to be output.
    // Halving the sum keeps the level: 1.0 and 0.5 give 0.75.
    ScratchBuffer mono (1, numSamples);
    auto* m = mono.buffer.getWritePointer (0);
    juce::FloatVectorOperations::add (m, b.getReadPointer (first), b.getReadPointer (first + 1), numSamples);
    juce::FloatVectorOperations::multiply (m, 0.5f, numSamples);
    analyser.pushSamples (m, numSamples);
}

void CrossoverAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const auto numSamples = block.numSamples;
    const auto inputs = juce::jlimit (0, 2, block.numInputChannels);

    measureBlockLevels (buffer, inputMeters, inputs);
    updateFiltersAndGains();

    // Six channels are three bands of two. With a stereo input band 2 is on channels 2 and 3; with
    // mono it is on channel 1. Output channels beyond n are cleared.
    const auto n = juce::jmin (6, block.numChannels);

    if (! buffer.hasBeenCleared())
        for (int c = n; c < block.numOutputChannels; ++c)
            buffer.clear (c, 0, numSamples);

    if (numSamples <= 0 || inputs <= 0)
        return;

    pushMono (preAnalyser, buffer, 0, juce::jmin (inputs, n));

    // Has to finish before filtering starts: band 1 works in place on the input channels, so a
    // later copy would feed its output to the other bands.
    for (int k = 1; k < numBands; ++k)
        for (int j = 0; j < inputs; ++j)
            if (k * inputs + j < n)
                buffer.copyFrom (k * inputs + j, 0, buffer, j, 0, numSamples);

    // A band in any other state keeps its unfiltered copy of the input.
    for (int b = 0; b < numBands; ++b)
        if (bands[b].settings.enabled == bandOn)
            for (int j = 0; j < inputs; ++j)
                if (b * inputs + j < n)
                    bands[b].filters[j].processSmoothed (buffer.getWritePointer (b * inputs + j), numSamples);

    // Loaded once, so the range check and the channel offset use the same band even if the choice
    // changes meanwhile. The tap comes before the output gain, which therefore does not show in
    // the analyser.
    const auto analysed = analysedBand.load (std::memory_order_relaxed);

    if (juce::isPositiveAndBelow (analysed, numBands))
        pushMono (postAnalyser, buffer, analysed * inputs, inputs);

    applyGainRamp (outputGain, buffer.getArrayOfWritePointers(), n, numSamples);

    for (int i = 0; i < juce::jmin (6, block.numOutputChannels); ++i)
        outputMeters[i].setLevel (getBlockLevelDecibels (buffer, i, buffer.getNumSamples()));
}

void CrossoverAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = setup.sampleRate;
    preAnalyser.prepare (setup.sampleRate, setup.blockSize);
    postAnalyser.prepare (setup.sampleRate, setup.blockSize);
    // Nothing plays while preparing: the gain starts where its parameter stands.
    outputGain.setTarget (gainFactorOf (valueOf (outputGainIndex)));
    outputGain.resetRamp (setup.sampleRate, 0.01);

    const juce::ScopedLock sl (sampleRateListenerLock);

    // Counts down so that a listener which removes itself during the call does not make the loop
    // skip another.
    for (int i = sampleRateListeners.size(); --i >= 0;)
        sampleRateListeners.getUnchecked (i)->sampleRateChanged (setup.sampleRate);
}

void CrossoverAudioProcessor::releaseResources()
{
    preAnalyser.releaseResources();
    postAnalyser.releaseResources();
}

juce::AudioProcessorEditor* CrossoverAudioProcessor::createEditor()
{
    return new CrossoverAudioProcessorEditor (*this);
}

//==============================================================================
CrossoverFilterCollection::CrossoverFilterCollection (CrossoverAudioProcessor& p)
    : FilterCollection (p, [&p]
      {
          juce::Array<juce::String> ids;

          for (auto& id : p.getFilterParameterIDs())
              ids.add (id);

          return ids;
      }()),
      crossover (p)
{
}

FilterParameterIndices CrossoverFilterCollection::getParameterIndices (int b)
{
    FilterParameterIndices i;
    i.enabled = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::stateRole);
    i.type = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::shapeRole);
    i.frequency = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::frequencyRole);
    i.q = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::qRole);
    i.gain = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::gainRole);
    i.order = CrossoverAudioProcessor::bandParameterIndex (b, CrossoverAudioProcessor::slopeRole);
    return i;
}

// The unnamed arguments play no part: the result is a band-pass from rate, frequency, q, order and
// gain. The design and gain functions are shared with updateFiltersAndGains, so a change to either
// reaches both.
void CrossoverFilterCollection::updateFilter (DspFilter& filter, double rate, double frequency, double q, float gain,
                                              int, int order, int)
{
    // The collection's filters come without a design: each gets its unsmoothed band-pass on first use.
    if (filter.getDesign() == nullptr)
        filter.setDesign (createButterworthBandPass());

    filter.setDesignParameters (makeCrossoverDesign (rate, frequency, q, order));
    filter.gain = gainFactorOf (gain);
}

} // namespace fervaline
