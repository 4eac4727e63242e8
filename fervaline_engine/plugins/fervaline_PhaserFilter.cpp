/*
 * Runs each channel through a chain of all-pass stages whose coefficient follows a moving sweep
 * value, and adds the result to the input. initialiseFilter needs the sample rate, clears the
 * stages and puts the sweep at its lowest point. Each applyToBuffer call resumes from the stored
 * stages, sweep and direction, and stores them again for the next block.
 */
#include "fervaline_PhaserFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <cmath>

namespace fervaline_engine
{

PhaserFilter::PhaserFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    depth.referTo (state, IDs::depth, um, 5.0f);
    rate.referTo (state, IDs::rate, um, 0.4f);
    feedback.referTo (state, IDs::feedback, um, 0.7f);

    depthForPlayback.follow (depth);
    rateForPlayback.follow (rate);
    feedbackForPlayback.follow (feedback);
}

PhaserFilter::~PhaserFilter() = default;

void PhaserFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, depth, rate, feedback);
}

void PhaserFilter::initialiseFilter (const NodePrepareInfo&)
{
    for (auto& channel : stages)
        for (auto& s : channel)
            s = {};

    // At 44100 Hz this is about 0.00712; a depth of 5 puts the top at 32 times that, about 0.228.
    lowestSweep = sweep = 100.0 * juce::MathConstants<double>::pi / getSampleRate();
    sweepFactor = initialSweepFactor;
}

//==============================================================================
void PhaserFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
        return;

    // stages has rows for two channels only, so a third would index past its end.
    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int num = rc.bufferNumSamples;

    if (num <= 0)
        return;

    // Values from a file are kept where the sweep stays below half the rate and the loop
    // cannot grow without bound.
    const double fs = getSampleRate();
    const double octaves = limitedSetting (depthForPlayback.get(), { 0.0f, 10.0f }, 5.0f);
    const double octavesPerSecondHalf = limitedSetting (rateForPlayback.get(), { 0.0f, 100.0f }, 0.4f);
    const double fb = limitedSetting (feedbackForPlayback.get(), { -0.95f, 0.95f }, 0.7f);

    // After half a second (fs / 2 samples) the factors multiply up to 2^rate: at 0.4 the sweep
    // moves 0.4 octaves, so 5 octaves take 6.25 seconds.
    const double up = std::pow (2.0, octavesPerSecondHalf / (fs / 2.0)), down = 1.0 / up;
    const double highestSweep = (float) (std::pow (2.0, octaves) * 100.0 * juce::MathConstants<double>::pi / fs);
    // Only the direction is taken from the last block; the step size follows the current rate.
    const double startFactor = sweepFactor > 1.0 ? up : down;
    double endSweep = sweep, endFactor = startFactor;

    for (int c = buffer.getNumChannels(); --c >= 0;)
    {
        auto* samples = buffer.getWritePointer (c, rc.bufferStartSample);
        auto& st = stages[c];
        double w = sweep, factor = startFactor;

        for (int i = 0; i < num; ++i)
        {
            const float x = samples[i];
            // For a positive w this lies between -1 and 1, which keeps each stage stable.
            const double a = (1.0 - w) / (1.0 + w);
            w *= factor;

            // The feedback is the last stage's output from the previous sample. Adding and
            // subtracting 0.1 rounds vanishingly small values to 0, so a decaying tail does not
            // linger as denormals.
            double s = (x + fb * st[3].previousOutput + 0.1) - 0.1;

            for (auto& stage : st)
            {
                const double y = a * (s + stage.previousOutput) - stage.previousInput;
                stage.previousInput = s;
                stage.previousOutput = (y + 0.1) - 0.1;
                s = y;
            }

            samples[i] = ((float) s + x + 0.1f) - 0.1f;

            // The sweep turns round rather than being clamped, so after the depth is lowered it
            // glides down to the new range without a jump.
            if (w > highestSweep)
                factor = down;
            else if (w < lowestSweep)
                factor = up;
        }

        // Both channels start from the same sweep and step alike, so one channel's end values
        // serve for both.
        if (c == 0)
        {
            endSweep = w;
            endFactor = factor;
        }
    }

    sweep = endSweep;
    sweepFactor = endFactor;
    sanitiseAfterDenormals (buffer);
}

} // namespace fervaline_engine
