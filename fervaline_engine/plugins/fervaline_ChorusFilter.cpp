#include "fervaline_ChorusFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    /** The integer nearest to x, halves to even. */
    double nearest (double x) noexcept      { return std::nearbyint (x); }
}

ChorusFilter::ChorusFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    depthMs.referTo (state, IDs::depthMs, um, 3.0f);
    width.referTo (state, IDs::width, um, 0.5f);
    mixProportion.referTo (state, IDs::mixProportion, um, 0.5f);
    speedHz.referTo (state, IDs::speedHz, um, 1.0f);

    depthForPlayback.follow (depthMs);
    widthForPlayback.follow (width);
    mixForPlayback.follow (mixProportion);
    speedForPlayback.follow (speedHz);

    // A deeper sweep while playing: the line grows here, never on the audio thread.
    propertyWatcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        // The tree tells its listeners in no fixed order: the cached value may not have heard yet.
        depthMs.forceUpdateOfCachedValue();

        if (id == IDs::depthMs && getNumActiveInitialisations() > 0)
            line.requestSize (getLineSamples (depthMs.get(), getSampleRate()));
    });
}

ChorusFilter::~ChorusFilter()
{
    propertyWatcher.reset();
}

void ChorusFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, depthMs, width, mixProportion, speedHz);
}

float ChorusFilter::limitDepth (float depth) noexcept
{
    return limitedSetting (depth, { 0.0f, 100.0f }, 3.0f);
}

int ChorusFilter::getLineSamples (float depth, double sampleRate) noexcept
{
    return (int) nearest ((nearest (limitDepth (depth) + 20.0) + 1.0) * sampleRate / 1000.0);
}

void ChorusFilter::initialiseFilter (const NodePrepareInfo&)
{
    line.prepare (getLineSamples (depthMs.get(), getSampleRate()));
    phase = 0.0f;
}

void ChorusFilter::deinitialiseFilter()
{
    line.free();
}

//==============================================================================
void ChorusFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    line.takeRequestedSize();
    const int capacity = line.getCapacity();
    auto& buffer = *rc.destBuffer;
    const int num = rc.bufferNumSamples;

    if (capacity < 2 || num <= 0)
        return;

    const double fs = getSampleRate();
    const float depth = limitDepth (depthForPlayback.get());
    const float speed = limitedSetting (speedForPlayback.get(), { 0.0f, 100.0f }, 1.0f);
    const float channelOffset = limitedSetting (widthForPlayback.get(), { -2.0f, 2.0f }, 0.5f) * juce::MathConstants<float>::pi;
    const float mixAmount = limitedSetting (mixForPlayback.get(), { 0.0f, 1.0f }, 0.5f);

    // Until a longer line arrives from the message thread, the sweep stays within this one.
    const int n = juce::jmin (getLineSamples (depth, fs), capacity - 1);
    const double low = 20.0 * fs / 1000.0;
    const double high = juce::jlimit (low, juce::jmax (low, (double) n - 2.0), (depth + 20.0) * fs / 1000.0);
    const double half = (high - low) / 2.0, centre = low + half;
    const float increment = speed > 0.0f ? (float) (juce::MathConstants<double>::twoPi / (fs / speed)) : 0.0f;

    const float wet = std::sin (mixAmount * juce::MathConstants<float>::halfPi);
    const float dry = std::sin ((1.0f - mixAmount) * juce::MathConstants<float>::halfPi);

    const int startPosition = line.writePosition % n;
    int endPosition = startPosition;
    float endPhase = phase;

    for (int c = buffer.getNumChannels(); --c >= 0;)
    {
        auto* samples = buffer.getWritePointer (c, rc.bufferStartSample);
        auto* delayed = line.getChannel (c);
        int p = startPosition;
        float phi = c == 0 ? phase : phase + channelOffset;

        for (int i = 0; i < num; ++i)
        {
            const float x = samples[i];
            const double d = centre + half * std::sin ((double) phi);
            phi += increment;

            // Mended: between the two samples either side of the delay (0 <= f < 1). The nearest
            // whole delay with f in -0.5 .. 0.5 extrapolates for negative f, and where the whole
            // delay steps down it skips a sample altogether.
            const int j = (int) std::floor (d);
            const float f = (float) (d - j);
            const float out = (1.0f - f) * delayed[(p + n - j) % n] + f * delayed[(p + n - j - 1) % n];
            delayed[p] = (x + 0.1f) - 0.1f;

            if (++p == n)
                p = 0;

            samples[i] = wet * out + dry * x;
        }

        if (c == 0)
        {
            endPosition = p;
            endPhase = phi;
        }
    }

    sanitiseAfterDenormals (buffer);

    // Mended: the phase is kept within one turn, so that it keeps moving however long the
    // play lasts (a float that only grows stops growing by a small step after some minutes).
    line.writePosition = endPosition;
    phase = std::fmod (endPhase, juce::MathConstants<float>::twoPi);
}

} // namespace fervaline_engine
