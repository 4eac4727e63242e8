/*
 * Derives one gain per sample from a detector signal and applies it to up to two channels, as a
 * compressor or an expander. Two gain curves are kept: a target curve for the settled parameters,
 * which sets the automatic make-up and answers getOutputProportion, and a running curve that
 * follows the ramps. The engine detects either on a copy of its own input or on a caller's signal,
 * and both paths meet in processSamples. Call prepare first, then setParameters before any audio,
 * because delays and ramps depend on the rate.
 */
#include "fervaline_DynamicsProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>

namespace fervaline
{

//==============================================================================
void GainComputer::compute (float threshold, float kneeDecibels, float ratio, bool limit, DynamicsMode mode) noexcept
{
    // The knee reaches this far to each side of the threshold, as linear gains. A threshold of 0.1
    // with 6 dB gives a k of about 1.995 and a knee from about 0.050 to 0.200.
    const auto k = DynamicsProcessor::decibelsToGain (kneeDecibels);
    lowerKnee = DynamicsProcessor::decibelsToGain (-kneeDecibels) * threshold;
    upperKnee = k * threshold;
    logThreshold = std::log (threshold);
    // The reference is the knee's edge where the gain is still 1: the lower one for the
    // compressor, the upper one for the expander.
    kneeReference = mode == DynamicsMode::compressor ? logThreshold - std::log (k) : logThreshold + std::log (k);
    // A ratio of 2 gives -0.5 and 4 gives -0.75; limiting gives -1, the value an infinite ratio
    // would reach. A ratio of 0 or less counts as 1, which means no gain change.
    slope = limit ? -1.0f : -(1.0f - 1.0f / (ratio > 0.0f ? ratio : 1.0f));
    // With no knee this is never used (the knee's range is empty).
    kneeCoefficient = slope * 0.25f / std::log (k);
}

float GainComputer::getGain (float x, DynamicsMode mode) const noexcept
{
    // Silence against a threshold of silence, or a slope of 0 against an infinite distance, give
    // 0 * inf; both mean "no gain change".
    auto exponentToGain = [] (float e) { return std::isnan (e) ? 1.0f : std::exp (e); };

    if (mode == DynamicsMode::compressor)
    {
        // Above the knee the gain is a straight line in logarithms. With a threshold of 0.1, a
        // ratio of 2 and no knee, a level of 0.4 gets (0.4 / 0.1) to the power -0.5 = 0.5, so 0.2
        // comes out.
        if (x >= upperKnee)
            return exponentToGain ((std::log (x) - logThreshold) * slope);

        if (x >= lowerKnee)
        {
            // The distance grows from 0 at the lower edge to 2 log k at the upper one. There the
            // exponent equals slope x log k, just what the straight line gives, so the curve has
            // no step.
            const auto d = std::log (x) - kneeReference;
            return exponentToGain (d * d * kneeCoefficient);
        }

        return 1.0f;
    }

    if (x >= upperKnee)
        return 1.0f;

    if (x >= lowerKnee)
    {
        const auto d = std::log (x) - kneeReference;
        return exponentToGain (d * d * kneeCoefficient);
    }

    // Below the threshold the logarithm's difference is negative, so the minus sign is what makes
    // this a cut: a level of 0.05 under a threshold of 0.1 at ratio 2 gives a gain of about 0.707.
    return exponentToGain (-(std::log (x) - logThreshold) * slope);
}

//==============================================================================
DynamicsProcessor::DynamicsProcessor() : DynamicsProcessor (0) {}

// Any number other than 1 selects the compressor.
DynamicsProcessor::DynamicsProcessor (int m)
    : mode (m == 1 ? DynamicsMode::expander : DynamicsMode::compressor)
{
}

float DynamicsProcessor::decibelsToGain (float decibels) noexcept
{
    // The floor makes -100 dB and less exactly 0. As a threshold that has a logarithm of minus
    // infinity, which leads to the NaN cases getGain catches.
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

float DynamicsProcessor::levelOf (float m) noexcept
{
    return getPeakLevelDecibels (m);
}

float DynamicsProcessor::getMagnitude (const juce::AudioBuffer<float>& b, int numSamples) noexcept
{
    float m = 0.0f;

    for (int c = 0; c < juce::jmin (2, b.getNumChannels()); ++c)
    {
        const auto* s = b.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
            m = juce::jmax (m, std::abs (s[i]));   // a NaN loses every comparison
    }

    return m;
}

//==============================================================================
void DynamicsProcessor::prepare()
{
    envelope.prepare (sampleRate);

    for (auto* r : { &inputGainRamp, &makeUpGainRamp, &thresholdRamp, &ratioRamp, &kneeRamp, &softClipThresholdRamp })
        r->resetRamp (juce::jmax (0.0, (double) sampleRate), rampLengthSeconds);

    // Room for one second of delay plus one sample, 48001 at 48 kHz, with the rate held between 0
    // and ten million.
    const auto delaySize = (juce::int32) juce::jlimit (0.0f, 1.0e7f, sampleRate) + 1;

    for (auto& d : delays)
        d.resize (delaySize);

    // Allocated here at its full size, so that processPiece can copy into it without allocating.
    detectorCopy.setSize (2, maxDetectorCopySamples, false, true, true);
    rampsStartAtTargets = true;
    prepared = sampleRate > 0.0f;
}

void DynamicsProcessor::setParameters (DynamicsParameters p)
{
    // The first record after prepare always takes effect: the delays' lengths and the times'
    // coefficients depend on the rate.
    if (p == parameters && delays[0].delay > 0.0f && delays[1].delay > 0.0f && ! rampsStartAtTargets)
        return;

    // Armed again by every accepted change; processSamples switches it off once the ramps have
    // come to rest.
    smoothing = rampLengthSeconds > 0.0;

    thresholdRamp.setTarget (decibelsToGain (p.threshold));
    inputGainRamp.setTarget (decibelsToGain (p.inputGain));
    ratioRamp.setTarget (p.ratio);
    kneeRamp.setTarget (p.softKnee);
    softClipThresholdRamp.setTarget (decibelsToGain (p.softClipThreshold));

    envelope.setTimes (p.attack, p.hold, p.release);
    envelope.detectionMode = p.peakDetection ? DetectionMode::peak : DetectionMode::rms;

    // A lookahead of 5 ms at 48 kHz gives 240 samples; a negative one gives 0.
    const auto lookaheadSamples = (float) juce::jmax (0.0, (double) p.lookahead * 0.001 * (double) sampleRate);

    for (auto& d : delays)
        d.setDelay (lookaheadSamples);

    const bool limitChanged = p.limit != parameters.limit;
    // Stored before the curves are computed, since both computations read the limit flag from
    // here.
    parameters = p;

    // The limit flag is a switch with no ramp, so the running curve takes it over at once.
    if (limitChanged)
        advanceGainComputer();

    updateTargetGainComputer();

    // The make-up target is set once, with the automatic part when asked, so that the same
    // record every block restarts no ramp.
    auto makeUp = decibelsToGain (p.makeUpGain);

    // Needs the slope updateTargetGainComputer has just set. A threshold of -20 dB (0.1) and a
    // ratio of 2 give (0.1 - 1) x -0.5 + 1 = 1.45, multiplied onto the manual gain.
    if (p.autoMakeUpGain)
        makeUp *= (decibelsToGain (p.threshold) - 1.0f) * targetGainComputer.slope + 1.0f;

    makeUpGainRamp.setTarget (makeUp);

    // The first record after prepare is where the ramps start: ramping from the zeros of a
    // fresh engine would pass through a ratio of 0 and a threshold of silence.
    if (rampsStartAtTargets)
    {
        for (auto* r : { &inputGainRamp, &makeUpGainRamp, &thresholdRamp, &ratioRamp, &kneeRamp, &softClipThresholdRamp })
        {
            r->current = r->target;
            r->samplesLeft = 0;
        }

        // With a ramp length of 0 smoothing is off and processSamples does not refresh the running
        // curve, so it is built here from the snapped values.
        advanceGainComputer();
        rampsStartAtTargets = false;
    }
}

void DynamicsProcessor::updateTargetGainComputer() noexcept
{
    // Reads the ramps' targets, not their current values, so the make-up gain and
    // getOutputProportion reflect the new settings without waiting for the ramps.
    targetGainComputer.compute (thresholdRamp.target, kneeRamp.target, ratioRamp.target, parameters.limit, mode);
}

void DynamicsProcessor::advanceGainComputer() noexcept
{
    // Moves the ramps on by one sample, so it may run only once per sample. While limiting, the
    // ratio's ramp is read without being moved, in step with anyRampMoving.
    const auto knee = kneeRamp.getNextValue();
    const auto threshold = thresholdRamp.getNextValue();
    const auto ratio = parameters.limit ? ratioRamp.current : ratioRamp.getNextValue();
    runningGainComputer.compute (threshold, knee, ratio, parameters.limit, mode);
}

bool DynamicsProcessor::anyRampMoving() const noexcept
{
    // With the limit the ratio is not used and its ramp stands still: it keeps nothing moving.
    return inputGainRamp.isMoving() || makeUpGainRamp.isMoving() || thresholdRamp.isMoving()
        || (ratioRamp.isMoving() && ! parameters.limit) || kneeRamp.isMoving() || softClipThresholdRamp.isMoving();
}

//==============================================================================
void DynamicsProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    if (! prepared)
    {
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, n);

        return;
    }

