/*
 * Runs the reverberator in place on one or two channels and skips it while there is nothing to
 * hear. Each block takes the six parameter values, passes them on if they changed, and is
 * processed unless both the input and the inside of the reverb are quiet. The inside is judged
 * from the output: followOutput counts silent output samples against a length that
 * initialiseFilter works out from the sample rate, so that call has to come before the first
 * block.
 */
#include "fervaline_ReverbFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    // Cuts off rather than rounds: 0.456 shows as 45%.
    juce::String percentText (float v)      { return juce::String ((int) (v * 100.0f)) + "%"; }

    bool operator!= (const juce::Reverb::Parameters& a, const juce::Reverb::Parameters& b) noexcept
    {
        return a.roomSize != b.roomSize || a.damping != b.damping || a.wetLevel != b.wetLevel
                || a.dryLevel != b.dryLevel || a.width != b.width || a.freezeMode != b.freezeMode;
    }
}

ReverbFilter::ReverbFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    roomSize.referTo (state, IDs::roomSize, um, 0.3f);
    damp.referTo (state, IDs::damp, um, 0.5f);
    wet.referTo (state, IDs::wet, um, 0.33333334f);
    dry.referTo (state, IDs::dry, um, 0.5f);
    width.referTo (state, IDs::width, um, 1.0f);
    mode.referTo (state, IDs::mode, um, 0.0f);

    const juce::Range<float> unit { 0.0f, 1.0f };
    auto add = [this, unit] (const char* id, const juce::String& name, std::function<juce::String (float)> text)
    {
        auto* p = createParameter (id, name, unit);
        p->valueToStringFunction = std::move (text);
        p->stringToValueFunction = numberInRangeParser (unit);   // typed on the 0 .. 1 scale
        return p;
    };

    // Shows the size as a whole number from 1 to 11: 0.25 gives -2.5, cut to -2, hence 3.
    roomSizeParam = add ("room size", TRANS ("Room Size"), [] (float v) { return juce::String (1 - (int) (-10.0f * v)); });
    dampParam = add ("damping", TRANS ("Damping"), percentText);
    // The toolkit scales wet by 3 and dry by 2 inside, and the texts follow it: the defaults, a
    // third and a half, both come out as a gain of 1, which is 0 dB.
    wetParam = add ("wet level", TRANS ("Wet Level"), [] (float v) { return gainToDecibelString (3.0f * v); });
    dryParam = add ("dry level", TRANS ("Dry Level"), [] (float v) { return gainToDecibelString (2.0f * v); });
    widthParam = add ("width", TRANS ("Width"), percentText);
    modeParam = add ("mode", TRANS ("Mode"), [] (float v) { return v >= 0.5f ? TRANS ("Freeze") : TRANS ("Normal"); });

    roomSizeParam->attachToCurrentValue (roomSize);
    dampParam->attachToCurrentValue (damp);
    wetParam->attachToCurrentValue (wet);
    dryParam->attachToCurrentValue (dry);
    widthParam->attachToCurrentValue (width);
    modeParam->attachToCurrentValue (mode);
}

ReverbFilter::~ReverbFilter()
{
    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

void ReverbFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, roomSize, damp, wet, dry, width, mode);
}

// Values out of range are clamped, not refused: 1.4 becomes 1.0. The setters change the
// parameters, which are also what applyToBuffer reads.
void ReverbFilter::setRoomSize (float v)    { roomSizeParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }
void ReverbFilter::setDamp (float v)        { dampParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }
void ReverbFilter::setWet (float v)         { wetParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }
void ReverbFilter::setDry (float v)         { dryParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }
void ReverbFilter::setWidth (float v)       { widthParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }
void ReverbFilter::setMode (float v)        { modeParam->applyNewValue (juce::jlimit (0.0f, 1.0f, v), false); }

void ReverbFilter::initialiseFilter (const NodePrepareInfo&)
{
    // The toolkit's longest comb (1617), its stereo spread (23) and its four all-passes in
    // series (556 + 441 + 341 + 225), tuned for 44.1 kHz and scaled to the rate as it scales them.
    longestPath = (int) std::ceil ((1617 + 23 + 556 + 441 + 341 + 225) * getSampleRate() / 44100.0) + 1;

    // Starts as already silent, with the count full to match, so a track without sound is skipped
    // from its first block.
    silent = true;
    silentSamples = longestPath;
    reverb.setSampleRate (getSampleRate());
}

void ReverbFilter::followOutput (bool blockIsSilent, int numSamples) noexcept
{
    // Mended: an output block can be silent while the sound is still inside the combs (their
    // delays are longer than most blocks); the reverb only counts as silent once its output
    // has stayed so for longer than the longest way through it.
    silentSamples = blockIsSilent ? juce::jmin (silentSamples + numSamples, longestPath) : 0;
    // At 48 kHz longestPath is 3488, so with blocks of 512 samples the seventh silent one in a row
    // sets the flag (3584 samples); a single sounding block clears it.
    silent = silentSamples >= longestPath;
}

void ReverbFilter::resetFilter()
{
    // The silence count stays as it is: after a reset in mid-tail, blocks are still processed
    // until followOutput has counted enough silence.
    reverb.reset();
}

bool ReverbFilter::isSilent (const float* samples, int numSamples) noexcept
{
    constexpr float bound = 0.000125f;

    if (numSamples <= 0)
        return true;

    auto within = [] (float v) { return v >= -bound && v <= bound; };

    // Two cheap probes can reject a sounding block before the full scan. For a single sample both
    // look at index 0.
    if (! within (samples[0]) || ! within (samples[numSamples / 2]))
        return false;

    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return within (range.getStart()) && within (range.getEnd());
}

//==============================================================================
void ReverbFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int numChannels = buffer.getNumChannels(), num = rc.bufferNumSamples;

    if (numChannels == 0 || num <= 0)
        return;

    juce::Reverb::Parameters p;
    p.roomSize = currentValueInRange (*roomSizeParam, 0.3f);
    p.damping = currentValueInRange (*dampParam, 0.5f);
    p.wetLevel = currentValueInRange (*wetParam, 0.33333334f);
    p.dryLevel = currentValueInRange (*dryParam, 0.5f);
    p.width = currentValueInRange (*widthParam, 1.0f);
    p.freezeMode = currentValueInRange (*modeParam, 0.0f);

    if (p != reverb.getParameters())
        reverb.setParameters (p);

    auto* left = buffer.getWritePointer (0, rc.bufferStartSample);

    if (numChannels >= 2)
    {
        auto* right = buffer.getWritePointer (1, rc.bufferStartSample);

        // A quiet input alone is not enough, since a tail may still be sounding. A skipped block
        // keeps its input samples unchanged.
        if (silent && isSilent (left, num) && isSilent (right, num))
            return;

        reverb.processStereo (left, right, num);
        // Processing was in place, so the same pointers now hold the output, tail included.
        followOutput (isSilent (left, num) && isSilent (right, num), num);
    }
    else
    {
        if (silent && isSilent (left, num))
            return;

        reverb.processMono (left, num);
        followOutput (isSilent (left, num), num);
    }

    sanitiseAfterDenormals (buffer);
}

} // namespace fervaline_engine
