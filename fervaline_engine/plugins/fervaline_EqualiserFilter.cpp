/*
 * Turns twelve automatable parameters, three for each of four bands, into filter coefficients and
 * runs them over the audio block. A change to the saved state raises flags through a tree
 * listener; the next block takes the flags, redesigns the bands concerned and then filters. Moves
 * by automation are noticed through a version count instead. The response curve goes another way:
 * it sends an impulse through a cascade of its own and keeps the spectrum as a table.
 * initialiseFilter comes before playback, as it sets the rate the designs use.
 */
#include "fervaline_EqualiserFilter.h"
#include "../model/automation/fervaline_ParameterValueVersions.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <juce_dsp/juce_dsp.h>
#include <thread>

namespace fervaline_engine
{

//==============================================================================
EQAutomatableParameter::EQAutomatableParameter (const juce::String& paramID, const juce::String& name,
                                                AutomatableEditElement& o, juce::Range<float> range,
                                                int bandIndex, Kind k)
    : AutomatableParameter (paramID, name, o, range), band (bandIndex), kind (k)
{
}

juce::String EQAutomatableParameter::valueToString (float value) const
{
    switch (kind)
    {
        case Kind::hertz:    return juce::String (juce::roundToInt (value)) + " Hz";
        case Kind::decibel:  return juce::Decibels::toString (value, 2, -100.0f);
        case Kind::q:        break;
    }

    return juce::String (value, 3);
}

// Each kind parses in its own way, then all share the last step. With a range of 20 to 20000,
// "50000 Hz" comes back as 20000 and an empty text, read as 0, as 20.
float EQAutomatableParameter::stringToValue (const juce::String& text) const
{
    float value = 0.0f;

    switch (kind)
    {
        // The decimal point stays, so "150.5 Hz" is not read as 1505.
        case Kind::hertz:    value = text.retainCharacters ("0123456789.").getFloatValue(); break;
        case Kind::decibel:  value = parseDecibelString (text); break;
        case Kind::q:        value = text.getFloatValue(); break;
    }

    // The finite test comes before the clip because comparisons with NaN are false, so clipping
    // alone would let it through.
    return std::isfinite (value) ? valueRange.clipValue (value) : valueRange.getStart();
}

//==============================================================================
struct EqualiserFilter::PropertyWatcher  : private juce::ValueTree::Listener
{
    // JUCE ties a listener to the ValueTree object it was added through, so the watcher registers
    // on its own handle and leaves through the same one.
    PropertyWatcher (EqualiserFilter& o)  : owner (o), state (o.state)   { state.addListener (this); }
    ~PropertyWatcher() override                                         { state.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        // JUCE reports changes in child trees here too; only those of the filter's own tree count.
        if (v == state)
            owner.propertyChanged (id);
    }

    EqualiserFilter& owner;
    juce::ValueTree state;
};

namespace
{
    // Indexed by band number and used both as the fallback for a value that is not finite and as
    // the target of resetToDefaults. The numbers match the defaults given to referTo in the
    // constructor; change both together, or a reset would differ from a new plug-in.
    struct BandDefaults
    {
        float frequency, gainDb, q;
    };

    constexpr BandDefaults bandDefaults[] = { { 80.0f, 0.0f, 0.5f },      // low shelf
                                              { 3000.0f, 0.0f, 0.5f },    // mid 1
                                              { 5000.0f, 0.0f, 0.5f },    // mid 2
                                              { 17000.0f, 0.0f, 0.5f } }; // high shelf

    constexpr int kindIndex (EQAutomatableParameter::Kind k)    { return static_cast<int> (k); }

