/*
 * Compresses audio in place: a fast envelope of the input is smoothed with attack and release, and
 * the smoothed level sets one gain for both channels. The constructor binds the saved values to
 * the state tree and exposes six of them as parameters. For a block, applyToBuffer takes
 * coefficients and gains from getSettings, which derives them from those parameters and keeps them
 * until something changes. The envelope and smoothed level carry over between blocks until
 * initialiseFilter zeroes them.
 */
#include "fervaline_CompressorFilter.h"
#include "../model/automation/fervaline_ParameterValueVersions.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

//==============================================================================
// Refreshes the property panels when the trigger switch changes: it shows or hides the
// side-chain gain.
struct CompressorFilter::PropertyWatcher  : private juce::ValueTree::Listener
{
    PropertyWatcher (CompressorFilter& o)  : owner (o), state (o.state)   { state.addListener (this); }
    ~PropertyWatcher() override                                          { state.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        // Listeners also hear changes in child trees, so the tree is compared as well as the
        // property.
        if (v == state && id == IDs::sidechainTrigger)
            SelectionManager::refreshManagersShowing (&owner);
    }

    CompressorFilter& owner;
    // A handle of its own on the same tree: JUCE ties a listener to the ValueTree object it was
    // added to, so this one has to live as long as the watcher.
    juce::ValueTree state;
};

namespace
{
    // Clipping alone would let NaN through, since it is neither below nor above a limit. Infinity
    // also takes the fallback instead of the nearest end of the range.
    float finiteOr (float value, float fallback)     { return std::isfinite (value) ? value : fallback; }

    juce::String decibelText (float dB)              { return juce::Decibels::toString (dB, 2, -100.0f); }

    std::function<float (const juce::String&)> clippedNumber (juce::Range<float> range)
    {
        return [range] (const juce::String& text) { return range.clipValue (finiteOr (text.getFloatValue(), range.getStart())); };
    }

    std::function<float (const juce::String&)> clippedDecibels (juce::Range<float> range)
    {
        return [range] (const juce::String& text) { return range.clipValue (finiteOr (parseDecibelString (text), range.getStart())); };
    }
}

CompressorFilter::CompressorFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    threshold.referTo (state, IDs::threshold, um, 0.5011872f);
    ratio.referTo (state, IDs::ratio, um, 0.5f);
    attackMs.referTo (state, IDs::attack, um, 100.0f);
    releaseMs.referTo (state, IDs::release, um, 100.0f);
    outputDb.referTo (state, IDs::outputDb, um, 0.0f);
    inputDb.referTo (state, IDs::inputDb, um, 0.0f);
    sidechainTrigger.referTo (state, IDs::sidechainTrigger, um, false);
    sidechainTriggerForPlayback.follow (sidechainTrigger);

    const juce::Range<float> thresholdRange { 0.01f, 1.0f }, ratioRange { 0.0f, 0.95f },
                             attackRange { 0.3f, 200.0f }, releaseRange { 10.0f, 300.0f },
                             outputRange { -10.0f, 24.0f }, inputRange { -24.0f, 24.0f };

    thresholdParam = createParameter ("threshold", TRANS ("Threshold"), thresholdRange);
    thresholdParam->valueToStringFunction = [] (float v) { return gainToDecibelString (v); };
    thresholdParam->stringToValueFunction = [thresholdRange] (const juce::String& text)
    {
        if (text.containsIgnoreCase ("INF"))
            return 0.0f;

        // A parsed -6 becomes 10^(-0.3), about 0.501; +6 would be about 1.995 and is clipped to 1.
        return thresholdRange.clipValue (finiteOr (std::pow (10.0f, parseDecibelString (text) * 0.05f), 1.0f));
    };

    ratioParam = createParameter ("ratio", TRANS ("Ratio"), ratioRange);
    ratioParam->valueToStringFunction = [] (float v)
    {
        // The parameter holds the slope, the reciprocal of the ratio shown: 0.5 reads as 2.00 : 1.
        // Near 0 the division is avoided.
        return (v > 0.001f ? juce::String (1.0f / v, 2) : juce::String ("INF")) + " : 1";
    };
    ratioParam->stringToValueFunction = clippedNumber (ratioRange);

    auto msText = [] (float v) { return juce::String (v, 1) + " ms"; };

    attackParam = createParameter ("attack", TRANS ("Attack"), attackRange);
    attackParam->valueToStringFunction = msText;
    attackParam->stringToValueFunction = clippedNumber (attackRange);

    releaseParam = createParameter ("release", TRANS ("Release"), releaseRange);
    releaseParam->valueToStringFunction = msText;
    releaseParam->stringToValueFunction = clippedNumber (releaseRange);

    outputGainParam = createParameter ("output gain", TRANS ("Output gain"), outputRange);
    outputGainParam->valueToStringFunction = decibelText;
    outputGainParam->stringToValueFunction = clippedDecibels (outputRange);

    inputGainParam = createParameter ("input gain", TRANS ("Sidechain gain"), inputRange);
    inputGainParam->valueToStringFunction = decibelText;
    inputGainParam->stringToValueFunction = clippedDecibels (inputRange);

    thresholdParam->attachToCurrentValue (threshold);
    ratioParam->attachToCurrentValue (ratio);
    attackParam->attachToCurrentValue (attackMs);
    releaseParam->attachToCurrentValue (releaseMs);
    outputGainParam->attachToCurrentValue (outputDb);
    inputGainParam->attachToCurrentValue (inputDb);

    propertyWatcher = std::make_unique<PropertyWatcher> (*this);
}

