#pragma once

#include "fervaline_BandState.h"

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/dsp/fervaline_DspFilter.h>
#include <effects/dsp/fervaline_FilterCollection.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/** Slope entry i of the editor as a Butterworth order: 2i + 2, within 1 to 10. */
constexpr int slopeIndexToOrder (int i) noexcept     { return i * 2 + 2 < 1 ? 1 : (i * 2 + 2 > 10 ? 10 : i * 2 + 2); }

/** "12dB/Octave" ... "60dB/Octave", for orders 2, 4, 6, 8, 10. */
const juce::StringArray& getCrossoverSlopeNames();

/** The band-pass record of a band: 1 / q octaves around f, centred on the arithmetic mean of
    its edges, the centre held to [10 Hz, fs / 2] (the kit keeps the edges inside (0, fs / 2)). */
design::Parameters makeCrossoverDesign (double sampleRate, double frequency, double q, int order) noexcept;

/** A band's settings as last designed (type = shape, order = Butterworth order, enabled =
    state) and its filter per input channel. */
struct CrossoverBand
{
    CrossoverBand();

    FilterBandSettings settings;
    DspFilter filters[2];
};

//==============================================================================
/**
    The three-band splitter (display name "#FCrossover"): the input, mono or stereo, comes out
    three times, on the buses "Band 1" to "Band 3" of the input's width, each band a Butterworth
    band-pass of the band's order around its frequency, with its gain; a band that is not on
    passes its copy unfiltered. A spectrum before the split and one of a chosen band's output
    feed the editor.
    Audio thread: prepareEffect, processEffectBlock (prepare calls the sample-rate listeners under
    the lock; listeners must only hand the rate on). Everything else on the message thread.
*/
class CrossoverAudioProcessor  : public FervalineAudioProcessor
{
public:
    CrossoverAudioProcessor();
    ~CrossoverAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    static constexpr int numBands = 3, parametersPerBand = 6;
    enum GlobalParameterIndex { outputGainIndex = 18, analyserModeIndex, numParameters };
    enum BandRole { stateRole, frequencyRole, gainRole, qRole, shapeRole, slopeRole };
    static int bandParameterIndex (int band, int role) noexcept   { return band * parametersPerBand + role; }

    juce::StringRef getParameterIDText (int index) const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void releaseResources() override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override  {}
    bool hasFixedSizeEditor() const override                { return true; }

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorEditor* createEffectEditor() override   { return createEditor(); }

    //==============================================================================
    /** The ids of the band's six parameters. */
    juce::StringArray getBandParameterIDs (int band) const;
    /** The ids of parameters 0 to 17. */
    juce::StringArray getFilterParameterIDs() const;
    const ParameterValueTable& getParameterValues() const noexcept   { return parameterValues; }
    double getSampleRate() const noexcept                             { return sampleRate; }
    const CrossoverBand& getBand (int b) const noexcept               { return bands[juce::jlimit (0, numBands - 1, b)]; }

    void addSampleRateListener (BufferGenerator::Listener*);
    void removeSampleRateListener (BufferGenerator::Listener*);

    LevelMeasurer inputMeters[2], outputMeters[6];
    BufferGenerator preAnalyser, postAnalyser;
    /** The band (0 to 2) whose output the post spectrum shows; negative for none. Set by the
        editor, read once per block. */
    std::atomic<int> analysedBand { 0 };

private:
    ParameterValueTable parameterValues;
    CrossoverBand bands[numBands];
    double sampleRate = 44100.0;
    juce::CriticalSection sampleRateListenerLock;
    juce::Array<BufferGenerator::Listener*> sampleRateListeners;
    RampedValue outputGain;

    float valueOf (int index) const noexcept    { return parameterValues.getUnchecked (index)->load (std::memory_order_relaxed); }
    /** One input bus, "Band 1" to "Band 3" out, all of one width (stereo to start with). */
    static BusesProperties createBuses();
    void updateFiltersAndGains() noexcept;
    void pushMono (BufferGenerator&, juce::AudioBuffer<float>&, int firstChannel, int numChannels) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverAudioProcessor)
};

//==============================================================================
/** The crossover's bands as its editor draws them: a band-pass without glide per band. */
class CrossoverFilterCollection  : public FilterCollection<DspFilter, CrossoverAudioProcessor::numBands, 1>
{
public:
    explicit CrossoverFilterCollection (CrossoverAudioProcessor&);

protected:
    const ParameterValueTable& getParameterValuePointers() override     { return crossover.getParameterValues(); }
    FilterParameterIndices getParameterIndices (int band) override;
    void updateFilter (DspFilter&, double sampleRate, double frequency, double q, float gain, int type, int order, int enabled) override;

private:
    CrossoverAudioProcessor& crossover;
};

} // namespace fervaline