    // Parameter ranges: an out-of-range or NaN value from a file never reaches the designs.
    float sanitise (float value, juce::Range<float> range, float fallback)
    {
        return std::isfinite (value) ? range.clipValue (value) : fallback;
    }
}

// The order matters: the saved values are bound to the tree first, then the parameters attach to
// them, and the watcher starts last, when everything its callback touches exists.
EqualiserFilter::EqualiserFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    loFreq.referTo (state, IDs::loFreq, um, 80.0f);
    loGain.referTo (state, IDs::loGain, um, 0.0f);
    loQ.referTo (state, IDs::loQ, um, 0.5f);
    hiFreq.referTo (state, IDs::hiFreq, um, 17000.0f);
    hiGain.referTo (state, IDs::hiGain, um, 0.0f);
    hiQ.referTo (state, IDs::hiQ, um, 0.5f);
    midFreq1.referTo (state, IDs::midFreq1, um, 3000.0f);
    midGain1.referTo (state, IDs::midGain1, um, 0.0f);
    midQ1.referTo (state, IDs::midQ1, um, 0.5f);
    midFreq2.referTo (state, IDs::midFreq2, um, 5000.0f);
    midGain2.referTo (state, IDs::midGain2, um, 0.0f);
    midQ2.referTo (state, IDs::midQ2, um, 0.5f);
    phaseInvert.referTo (state, IDs::phaseInvert, um, false);
    phaseInvertForPlayback.follow (phaseInvert);

    using Kind = EQAutomatableParameter::Kind;
    // These limits hold for typed text and for values on their way to a design; 20 dB either way
    // means a gain factor between 0.1 and 10.
    const juce::Range<float> hz { 20.0f, 20000.0f }, db { -20.0f, 20.0f }, q { 0.1f, 4.0f };

    // The ids keep "Low-pass" and "High-pass": stored automation refers to them.
    addBandParameter ("Low-pass freq",  TRANS ("Low-shelf freq"),  hz, 0, Kind::hertz,   loFreq);
    addBandParameter ("Low-pass gain",  TRANS ("Low-shelf gain"),  db, 0, Kind::decibel, loGain);
    addBandParameter ("Low-pass Q",     TRANS ("Low-shelf Q"),     q,  0, Kind::q,       loQ);
    addBandParameter ("Mid freq 1",     TRANS ("Mid freq 1"),      hz, 1, Kind::hertz,   midFreq1);
    addBandParameter ("Mid gain 1",     TRANS ("Mid gain 1"),      db, 1, Kind::decibel, midGain1);
    addBandParameter ("Mid Q 1",        TRANS ("Mid Q 1"),         q,  1, Kind::q,       midQ1);
    addBandParameter ("Mid freq 2",     TRANS ("Mid freq 2"),      hz, 2, Kind::hertz,   midFreq2);
    addBandParameter ("Mid gain 2",     TRANS ("Mid gain 2"),      db, 2, Kind::decibel, midGain2);
    addBandParameter ("Mid Q 2",        TRANS ("Mid Q 2"),         q,  2, Kind::q,       midQ2);
    addBandParameter ("High-pass freq", TRANS ("High-shelf freq"), hz, 3, Kind::hertz,   hiFreq);
    addBandParameter ("High-pass gain", TRANS ("High-shelf gain"), db, 3, Kind::decibel, hiGain);
    addBandParameter ("High-pass Q",    TRANS ("High-shelf Q"),    q,  3, Kind::q,       hiQ);

    for (auto& d : bandDirty)
        d = true;

    // Order 10 means 2 to the power 10 = 1024 points and has to agree with fftSize.
    fft = std::make_unique<juce::dsp::FFT> (10);
    propertyWatcher = std::make_unique<PropertyWatcher> (*this);
}

EqualiserFilter::~EqualiserFilter()
{
    // No tree callback may reach the filter once its members start to go.
    propertyWatcher.reset();

    // Before the saved values go: someone may still hold a parameter.
    for (auto& p : bandParameters)
        p = nullptr;

    deleteAutomatableParameters();
}

