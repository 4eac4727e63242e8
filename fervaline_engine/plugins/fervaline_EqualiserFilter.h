#pragma once

#include "fervaline_AudioFilter.h"
#include "fervaline_BiquadCascade.h"
#include "../utilities/fervaline_AudioThreadValue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <memory>
#include <vector>

namespace juce::dsp { class FFT; }

namespace fervaline_engine
{

//==============================================================================
/**
    A band parameter of the equaliser: knows its band (0 low shelf, 1 and 2 peaks, 3 high
    shelf) and whether it holds a frequency, a gain or a Q, which sets its text and parsing.

    Owned (by reference count) by its EqualiserFilter. Message thread.
*/
class EQAutomatableParameter  : public AutomatableParameter
{
public:
    enum class Kind { hertz, decibel, q };

    EQAutomatableParameter (const juce::String& paramID, const juce::String& name,
                            AutomatableEditElement& owner, juce::Range<float> valueRange,
                            int band, Kind);

    /** "80 Hz", "+3.00 dB", "0.500". */
    juce::String valueToString (float value) const override;

    /** Frequencies keep their digits and decimal point ("150.5 Hz" reads 150.5); gains read as
        decibel texts; Qs as numbers. The result lies in the parameter's range. */
    float stringToValue (const juce::String& text) const override;

    const int band;
    const Kind kind;
};

//==============================================================================
/**
    The four-band equaliser (type "4bandEq"): a low shelf, two peaks and a high shelf in series
    on up to two channels, with a phase-invert switch. Property changes only set flags; the
    playing coefficients are made lazily before the next block, by the thread that processes the
    plug-in alone, so a block takes no lock. The response curve and getBandCoefficients design
    their own from the same parameters.
    A band whose gain is exactly 0 dB is skipped and keeps its filter state. The bands run as one
    BiquadCascade: our transposed direct form II sections, all bands of both channels in one
    pass, with the same results as one toolkit IIR filter per band and channel.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread, the response curve
    (getResponseGainDb) and everything else on the message thread.
*/
class EqualiserFilter  : public AudioFilter
{
public:
    explicit EqualiserFilter (const FilterCreationInfo&);
    ~EqualiserFilter() override;

    static const char* getPluginName()      { return "4bandEq"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("4-Band Equaliser"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return "EQ"; }
    juce::String getDescription() override                  { return TRANS ("4-Band Equaliser Plugin"); }
    juce::String getHelpTextKey() const override            { return getName() + "$equaliserplugin"; }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The level in dB of all bands together at the frequency, from the band filters themselves
        (an impulse through them and an FFT, kept in a table until something changes). Message
        thread. */
    float getResponseGainDb (float frequencyHz);

    /** Puts every band back to its default through the parameters (with undo). */
    void resetToDefaults();

    static constexpr int numBands = 4;

    /** The band's frequency, gain or Q parameter. */
    EQAutomatableParameter* getParameter (int band, EQAutomatableParameter::Kind) const;

    /** The coefficients the band's values give, which the next block plays with (for tests
        and views). Message thread. */
    juce::IIRCoefficients getBandCoefficients (int band);

    juce::CachedValue<float> loFreq, loGain, loQ, hiFreq, hiGain, hiQ,
                             midFreq1, midGain1, midQ1, midFreq2, midGain2, midQ2;
    juce::CachedValue<bool> phaseInvert;
    AudioThreadValue<bool> phaseInvertForPlayback;

protected:
    void fetchOwnBlockStateAhead() const noexcept override;

private:
    //==============================================================================
    struct BandValues
    {
        float frequency = 0.0f, gainDb = 0.0f, q = 0.0f;
        bool operator== (const BandValues&) const = default;
    };

    struct ResponsePoint
    {
        float position, level;
    };

    struct PropertyWatcher;

    // Index band * 3 + kind (frequency, gain, Q).
    std::array<juce::ReferenceCountedObjectPtr<EQAutomatableParameter>, numBands * 3> bandParameters;
    std::vector<ResponsePoint> responseTable;
    float coefficientSampleRate = 44100.0f;
    bool responseDirty = true;

    // Sections 0 low shelf, 1 and 2 peaks, 3 high shelf, on both channels.
    BiquadCascade filters;
    std::array<BandValues, numBands> valuesInUse;
    juce::uint32 valuesVersionInUse = 0;    // the parameters' version when valuesInUse were read
    bool haveValuesInUse = false;
    std::unique_ptr<juce::dsp::FFT> fft;
    static constexpr int fftSize = 1024;
    std::array<std::atomic<bool>, numBands> bandDirty;     // set by the message thread, taken by the audio thread
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    EQAutomatableParameter* addBandParameter (const juce::String& id, const juce::String& name,
                                              juce::Range<float>, int band, EQAutomatableParameter::Kind,
                                              juce::CachedValue<float>&);
    BandValues getBandValues (int band) const;
    juce::IIRCoefficients designBand (int band, const BandValues&) const;

    /** Brings the playing filters to the parameters. The thread that processes the plug-in
        (or initialiseFilter, under the processing lock). */
    void updateCoefficients();
    void propertyChanged (const juce::Identifier&);
    void rebuildResponseTable();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserFilter)
};

} // namespace fervaline_engine
