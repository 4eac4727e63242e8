#include "fervaline_LowPassFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

LowPassFilter::LowPassFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    frequency.referTo (state, IDs::frequency, um, 4000.0f);
    mode.referTo (state, IDs::mode, um, "lowpass");

    const juce::Range<float> range { 10.0f, 22000.0f };
    frequencyParam = createParameter ("frequency", TRANS ("Frequency"), range);
    frequencyParam->valueToStringFunction = [] (float v) { return juce::String (juce::roundToInt (v)) + " Hz"; };
    frequencyParam->stringToValueFunction = numberInRangeParser (range);
    frequencyParam->attachToCurrentValue (frequency);

    highPassForPlayback = isHighPass (mode.get());
    propertyWatcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        if (id == IDs::mode)
        {
            // The tree tells its listeners in no fixed order: the cached value may not have heard yet.
            mode.forceUpdateOfCachedValue();
            highPassForPlayback = isHighPass (mode.get());
        }
    });
}

LowPassFilter::~LowPassFilter()
{
    propertyWatcher.reset();

    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

void LowPassFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    // Mended: restored like its siblings (a preset or a pasted plug-in keeps its settings).
    copyPropertiesToCachedValues (v, frequency, mode);
}

float LowPassFilter::getDesignFrequency (float f, double sampleRate) noexcept
{
    return juce::jmin (limitedSetting (f, { 10.0f, 22000.0f }, 4000.0f), 0.49f * (float) sampleRate);
}

void LowPassFilter::initialiseFilter (const NodePrepareInfo&)
{
    for (auto& f : filters)
        f.reset();

    frequencyInUse = 0.0f;
    updateCoefficients();
}

void LowPassFilter::updateCoefficients()
{
    const float f = currentValueInRange (*frequencyParam, 4000.0f);
    const bool low = ! highPassForPlayback.load (std::memory_order_relaxed);

    if (f == frequencyInUse && low == lowPassInUse)
        return;

    frequencyInUse = f;
    lowPassInUse = low;

    // Mended: the design frequency stays below half the rate; at 22.05 or 32 kHz the 22 kHz top
    // of the range would otherwise make an unstable filter.
    const double fs = getSampleRate();
    const double design = getDesignFrequency (f, fs);
    const auto c = low ? juce::IIRCoefficients::makeLowPass (fs, design)
                       : juce::IIRCoefficients::makeHighPass (fs, design);

    for (auto& filter : filters)
        filter.setCoefficients (c);
}

//==============================================================================
void LowPassFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int num = rc.bufferNumSamples;

    if (num <= 0)
        return;

    updateCoefficients();
    bool broken = false;

    for (int c = buffer.getNumChannels(); --c >= 0;)
    {
        auto* samples = buffer.getWritePointer (c, rc.bufferStartSample);
        filters[c].processSamples (samples, num);

        // Within +-3, tiny values to 0; NaN and infinity (from a broken input) become silence
        // too, and the filter starts afresh rather than staying broken.
        for (int i = 0; i < num; ++i)
        {
            const float x = samples[i];

            if (! (std::abs (x) <= 3.0f))
            {
                if (std::isfinite (x))
                {
                    samples[i] = x > 0.0f ? 3.0f : -3.0f;
                }
                else
                {
                    samples[i] = 0.0f;
                    broken = true;
                }
            }
            else if (std::abs (x) < 0.000003814697f)
            {
                samples[i] = 0.0f;
            }
        }
    }

    if (broken)
        for (auto& f : filters)
            f.reset();
}

} // namespace fervaline_engine