CompressorFilter::~CompressorFilter()
{
    // Stops the tree callbacks first, so that none reaches an owner that is being taken apart.
    propertyWatcher.reset();

    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

void CompressorFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, threshold, ratio, attackMs, releaseMs, outputDb, inputDb, sidechainTrigger);
}

void CompressorFilter::getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const
{
    // Either list may be null. The order matches the channels applyToBuffer reads: 0, 1 and 2.
    if (ins != nullptr)
        ins->addArray ({ TRANS ("Left"), TRANS ("Right"), TRANS ("Sidechain Trigger") });

    if (outs != nullptr)
        outs->addArray ({ TRANS ("Left"), TRANS ("Right") });
}

void CompressorFilter::setThreshold (float amplitude)
{
    thresholdParam->applyNewValue (juce::jlimit (0.01f, 1.0f, amplitude), false);
}

void CompressorFilter::setRatio (float slope)
{
    // The floor of 0.05 is a 20 : 1 ratio; slope 0, full limiting, lies in the parameter's range
    // but cannot be set from here.
    ratioParam->applyNewValue (juce::jlimit (0.05f, 1.0f, slope), false);
}

double CompressorFilter::timeToCoefficient (double milliseconds, double sampleRate)
{
    // Solves c^n = 0.01, where n is the time in samples and 0.01 the part of a step still left
    // after it. For 100 ms at 44100 Hz, n is 4410 and c about 0.99896. Time and rate must be above
    // zero.
    return std::pow (10.0, std::log10 (0.01) / (milliseconds * sampleRate / 1000.0));
}

void CompressorFilter::initialiseFilter (const NodePrepareInfo&)
{
    envelope = 0.0f;
    smoothedLevel = 0.0;
}

