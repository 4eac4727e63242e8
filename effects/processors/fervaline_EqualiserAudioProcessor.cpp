/*
 * Turns the parameters into biquad coefficients at the start of each block and runs the enabled
 * bands in series over at most two channels. When a band is soloed, a low-pass and high-pass pair
 * replaces the whole chain and lets through only that band's range. Each band's settings record is
 * the shared state: it tells whether a redesign is due, whether the band runs and what range a
 * solo covers, so the band update has to come before the solo update. The parameter order links
 * the ID list, the constructor and the program values, and the filter collection designs with the
 * same coefficient function as the audio path.
 */
#include "fervaline_EqualiserAudioProcessor.h"
#include "fervaline_EqualiserAudioProcessorEditor.h"

#include <effects/editor/fervaline_ResizableAudioProcessorEditor.h>

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/dsp/fervaline_ScratchBuffer.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // The order sets each ID's place among its band's six: "band2Gain" is at 6 + 2 = 8.
    const char* const roleWords[] = { "State", "Frequency", "Gain", "Q", "Shape", "Slope" };

    // -6 dB gives about 0.501 and 0 dB gives 1; at -100 dB and below the factor is exactly 0.
    float gainFactorOf (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // Built on the first call and only read afterwards. The IDs must stand in the same order as
    // the constructor's addParameter calls, since an index is turned into an ID through this list.
    const juce::StringArray& parameterIDs()
    {
        static const juce::StringArray ids = []
        {
            juce::StringArray s;

            for (int b = 0; b < EqualiserAudioProcessor::numBands; ++b)
                for (auto* role : roleWords)
                    s.add ("band" + juce::String (b + 1) + role);

            s.addArray ({ "outputGain", "soloBand", "soloGain", "analyserMode" });
            return s;
        }();

        return ids;
    }
}

// One name for each step, 0 to 6, of the shape parameter.
const juce::StringArray& getEqualiserShapeNames()
{
    static const juce::StringArray names { "Low Pass", "Low Shelf", "Peak Notch", "Band Pass", "Band Stop", "High Shelf", "High Pass" };
    return names;
}

// The slope parameter is an index into this list, not a slope: its default of 3 means 24 dB/Oct.
const juce::Array<float>& getSlopeValues()
{
    static const juce::Array<float> values { 6, 12, 18, 24, 30, 36, 48, 72, 96 };
    return values;
}

juce::IIRCoefficients makeEqualiserCoefficients (double sampleRate, double frequency, double q, float gainDb, int shape)
{
    // Half the rate itself puts a biquad's poles on the unit circle, which the filter refuses.
    const auto f = frequency < 10.0 ? 10.0 : juce::jmin (frequency, sampleRate * 0.5 * 0.999);
    // Only the two shelves and the peak filter use the gain; the other shapes ignore it.
    const auto factor = gainFactorOf (gainDb);

    switch (shape)
    {
        case lowPassShape:      return makeLowPassCoefficients (sampleRate, f, q);
        case lowShelfShape:     return juce::IIRCoefficients::makeLowShelf (sampleRate, f, q, factor);
        case peakNotchShape:    return juce::IIRCoefficients::makePeakFilter (sampleRate, f, q, factor);
        case bandPassShape:     return makeBandPassCoefficients (sampleRate, f, q);
        case bandStopShape:     return makeBandStopCoefficients (sampleRate, f, q);
        case highShelfShape:    return juce::IIRCoefficients::makeHighShelf (sampleRate, f, q, factor);
        case highPassShape:     return makeHighPassCoefficients (sampleRate, f, q);
        default:                break;
    }

    // An unknown shape gives zero for every coefficient, which is not a pass-through: the input
    // has no path to the output.
    juce::IIRCoefficients none;
    std::fill (std::begin (none.coefficients), std::end (none.coefficients), 0.0f);
    return none;
}