    // Longer blocks are cut to the fixed size of the detector copy. The delays, envelope and ramps
    // carry on from piece to piece.
    for (int start = 0; start < n; start += maxDetectorCopySamples)
        processPiece (buffer, start, juce::jmin (maxDetectorCopySamples, n - start));
}

void DynamicsProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());

    if (numChannels == 0)
        return;

    // The detector sees the signal before the lookahead delay.
    for (int c = 0; c < numChannels; ++c)
        detectorCopy.copyFrom (c, 0, buffer, c, start, numSamples);

    // Both are views: work on main lands straight in the caller's buffer at the piece's offset.
    juce::AudioBuffer<float> main (buffer.getArrayOfWritePointers(), numChannels, start, numSamples);
    juce::AudioBuffer<float> detector (detectorCopy.getArrayOfWritePointers(), numChannels, 0, numSamples);

    for (int c = 0; c < numChannels; ++c)
        delays[c].process (main.getWritePointer (c), numSamples);

    processSamples (main, detector);
}

// Gives false and leaves main untouched when the detector is shorter than main or has no channels.
// An unprepared engine silences main and still gives true. No copy of the detector is needed, so
// the block is not split.
bool DynamicsProcessor::processWithSidechain (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& detector) noexcept
{
    const auto n = main.getNumSamples();
    const auto numChannels = juce::jmin (2, main.getNumChannels());

    if (detector.getNumSamples() < n || detector.getNumChannels() == 0)
        return false;

    if (! prepared)
    {
        for (int c = 0; c < numChannels; ++c)
            main.clear (c, 0, n);

        return true;
    }

    for (int c = 0; c < numChannels; ++c)
        delays[c].process (main.getWritePointer (c), n);

    processSamples (main, detector);
    return true;
}