//==============================================================================
const CompressorFilter::Settings& CompressorFilter::getSettings()
{
    const auto version = ParameterValueVersions::get (*this);
    const double fs = getSampleRate();

    // A new rate must also remake the settings, because the same milliseconds then span a
    // different number of samples.
    if (haveSettings && version == settingsVersion && fs == settingsRate)
        return settings;

    haveSettings = true;
    settingsVersion = version;
    settingsRate = fs;

    // Values from a file may lie outside the ranges or be NaN: each is brought back into its
    // parameter's range, so the detector never runs on a broken number.
    auto value = [] (const AutomatableParameter& p, float fallback)
    {
        return p.valueRange.clipValue (finiteOr (p.getCurrentValue(), fallback));
    };

    settings.attack = timeToCoefficient (value (*attackParam, 100.0f), fs);
    settings.release = timeToCoefficient (value (*releaseParam, 100.0f), fs);
    settings.makeUp = std::pow (10.0f, value (*outputGainParam, 0.0f) * 0.05f);
    settings.keyGain = std::pow (10.0f, value (*inputGainParam, 0.0f) * 0.05f);
    settings.threshold = value (*thresholdParam, 0.5011872f);
    settings.slope = value (*ratioParam, 0.5f);
    return settings;
}

void CompressorFilter::fetchOwnBlockStateAhead() const noexcept
{
    prefetchForWriting (&settings);
    prefetchForWriting (&envelope);
    sidechainTriggerForPlayback.fetchAhead();
}

void CompressorFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    if (rc.destBuffer->getNumChannels() > 3)
        rc.setNumChannels (3);

    auto& buffer = *rc.destBuffer;
    const int numChannels = buffer.getNumChannels();

    if (numChannels == 0 || rc.bufferNumSamples <= 0)
        return;

    const auto& s = getSettings();
    const double a = s.attack, r = s.release, T = s.threshold, k = s.slope;
    const float makeUp = s.makeUp, keyGain = s.keyGain;

    const int start = rc.bufferStartSample, num = rc.bufferNumSamples;
    const bool mono = numChannels == 1;
    auto* left = buffer.getWritePointer (0, start);
    auto* right = mono ? left : buffer.getWritePointer (1, start);
    // In mono, or without a third channel, the detector follows the signal itself even with the
    // trigger on.
    const float* key = (! mono && sidechainTriggerForPlayback.get() && numChannels > 2) ? buffer.getReadPointer (2, start) : nullptr;

    // One loop, no calls per sample: it is the hot path of every compressed track.
    double level = smoothedLevel;
    float stored = envelope;

    for (int i = 0; i < num; ++i)
    {
        // The envelope mixes about a tenth of the new input with 0.9 of the old, so a steady
        // rectified input settles at its own level. In stereo, channels of opposite sign cancel in
        // the sum and do not raise it.
        float e, l = left[i], rr = right[i];

        if (mono)
        {
            // The stored envelope is flushed of tiny values; this sample uses it unflushed.
            e = std::abs (l) * 0.100000024f + stored * 0.9f;
            stored = (e + 0.1f) - 0.1f;
        }
        else
        {
            l = (l + 1.0f) - 1.0f;
            rr = (rr + 1.0f) - 1.0f;

            if (key != nullptr)
                e = std::abs (key[i] * keyGain) * 0.100000024f + stored * 0.9f;
            else
                e = std::abs (l + rr) * 0.050000012f + stored * 0.9f;   // half weight: the mid signal

            // Adding and subtracting 0.1 rounds values under about 4e-9 to zero, so a decaying
            // envelope does not linger in slow denormal numbers.
            e = (e + 0.1f) - 0.1f;
            stored = e;
        }

        // The choice rests on the envelope against the threshold, not on whether the level is
        // rising: attack applies while e is above T, release otherwise. A coefficient near 1 keeps
        // most of the old distance to e.
        level = (level - e) * (e > T ? a : r) + e;
        // Above T the excess is scaled by the slope: level 1, T 0.5 and k 0.5 give a gain of 0.75
        // before make-up. T is at least 0.01, so this division never meets zero.
        const float g = level > T ? (float) (makeUp * ((level - T) * k + T) / level) : makeUp;

        left[i] = g * l;

        if (! mono)
            right[i] = g * rr;
    }

    // Written back once per block, so that the next block continues the detector without a jump in
    // gain.
    envelope = stored;
    smoothedLevel = level;
}

} // namespace fervaline_engine