// Gives the part of the spectrum a soloed band covers. Types up to band stop have a lower edge and
// types from peak notch on have an upper one, so those between have both; the tests rely on the
// order of the shape constants. The edges lie 1/Q octaves apart around the frequency: 1000 Hz at Q
// 1 gives about 707 and 1414 Hz.
SoloRange getSoloRange (const FilterBandSettings& s)
{
    SoloRange r;
    r.hasUpperEdge = s.type >= peakNotchShape && s.type <= highPassShape;
    r.hasLowerEdge = s.type >= lowPassShape && s.type <= bandStopShape;

    const auto w = std::pow (2.0, 1.0 / s.q);
    const auto lower = s.frequency / std::sqrt (w);
    const auto upper = s.frequency * std::sqrt (w);
    // Both edges are held to 10 to 20000 Hz, so a band at 30000 Hz with Q 40 ends with both at
    // 20000.
    r.lowFrequency = juce::jlimit (10.0, 20000.0, lower);
    r.highFrequency = juce::jmax (juce::jlimit (10.0, 20000.0, upper), r.lowFrequency);
    return r;
}

//==============================================================================
EqualiserAudioProcessor::EqualiserAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo())
{
    // Bands count from 1 in names and IDs but from 0 in indices. The names are translated, the IDs
    // are not.
    for (int b = 1; b <= numBands; ++b)
    {
        auto name = [b] (const char* role) { return juce::translate ("Band") + " " + juce::String (b) + " " + juce::translate (role); };
        addParameter (name ("State"), "", 0, 2, 1, 1, 0);
        addParameter (name ("Frequency"), "Hz", 10, 30000, 0.001f, 0.2f, 440);
        addParameter (name ("Gain"), "dB", -30, 30, 0.001f, 1, 0, decibelText, decibelParse);
        addParameter (name ("Q"), "", 0.025f, 40, 0.001f, 0.2f, 1);
        addParameter (name ("Shape"), "", 0, 6, 1, 1, peakNotchShape);
        addParameter (name ("Slope"), "dB/Oct", 0, 8, 1, 1, 3);
    }

    addParameter (juce::translate ("Output Gain"), "dB", -48, 6, 0.001f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Solo Band"), "", -1, 4, 1, 1, -1);
    addParameter (juce::translate ("Solo Gain"), "dB", -48, 12, 0.001f, 1, 0, decibelText, decibelParse);
    addParameter (juce::translate ("Analyser Mode"), "", 0, 3, 1, 1, 3);

    getParameterState().state = createProgramTree();

    // Looked up by ID, so every parameter must have been added by now; an ID without a parameter
    // would leave a null entry.
    for (int i = 0; i < numParameters; ++i)
        parameterValues.add (getParameterState().getRawParameterValue (parameterIDs()[i]));

    juce::Array<float> program;

    // The values follow the role order: state, frequency, gain, Q, shape, slope. They differ from
    // the parameter defaults, for example 220 Hz here against 440.
    for (int b = 0; b < numBands; ++b)
        program.addArray ({ 0.0f, 220.0f, 0.0f, 1.0f, (float) peakNotchShape, 0.0f });

    // Output gain, solo band (-1 for none), solo gain and analyser mode, in index order after the
    // bands.
    program.addArray ({ 0.0f, -1.0f, 0.0f, 3.0f });

    addProgram ("EQ Prog 1", 1, program);
    addProgram ("EQ Prog 2", 1, program);
    setCurrentProgram (0);

    // Ready at 44.1 kHz before any host prepares it: designed, and every band taking its next
    // coefficients at once.
    prepareEffect ({ 44100.0, 512 });
    // The design needs the sample rate that the first prepare stores; the second puts the bands'
    // smoothing counters back to -1 after it.
    updateFiltersAndGains();
    prepareEffect ({ 44100.0, 512 });
}

EqualiserAudioProcessor::~EqualiserAudioProcessor() = default;

ProcessorInfo EqualiserAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Equaliser", 2, 2, "Eqsr");
}

// The reference points into the static ID list, so it stays valid after the call; an index out of
// range gives an empty text.
juce::StringRef EqualiserAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::StringRef (parameterIDs()[index]) : juce::StringRef ("");
}

