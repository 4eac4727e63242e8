#pragma once

#include "fervaline_BandState.h"

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/dsp/fervaline_FilterCollection.h>
#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/** The band shapes, in the order of the Shape parameter and of the editor's shape list. */
enum EqualiserShape { lowPassShape, lowShelfShape, peakNotchShape, bandPassShape, bandStopShape, highShelfShape, highPassShape, numEqualiserShapes };


/** "Low Pass", "Low Shelf", "Peak Notch", "Band Pass", "Band Stop", "High Shelf", "High Pass". */
const juce::StringArray& getEqualiserShapeNames();

/** The slope list in dB per octave; the slope parameter indexes it (stored, not heard). */
const juce::Array<float>& getSlopeValues();

/** One band's biquad: the frequency held to [10 Hz, just under half the rate] (a biquad at half
    the rate itself has its poles on the unit circle and would be refused), the gain in dB as a
    factor (0 at or below -100 dB), the shape's formula; five zeros for a shape that is none.
*/
juce::IIRCoefficients makeEqualiserCoefficients (double sampleRate, double frequency, double q, float gainDb, int shape);

/** The region a band acts on: its edges a 1 / q octave span around its frequency, held to
    10-20000 Hz; a pass or shelf shape has only the edge on its own side. */
struct SoloRange
{
    bool hasUpperEdge = false, hasLowerEdge = false;
    double lowFrequency = 0.0, highFrequency = 0.0;
};

SoloRange getSoloRange (const FilterBandSettings&);

//==============================================================================
/** A band's settings as last designed (type = shape, order = slope index, enabled = state)
    and its two channel filters. */
struct EqualiserBand
{
    FilterBandSettings settings;
    BiquadFilter filters[2];
};

//==============================================================================
/**
    The five-band parametric equaliser (display name "#FEqualiser"). Each band is a biquad of
    one of seven shapes, removed, on or off; a soloed band replaces every band by a high-pass and
    a low-pass at the edges of what it acts on, at the solo gain. Pre and post spectra and four
    meters feed the editor, which is resizable.
    Audio thread: prepareEffect, processEffectBlock (prepare calls the sample-rate listeners under
    the lock; listeners must only hand the rate on). Everything else on the message thread.
*/
class EqualiserAudioProcessor  : public FervalineAudioProcessor
{
public:
    EqualiserAudioProcessor();
    ~EqualiserAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    static constexpr int numBands = 5, parametersPerBand = 6;
    enum GlobalParameterIndex { outputGainIndex = 30, soloBandIndex, soloGainIndex, analyserModeIndex, numParameters };
    enum BandRole { stateRole, frequencyRole, gainRole, qRole, shapeRole, slopeRole };
    static int bandParameterIndex (int band, int role) noexcept   { return band * parametersPerBand + role; }

    juce::StringRef getParameterIDText (int index) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void releaseResources() override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override  {}

    bool hasEditor() const override                         { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorEditor* createEffectEditor() override   { return createEditor(); }

    //==============================================================================
    /** State, Frequency, Gain, Q and Shape ids of the band (not Slope). */
    juce::StringArray getBandParameterIDs (int band) const;
    /** The ids of every band parameter (0 to 29). */
    juce::StringArray getFilterParameterIDs() const;
    /** Where the soloed band acts, for drawing; (0, 0) without a solo. Message thread. */
    std::pair<float, float> getSoloDisplayRange() const;
    const ParameterValueTable& getParameterValues() const noexcept   { return parameterValues; }
    double getSampleRate() const noexcept                             { return sampleRate; }
    const EqualiserBand& getBand (int b) const noexcept               { return bands[juce::jlimit (0, numBands - 1, b)]; }

    void addSampleRateListener (BufferGenerator::Listener*);
    void removeSampleRateListener (BufferGenerator::Listener*);

    LevelMeasurer inputMeters[2], outputMeters[2];
    BufferGenerator preAnalyser, postAnalyser;

private:
    ParameterValueTable parameterValues;
    EqualiserBand bands[numBands];
    EqualiserBand soloLowPass, soloHighPass;
    double sampleRate = 44100.0;
    juce::CriticalSection sampleRateListenerLock;
    juce::Array<BufferGenerator::Listener*> sampleRateListeners;
    RampedValue outputGain, soloGain;

    float valueOf (int index) const noexcept    { return parameterValues.getUnchecked (index)->load (std::memory_order_relaxed); }
    void updateFiltersAndGains() noexcept;
    void updateBandFilters() noexcept;
    void updateSoloFilters (int soloBand) noexcept;
    void pushMono (BufferGenerator&, juce::AudioBuffer<float>&, int numChannels) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserAudioProcessor)
};

//==============================================================================
/** The equaliser's bands as its editor draws them: one biquad each, following parameters 0-29. */
class EqualiserFilterCollection  : public FilterCollection<BiquadFilter, EqualiserAudioProcessor::numBands, 1>
{
public:
    explicit EqualiserFilterCollection (EqualiserAudioProcessor&);

protected:
    const ParameterValueTable& getParameterValuePointers() override     { return equaliser.getParameterValues(); }
    FilterParameterIndices getParameterIndices (int band) override;
    void updateFilter (BiquadFilter&, double sampleRate, double frequency, double q, float gain, int type, int order, int enabled) override;

private:
    EqualiserAudioProcessor& equaliser;
};

} // namespace fervaline