EQAutomatableParameter* EqualiserFilter::addBandParameter (const juce::String& id, const juce::String& name,
                                                           juce::Range<float> range, int band,
                                                           EQAutomatableParameter::Kind kind,
                                                           juce::CachedValue<float>& value)
{
    juce::ReferenceCountedObjectPtr<EQAutomatableParameter> p (new EQAutomatableParameter (id, name, *this, range, band, kind));
    addAutomatableParameter (p.get());
    p->attachToCurrentValue (value);
    // Band 2's Q, for example, lands at 2 * 3 + 2 = 8, where getParameter looks for it. This
    // reference keeps the parameter alive after the local pointer goes.
    bandParameters[(size_t) (band * 3 + kindIndex (kind))] = p;
    return p.get();
}

EQAutomatableParameter* EqualiserFilter::getParameter (int band, EQAutomatableParameter::Kind kind) const
{
    // Callers must pass 0 to 3: the assertion is there only in debug builds.
    jassert (juce::isPositiveAndBelow (band, numBands));
    return bandParameters[(size_t) (band * 3 + kindIndex (kind))].get();
}

//==============================================================================
void EqualiserFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, loFreq, loGain, loQ, hiFreq, hiGain, hiQ,
                                  midFreq1, midGain1, midQ1, midFreq2, midGain2, midQ2, phaseInvert);
}

// Any property of the tree marks the response table stale, but a band is flagged only for its own
// three. phaseInvert flags none, since it leaves the coefficients alone.
void EqualiserFilter::propertyChanged (const juce::Identifier& id)
{
    responseDirty = true;

    if (id == IDs::loFreq || id == IDs::loGain || id == IDs::loQ)                 bandDirty[0] = true;
    else if (id == IDs::midFreq1 || id == IDs::midGain1 || id == IDs::midQ1)      bandDirty[1] = true;
    else if (id == IDs::midFreq2 || id == IDs::midGain2 || id == IDs::midQ2)      bandDirty[2] = true;
    else if (id == IDs::hiFreq || id == IDs::hiGain || id == IDs::hiQ)            bandDirty[3] = true;
}

// Gives a band's values ready for a design: finite, in range and with the frequency capped for the
// current rate. At 32 kHz the cap is 0.49 * 32000 = 15680 Hz; at 44.1 kHz it is 21609 Hz and has
// no effect, as the range ends at 20000.
EqualiserFilter::BandValues EqualiserFilter::getBandValues (int band) const
{
    using Kind = EQAutomatableParameter::Kind;
    const auto& d = bandDefaults[band];
    auto read = [this, band] (Kind k, float fallback)
    {
        auto* p = getParameter (band, k);
        return sanitise (p->getCurrentValue(), p->valueRange, fallback);
    };

    BandValues v;
    v.frequency = read (Kind::hertz, d.frequency);
    v.gainDb = read (Kind::decibel, d.gainDb);
    v.q = read (Kind::q, d.q);

    // The designs need a frequency below half the rate (the 17 kHz default shelf at 32 kHz
    // would otherwise be unstable).
    v.frequency = juce::jmin (v.frequency, 0.49f * coefficientSampleRate);
    return v;
}

juce::IIRCoefficients EqualiserFilter::designBand (int band, const BandValues& values) const
{
    const double rate = coefficientSampleRate;
    // JUCE's designs take a linear factor: +20 dB becomes 10, -20 dB becomes 0.1 and 0 dB becomes
    // 1.
    const double gain = std::pow (10.0, values.gainDb / 20.0);

    return band == 0 ? juce::IIRCoefficients::makeLowShelf (rate, values.frequency, values.q, (float) gain)
         : band == 3 ? juce::IIRCoefficients::makeHighShelf (rate, values.frequency, values.q, (float) gain)
                     : juce::IIRCoefficients::makePeakFilter (rate, values.frequency, values.q, (float) gain);
}