// Stops at the shape, so the slope is left out, unlike in getFilterParameterIDs, which takes whole
// bands. A band out of range gives an empty list.
juce::StringArray EqualiserAudioProcessor::getBandParameterIDs (int band) const
{
    juce::StringArray ids;

    if (juce::isPositiveAndBelow (band, numBands))
        for (int role = stateRole; role <= shapeRole; ++role)
            ids.add (parameterIDs()[bandParameterIndex (band, role)]);

    return ids;
}

juce::StringArray EqualiserAudioProcessor::getFilterParameterIDs() const
{
    juce::StringArray ids;

    for (int i = 0; i < numBands * parametersPerBand; ++i)
        ids.add (parameterIDs()[i]);

    return ids;
}

// The range in Hz that the solo lets through, or { 0, 0 } when no band is soloed. It reads the
// settings last stored by updateBandFilters, not the parameters, so it follows a change once that
// has run.
std::pair<float, float> EqualiserAudioProcessor::getSoloDisplayRange() const
{
    const auto s = (int) std::nearbyint (valueOf (soloBandIndex));

    if (! juce::isPositiveAndBelow (s, numBands))
        return { 0.0f, 0.0f };

    const auto& settings = bands[s].settings;
    const auto r = getSoloRange (settings);

    if (! r.hasUpperEdge)
        return { (float) juce::jlimit (10.0, 20000.0, settings.frequency), 20000.0f };

    if (r.hasLowerEdge)
        return { (float) r.lowFrequency, (float) r.highFrequency };

    return { 10.0f, (float) juce::jmax (10.0, settings.frequency) };
}

// Adding a listener twice registers it once. The lock is the one prepareEffect holds while it
// notifies.
void EqualiserAudioProcessor::addSampleRateListener (BufferGenerator::Listener* l)
{
    const juce::ScopedLock sl (sampleRateListenerLock);
    sampleRateListeners.addIfNotAlreadyThere (l);
}

// Waits for a notification running on another thread, so the listener is not called from there
// once this returns.
void EqualiserAudioProcessor::removeSampleRateListener (BufferGenerator::Listener* l)
{
    const juce::ScopedLock sl (sampleRateListenerLock);
    sampleRateListeners.removeFirstMatchingValue (l);
}

//==============================================================================
void EqualiserAudioProcessor::updateBandFilters() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        FilterBandSettings s;
        s.sampleRate = sampleRate;
        s.enabled = (int) std::nearbyint (valueOf (bandParameterIndex (b, stateRole)));
        s.frequency = (double) valueOf (bandParameterIndex (b, frequencyRole));
        s.gain = valueOf (bandParameterIndex (b, gainRole));
        s.q = (double) valueOf (bandParameterIndex (b, qRole));
        s.type = (int) valueOf (bandParameterIndex (b, shapeRole));
        s.order = (int) valueOf (bandParameterIndex (b, slopeRole));

        auto& band = bands[b];

        // The sample rate is part of the record, so a new rate forces a redesign even when no
        // parameter has moved.
        if (s == band.settings)
            continue;

        const auto c = makeEqualiserCoefficients (s.sampleRate, s.frequency, s.q, s.gain, s.type);

        for (auto& f : band.filters)
            f.setCoefficients (c);

        // Stored only after the filters have their coefficients. The solo filters, the solo
        // display range and the enabled test in processEffectBlock all read this copy.
        band.settings = s;
    }
}

