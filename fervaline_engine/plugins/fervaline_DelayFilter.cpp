#include "fervaline_DelayFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

DelayFilter::DelayFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    feedbackDb.referTo (state, IDs::feedback, um, -6.0f);
    mix.referTo (state, IDs::mix, um, 0.3f);
    lengthMs.referTo (state, IDs::length, um, 150);
    lengthForPlayback.follow (lengthMs);

    const juce::Range<float> feedbackRange { -30.0f, 0.0f }, mixRange { 0.0f, 1.0f };

    feedbackParam = createParameter ("feedback", TRANS ("Feedback"), feedbackRange);
    feedbackParam->valueToStringFunction = [] (float v) { return juce::Decibels::toString (v, 2, -100.0f); };
    feedbackParam->stringToValueFunction = [feedbackRange] (const juce::String& text)
    {
        return limitedSetting (parseDecibelString (text), feedbackRange, feedbackRange.getStart());
    };

    mixParam = createParameter ("mix proportion", TRANS ("Mix proportion"), mixRange);
    mixParam->valueToStringFunction = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + "% wet"; };
    mixParam->stringToValueFunction = numberInRangeParser (mixRange);

    feedbackParam->attachToCurrentValue (feedbackDb);
    mixParam->attachToCurrentValue (mix);

    // A longer delay while playing: the line grows here, never on the audio thread.
    propertyWatcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        // The tree tells its listeners in no fixed order: the cached value may not have heard yet.
        lengthMs.forceUpdateOfCachedValue();

        if (id == IDs::length && getNumActiveInitialisations() > 0)
            line.requestSize (getDelaySamples (lengthMs.get(), getSampleRate()));
    });
}

DelayFilter::~DelayFilter()
{
    propertyWatcher.reset();

    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

void DelayFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, feedbackDb, mix, lengthMs);
}

int DelayFilter::getDelaySamples (int length, double sampleRate) noexcept
{
    const double samples = length * sampleRate / 1000.0;

    // Mended: a length under one sample would leave the line's modulo nothing to work on.
    if (! (samples >= 1.0))
        return 1;

    return (int) juce::jmin ((double) DelayLine::maxDelaySamples, samples);
}

void DelayFilter::initialiseFilter (const NodePrepareInfo&)
{
    line.prepare (getDelaySamples (lengthMs.get(), getSampleRate()));
}

void DelayFilter::deinitialiseFilter()
{
    line.free();
}

void DelayFilter::resetFilter()
{
    line.clear();
}

//==============================================================================
void DelayFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    const float feedback = currentValueInRange (*feedbackParam, -6.0f);
    const float fb = feedback > -30.0f ? std::pow (10.0f, feedback * 0.05f) : 0.0f;
    const float m = currentValueInRange (*mixParam, 0.3f);
    const float wet = std::sin (m * juce::MathConstants<float>::halfPi);
    const float dry = std::sin ((1.0f - m) * juce::MathConstants<float>::halfPi);

    line.takeRequestedSize();
    const int capacity = line.getCapacity();

    if (capacity == 0)
        return;

    // Until a longer line arrives from the message thread, the delay is as long as this one allows.
    const int n = juce::jmin (getDelaySamples (lengthForPlayback.get(), getSampleRate()), capacity - 1);

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int num = rc.bufferNumSamples;

    if (num <= 0)
        return;

    // A length shortened while playing leaves the position beyond it: the modulo brings it back.
    const int p = line.writePosition % n;

    for (int c = buffer.getNumChannels(); --c >= 0;)
    {
        auto* samples = buffer.getWritePointer (c, rc.bufferStartSample);
        auto* delayed = line.getChannel (c);
        int k = p;

        for (int i = 0; i < num; ++i)
        {
            const float x = samples[i];
            const float d = delayed[k];
            samples[i] = d * wet + x * dry;
            delayed[k] = (d * fb + x + 0.1f) - 0.1f;

            if (++k == n)
                k = 0;
        }
    }

    line.writePosition = (int) (((juce::int64) p + num) % n);
    sanitiseAfterDenormals (buffer);
}

} // namespace fervaline_engine