// Redesigns a band if its flag is up, or if the parameters' version moved and the band's values
// differ from those in use. When neither holds, the loop costs one flag read per band.
void EqualiserFilter::updateCoefficients()
{
    // Automation moves the parameters without touching the tree, so the values in use are
    // compared as well as the flags; reading the twelve parameters costs a cache miss each on
    // the audio thread, so they are read only when one of them stored a value.
    const auto version = ParameterValueVersions::get (*this);
    const bool valuesMayHaveMoved = ! haveValuesInUse || version != valuesVersionInUse;
    valuesVersionInUse = version;
    haveValuesInUse = true;

    for (int band = 0; band < numBands; ++band)
    {
        auto& flag = bandDirty[(size_t) band];
        // The plain load comes first so that a lowered flag costs no atomic write. The flag is
        // taken before the values are read: one raised in the meantime stays up for the next
        // block.
        const bool dirty = flag.load (std::memory_order_relaxed) && flag.exchange (false);

        if (! (dirty || valuesMayHaveMoved))
            continue;

        const auto values = getBandValues (band);

        // A raised flag redesigns even when the values are equal. After a change of rate they can
        // be the same while the coefficients are not, and initialiseFilter relies on this.
        if (! dirty && values == valuesInUse[(size_t) band])
            continue;

        valuesInUse[(size_t) band] = values;
        filters.setCoefficients (band, designBand (band, values));
    }
}

juce::IIRCoefficients EqualiserFilter::getBandCoefficients (int band)
{
    return designBand (band, getBandValues (band));
}

//==============================================================================
void EqualiserFilter::initialiseFilter (const NodePrepareInfo& info)
{
    filters.reset();

    // A rate that is not above zero is ignored and the last one stays, 44100 at first. The
    // response table goes stale with the rate because its positions are fractions of half of it.
    if ((float) info.sampleRate != coefficientSampleRate && info.sampleRate > 0.0)
    {
        coefficientSampleRate = (float) info.sampleRate;
        responseDirty = true;
    }

    // Raised whether or not the rate changed, so the update below designs every band and the first
    // block finds them ready.
    for (auto& d : bandDirty)
        d = true;

    updateCoefficients();
}

void EqualiserFilter::fetchOwnBlockStateAhead() const noexcept
{
    prefetchForWriting (&bandDirty);
    prefetchForWriting (&valuesInUse);
    phaseInvertForPlayback.fetchAhead();
    filters.fetchAhead();
}

void EqualiserFilter::applyToBuffer (const NodeRenderContext& rc)
{
    // Without a buffer the flags stay up for the next block that has one.
    if (rc.destBuffer == nullptr)
        return;

    updateCoefficients();

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int start = rc.bufferStartSample, num = rc.bufferNumSamples;
    addAntiDenormalNoise (buffer, start, num);

    // Asks the values in use, which the coefficients came from, and not the parameters, which may
    // have moved since.
    for (int band = 0; band < numBands; ++band)
        filters.setActive (band, valuesInUse[(size_t) band].gainDb != 0.0f);

    if (filters.isAnyActive() && buffer.getNumChannels() > 0 && num > 0)
    {
        buffer.setNotClear();
        filters.process (buffer.getWritePointer (0, start),
                         buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr, num);
    }

    // Kept outside the test above, so the switch works with all bands flat.
    if (phaseInvertForPlayback.get())
        for (int ch = buffer.getNumChannels(); --ch >= 0;)
            juce::FloatVectorOperations::negate (buffer.getWritePointer (ch, start), buffer.getReadPointer (ch, start), num);
}