// Sets up the pair that isolates a band, from the settings updateBandFilters has just stored. A
// band with two edges gets the high-pass at the lower and the low-pass at the upper; a band with
// one edge uses a single filter at its own frequency. For 1000 Hz at Q 1 with both edges, that is
// a high-pass near 707 Hz and a low-pass near 1414 Hz.
void EqualiserAudioProcessor::updateSoloFilters (int soloBand) noexcept
{
    const auto& band = bands[juce::jlimit (0, numBands - 1, soloBand)].settings;
    const auto r = getSoloRange (band);
    const auto low = r.hasUpperEdge && r.hasLowerEdge ? r.lowFrequency : band.frequency;
    const auto high = r.hasUpperEdge && r.hasLowerEdge ? r.highFrequency : band.frequency;

    auto update = [this] (EqualiserBand& solo, double frequency, int shape, bool used)
    {
        FilterBandSettings s;
        s.sampleRate = sampleRate;
        s.frequency = frequency;
        s.q = 1.0;
        // The pass shapes take no gain; a constant keeps it from ever causing a redesign.
        s.gain = 1.0f;
        s.type = shape;
        s.order = 1;
        // An edge the band lacks turns its filter off, and processEffectBlock then skips it.
        s.enabled = used ? bandOn : bandOff;

        if (s == solo.settings)
            return;

        const auto c = makeEqualiserCoefficients (s.sampleRate, s.frequency, s.q, s.gain, s.type);

        for (auto& f : solo.filters)
            f.setCoefficients (c);

        solo.settings = s;
    };

    update (soloLowPass, high, lowPassShape, r.hasUpperEdge);
    update (soloHighPass, low, highPassShape, r.hasLowerEdge);
}

// Only sets the targets of the two gains; applyGainRamp moves the signal towards them.
void EqualiserAudioProcessor::updateFiltersAndGains() noexcept
{
    updateBandFilters();
    outputGain.setTarget (gainFactorOf (valueOf (outputGainIndex)));
    soloGain.setTarget (gainFactorOf (valueOf (soloGainIndex)));
}

// Feeds an analyser one channel and leaves the buffer as it is. Stereo is averaged, so a signal
// equal in both channels keeps its level; any other channel count pushes nothing.
void EqualiserAudioProcessor::pushMono (BufferGenerator& analyser, juce::AudioBuffer<float>& b, int numChannels) noexcept
{
    const auto numSamples = b.getNumSamples();

    if (numChannels == 1)
    {
        analyser.pushSamples (b.getReadPointer (0), numSamples);
    }
    else if (numChannels == 2)
    {
        ScratchBuffer mono (1, numSamples);
        auto* m = mono.buffer.getWritePointer (0);
        juce::FloatVectorOperations::add (m, b.getReadPointer (0), b.getReadPointer (1), numSamples);
        juce::FloatVectorOperations::multiply (m, 0.5f, numSamples);
        analyser.pushSamples (m, numSamples);
    }
}

void EqualiserAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const auto numSamples = block.numSamples;

    // Measured before any filter or gain, so the input meters show the signal as it arrived.
    measureBlockLevels (buffer, inputMeters, juce::jmin (2, block.numInputChannels));
    updateFiltersAndGains();

    const auto solo = (int) std::nearbyint (valueOf (soloBandIndex));
    const auto n = juce::jmin (2, block.numChannels);

    // Comes after the update, so even an empty block brings the filters and gain targets up to
    // date.
    if (numSamples <= 0 || n <= 0)
        return;

    pushMono (preAnalyser, buffer, n);

    // -1, or any other value that names no band, takes the normal path.
    if (! juce::isPositiveAndBelow (solo, numBands))
    {
        for (auto& band : bands)
            if (band.settings.enabled == bandOn)
                for (int c = 0; c < n; ++c)
                    band.filters[c].processSmoothed (buffer.getWritePointer (c), numSamples);
    }
    else
    {
        updateSoloFilters (solo);

        // The pair works on the unfiltered input, since no band has run in this branch: what is
        // heard is the band's range, not its effect. With both filters on, the two in series form
        // a band-pass.
        for (int c = 0; c < n; ++c)
            for (auto* s : { &soloLowPass, &soloHighPass })
                if (s->settings.enabled == bandOn)
                    s->filters[c].processSmoothed (buffer.getWritePointer (c), numSamples);

        applyGainRamp (soloGain, buffer.getArrayOfWritePointers(), n, numSamples);
    }

    // Tapped before the output gain, so that gain shows on the output meters but not in the
    // analyser.
    pushMono (postAnalyser, buffer, n);
    applyGainRamp (outputGain, buffer.getArrayOfWritePointers(), n, numSamples);

    measureBlockLevels (buffer, outputMeters, juce::jmin (2, block.numOutputChannels));
}

void EqualiserAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    sampleRate = setup.sampleRate;
    preAnalyser.prepare (setup.sampleRate, setup.blockSize);
    postAnalyser.prepare (setup.sampleRate, setup.blockSize);

    // 10 ms in whole samples, 441 at 44.1 kHz; a negative rate counts as 0.
    const auto smoothing = (int) std::floor (juce::jmax (0.0, setup.sampleRate) * 0.01);

    for (auto& band : bands)
    {
        for (auto& f : band.filters)
        {
            f.smoothingLength = smoothing;
            f.smoothingSamplesLeft = -1;
        }
    }

    // Nothing plays while preparing: the gains start where the parameters stand.
    outputGain.setTarget (gainFactorOf (valueOf (outputGainIndex)));
    soloGain.setTarget (gainFactorOf (valueOf (soloGainIndex)));
    outputGain.resetRamp (setup.sampleRate, 0.01);
    soloGain.resetRamp (setup.sampleRate, 0.01);

    // Listeners are told last, when the analysers, filters and gains already have the new rate.
    // The lock is held across the calls; it is re-entrant, and the loop runs backwards, so a
    // listener may remove itself from within its callback.
    const juce::ScopedLock sl (sampleRateListenerLock);

    for (int i = sampleRateListeners.size(); --i >= 0;)
        sampleRateListeners.getUnchecked (i)->sampleRateChanged (setup.sampleRate);
}

void EqualiserAudioProcessor::releaseResources()
{
    preAnalyser.releaseResources();
    postAnalyser.releaseResources();
}

// An editor of fixed size is returned bare, any other inside the resizable wrapper; the caller
// owns the one it gets.
juce::AudioProcessorEditor* EqualiserAudioProcessor::createEditor()
{
    auto* editor = new EqualiserAudioProcessorEditor (*this);

    if (hasFixedSizeEditor())
        return editor;

    return new ResizableAudioProcessorEditor (editor);
}

//==============================================================================
EqualiserFilterCollection::EqualiserFilterCollection (EqualiserAudioProcessor& p)
    : FilterCollection (p, [&p]
      {
          // The base class needs the IDs before the equaliser member is initialised, so they are
          // taken from the constructor's argument. The loop only changes the container type.
          juce::Array<juce::String> ids;

          for (auto& id : p.getFilterParameterIDs())
              ids.add (id);

          return ids;
      }()),
      equaliser (p)
{
}

// Maps a band's roles to parameter indices; the slope is not among those set.
FilterParameterIndices EqualiserFilterCollection::getParameterIndices (int b)
{
    FilterParameterIndices i;
    i.enabled = EqualiserAudioProcessor::bandParameterIndex (b, EqualiserAudioProcessor::stateRole);
    i.type = EqualiserAudioProcessor::bandParameterIndex (b, EqualiserAudioProcessor::shapeRole);
    i.frequency = EqualiserAudioProcessor::bandParameterIndex (b, EqualiserAudioProcessor::frequencyRole);
    i.q = EqualiserAudioProcessor::bandParameterIndex (b, EqualiserAudioProcessor::qRole);
    i.gain = EqualiserAudioProcessor::bandParameterIndex (b, EqualiserAudioProcessor::gainRole);
    return i;
}

// Designs with the function the audio path uses, including its frequency limits, so both get the
// same coefficients for the same settings. The last two arguments are ignored.
void EqualiserFilterCollection::updateFilter (BiquadFilter& filter, double rate, double frequency, double q, float gain,
                                              int type, int, int)
{
    filter.setCoefficients (makeEqualiserCoefficients (rate, frequency, q, gain, type));
}

} // namespace fervaline