void DynamicsProcessor::processSamples (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& detector) noexcept
{
    const auto n = main.getNumSamples();
    const auto mainChannels = juce::jmin (2, main.getNumChannels());
    const auto detectorChannels = juce::jmin (2, detector.getNumChannels());

    if (mainChannels == 0 || detectorChannels == 0 || detector.getNumSamples() < n)
        return;

    const bool meter = metering.load (std::memory_order_relaxed);

    if (meter)
    {
        // Both readings precede the input gain, but main has already been through the lookahead
        // delay.
        detectorMeter.setLevel (levelOf (getMagnitude (detector, n)));
        inputMeter.setLevel (levelOf (getMagnitude (main, n)));
    }

    // With the ramps at rest the targets are the values in force; while one moves, the loop
    // replaces these before their first use.
    auto inputGain = inputGainRamp.target;
    auto makeUp = makeUpGainRamp.target;
    auto clipMix = softClipThresholdRamp.target;
    float maxGain = 0.0f;

    auto* left = main.getWritePointer (0);
    auto* right = mainChannels > 1 ? main.getWritePointer (1) : nullptr;
    const auto* d0 = detector.getReadPointer (0);
    const auto* d1 = detectorChannels > 1 ? detector.getReadPointer (1) : nullptr;
    const bool sum = parameters.sumDetection;
    const bool clip = parameters.softClip;

    // Blends a hard clip at 1 with tanh. For y = 2 and c = 0.5 the result is 0.5 x 1 + 0.5 x 0.964
    // = 0.982.
    auto clipped = [] (float y, float c)
    {
        const auto hard = std::abs (y) < 1.0f ? y : (y < 0.0f ? -1.0f : 1.0f);

        // The ends of the mix need only one of the two curves (the same result, less work).
        if (c == 1.0f)
            return hard;

        if (c == 0.0f)
            return std::tanh (y);

        return c * hard + (1.0f - c) * std::tanh (y);
    };

    for (int i = 0; i < n; ++i)
    {
        if (smoothing)
        {
            if (anyRampMoving())
            {
                advanceGainComputer();
                inputGain = inputGainRamp.getNextValue();
                makeUp = makeUpGainRamp.getNextValue();
                clipMix = softClipThresholdRamp.getNextValue();
            }
            else
            {
                // Once more from the targets themselves: the last ramp step can be off by a rounding.
                advanceGainComputer();
                smoothing = false;
            }
        }

        auto l = left[i] * inputGain;
        auto r = right != nullptr ? right[i] * inputGain : 0.0f;

        const auto a = std::abs (d0[i]);
        const auto b = d1 != nullptr ? std::abs (d1[i]) : 0.0f;
        // Channels of 0.2 and 0.6 detect as 0.4 when summed, since the sum is halved, and as 0.6
        // otherwise. A mono detector is taken as it is.
        const auto x = sum ? (d1 != nullptr ? (a + b) * 0.5f : a) : juce::jmax (a, b);

        const auto detected = envelope.detect (x);
        const auto followed = envelope.follow (detected);

        // Values too small to survive the addition become 0, out of the denormals (without
        // fast-math the compiler keeps the sum as written).
        const auto level = (followed + 0.1f) - 0.1f;

        // Both channels share this gain, which keeps their balance. The make-up is part of it, so
        // the gain meter shows the product, at the block's highest value.
        const auto g = runningGainComputer.getGain (level, mode) * makeUp;
        maxGain = juce::jmax (maxGain, g);
        l *= g;
        r *= g;

        if (clip)
        {
            l = clipped (l, clipMix);
            r = clipped (r, clipMix);
        }

        left[i] = l;

        if (right != nullptr)
            right[i] = r;
    }

    if (meter)
    {
        gainMeter.setLevel (levelOf (maxGain));
        outputMeter.setLevel (levelOf (getMagnitude (main, n)));
    }
}

//==============================================================================
float DynamicsProcessor::getOutputProportion (float p) const noexcept
{
    // Maps 0 .. 1 onto -60 .. 0 dB, and the return line maps back the same way. For p = 1, a
    // threshold of 0.1, a ratio of 2 and no knee, the gain is 0.316 (-10 dB) and the result about
    // 0.833. Input and make-up gain are not included.
    const auto x = juce::jmax (0.0f, std::pow (1000.0f, p) * 0.001f);
    auto g = targetGainComputer.getGain (x, mode);

    if (! std::isfinite (g))
        g = 2.0f;

    return std::log (x * 1000.0f * g) / std::log (1000.0f);
}

} // namespace fervaline