//==============================================================================
void EqualiserFilter::rebuildResponseTable()
{
    // Cleared first, so a flat equaliser leaves the table empty, which getResponseGainDb answers
    // with 0 dB at any frequency.
    responseTable.clear();

    // Designed here from the parameters, as the next block will design them: the filters that
    // play belong to the audio thread.
    BiquadCascade impulseFilters;
    bool anyBandOn = false;

    for (int band = 0; band < numBands; ++band)
    {
        const auto values = getBandValues (band);
        impulseFilters.setCoefficients (band, designBand (band, values));
        impulseFilters.setActive (band, values.gainDb != 0.0f);
        anyBandOn = anyBandOn || values.gainDb != 0.0f;
    }

    if (! anyBandOn)
        return;     // flat: stays dirty, so the next change rebuilds

    // The bands in use, with fresh state, one after the other on the same array.
    std::vector<float> work (2056, 0.0f);
    // A single 1 followed by zeros has a flat spectrum of magnitude 1, so what the transform shows
    // is the filters' own response.
    work[0] = 1.0f;

    impulseFilters.process (work.data(), nullptr, fftSize);

    // Works in place and needs room for 2 * 1024 floats. The result is pairs of real and imaginary
    // parts, two floats to a bin.
    fft->performRealOnlyForwardTransform (work.data());

    // Every bin below 128, every third up to 255 and every sixth above that make 214 points
    // instead of 512, densest at the low end.
    for (int b = 0; b < fftSize / 2; b += (b < 128 ? 1 : b < 256 ? 3 : 6))
    {
        // The magnitude: the real part alone would follow the phase, not the level.
        const auto v = std::hypot (work[(size_t) (2 * b)], work[(size_t) (2 * b + 1)]);
        // Levels are held between -40 and +20 dB. The floor also keeps zero away from the
        // logarithm, and two bands at +20 dB on the same frequency still read as +20.
        const auto level = v < 0.01f ? -40.0f : 20.0f * std::log10 (juce::jmin (v, 10.0f));
        responseTable.push_back ({ (float) b / 512.0f, level });
    }

    responseDirty = false;
    std::this_thread::yield();
}

// Finds the last point at or below the frequency and runs a cubic through it and its neighbours.
// 1000 Hz at 44.1 kHz gives x = 1000 / 22050 = 0.0454, about bin 23.2, so the points for bins 23
// and 24 enclose it with mu near 0.22.
float EqualiserFilter::getResponseGainDb (float frequencyHz)
{
    if (responseDirty)
        rebuildResponseTable();

    if (responseTable.empty())
        return 0.0f;

    const float x = frequencyHz / (0.5f * coefficientSampleRate);
    const int last = (int) responseTable.size() - 1;
    int i = last;

    while (i >= 0 && responseTable[(size_t) i].position > x)
        --i;

    // A frequency below zero ends up here, as the first point sits at 0.
    if (i < 0)
        return responseTable.front().level;

    if (i == last)
        return responseTable.back().level;

    const auto& p1 = responseTable[(size_t) i];
    const auto& p2 = responseTable[(size_t) i + 1];
    // At either end of the table the edge point stands in for the outer neighbour that isn't
    // there.
    const float y0 = responseTable[(size_t) juce::jmax (i - 1, 0)].level;
    const float y1 = p1.level, y2 = p2.level;
    const float y3 = responseTable[(size_t) juce::jmin (i + 2, last)].level;
    const float mu = (x - p1.position) / (p2.position - p1.position);
    // With mu = 0 the polynomial gives y1 and with mu = 1 it gives y2, so neighbouring segments
    // meet without a step.
    const float a0 = y3 - y2 - y0 + y1;
    const float a1 = y0 - y1 - a0;
    const float a2 = y2 - y0;
    return ((a0 * mu + a1) * mu + a2) * mu + y1;
}

void EqualiserFilter::resetToDefaults()
{
    using Kind = EQAutomatableParameter::Kind;
    constexpr int order[] = { 0, 3, 1, 2 };     // low, high, mid 1, mid 2

    for (int band : order)
    {
        const auto& d = bandDefaults[band];
        getParameter (band, Kind::decibel)->applyNewValue (d.gainDb, false);
        getParameter (band, Kind::hertz)->applyNewValue (d.frequency, false);
        getParameter (band, Kind::q)->applyNewValue (d.q, false);
    }

    // Set here as well, so the curve is rebuilt even if the reset changes no tree property.
    responseDirty = true;
}

} // namespace fervaline_engine
