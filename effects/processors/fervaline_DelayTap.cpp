/*
 * Renders one stereo delay tap: it reads delayed sound from a pair of lines, filters, transposes,
 * pans and widens it, writes the input, with feedback if asked, into the lines and adds the result
 * to the wet buffer. prepare() must come first, since the ramps and filters depend on the sample
 * rate, then update() with the settings, then process(). A block is cut to suit the shortest delay
 * in use, because a piece is read in full before any of it is written. The pool of readers, kept
 * oldest first, links update() to process().
 */
#include "fervaline_DelayTap.h"

#include <effects/dsp/fervaline_ScratchBuffer.h>

namespace fervaline
{

namespace
{
    float decibelsToGainWithSilence (float decibels) noexcept
    {
        // -20 dB gives 0.1; at -100 dB and below the gain is a true 0 rather than 0.00001.
        return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
    }

    /** The value getNextValue would give, without moving the ramp. */
    float peek (const RampedValue& r) noexcept
    {
        return r.samplesLeft > 0 ? r.current + r.step : r.target;
    }

    bool isSettledAtZero (const RampedValue& r) noexcept
    {
        // A gain on its way to 0 still sounds, so the ramp must have finished too.
        return ! r.isMoving() && r.target == 0.0f;
    }
}

//==============================================================================
void DelayTap::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* r : { &enableGain, &levelGain, &feedbackGain, &pan, &spread })
        r->resetRamp (newSampleRate, 0.01);

    for (auto& r : filterMix)
        r.resetRamp (newSampleRate, 0.01);

    for (auto& r : transposeMix)
        r.resetRamp (newSampleRate, 0.1);

    for (auto& line : lines)
        line.prepare (newSampleRate, 10.1);

    for (auto& shifter : shifters)
        shifter.prepare (newSampleRate);

    for (auto& filter : filters)
        filter.reset();

    for (int i = 0; i < numReaders; ++i)
        readers[(size_t) i].gain.resetRamp (newSampleRate, 0.01);
}

void DelayTap::update (const TapSettings& s, float feedbackLevelDecibels)
{
    enableGain.setTarget (s.enable);
    // Pan from -1 to 1 becomes 0 to 1, with 0.5 as the centre that applyPanSpreadFlip() expects.
    pan.setTarget ((s.pan + 1.0f) * 0.5f);
    spread.setTarget (s.spread);
    levelGain.setTarget (decibelsToGainWithSilence (s.levelDecibels));
    feedbackGain.setTarget (decibelsToGainWithSilence (feedbackLevelDecibels));
    flip = s.flip > 0.0f;

    updateReaders (juce::jlimit (minimumDelaySeconds, maximumDelaySeconds, s.delaySeconds));

    for (auto& r : transposeMix)
        r.setTarget (s.transposeEnable);

    // A semitone is a twelfth of an octave: 12 gives a ratio of 2, -12 gives 0.5.
    const auto ratio = std::pow (std::pow (2.0f, 1.0f / 12.0f), s.semitones);

    for (auto& shifter : shifters)
        shifter.setPitchRatio (ratio);

    for (auto& r : filterMix)
        r.setTarget (s.filterEnable);

    // A filter that is off and settled designs nothing.
    if (! filterMix[lowPassLeft].isMoving() && filterMix[lowPassLeft].target <= 0.0f)
        return;

    // Held below half the rate, which a biquad refuses (it would keep its old set, or none).
    const auto highest = 0.499 * (double) sampleRate;
    const auto lowPass = makeLowPassCoefficients (sampleRate, juce::jmin ((double) s.highCut, highest), s.resonance);
    const auto highPass = makeHighPassCoefficients (sampleRate, juce::jmin ((double) s.lowCut, highest), s.resonance);
    filters[lowPassLeft].setCoefficients (lowPass);
    filters[lowPassRight].setCoefficients (lowPass);
    filters[highPassLeft].setCoefficients (highPass);
    filters[highPassRight].setCoefficients (highPass);
}

void DelayTap::updateReaders (float delaySeconds)
{
    // A delay within 0.00001 s of the newest reader's changes nothing. A larger change adds a
    // reader at the new delay and sends the others to 0, so no reader's own delay is ever moved.
    if (numReaders == 0 || std::abs (readers[(size_t) numReaders - 1].delaySeconds - delaySeconds) > 1.0e-5f)
    {
        for (int i = 0; i < numReaders; ++i)
            readers[(size_t) i].gain.setTarget (0.0f);

        // The pool is full: the oldest reader, fading already, makes room.
        if (numReaders == readerPoolSize)
            removeReader (0);

        auto& reader = readers[(size_t) numReaders++];
        reader.delaySeconds = delaySeconds;
        // The slot may still hold an earlier reader's ramp, so it is put to 0 and reset before it
        // is sent to 1.
        reader.gain.target = 0.0f;
        reader.gain.resetRamp (sampleRate, 0.01);
        reader.gain.setTarget (1.0f);
    }

    // Faded readers go; the newest always stays.
    for (int i = numReaders - 2; i >= 0; --i)
        if (std::abs (peek (readers[(size_t) i].gain)) <= 1.0e-5f)
            removeReader (i);
}

// Moves the later readers down one place, which keeps the oldest-first order that updateReaders()
// relies on. The clean-up loop there runs downwards, so this shift never makes it skip a reader.
void DelayTap::removeReader (int position) noexcept
{
    for (int i = position; i < numReaders - 1; ++i)
        readers[(size_t) i] = readers[(size_t) i + 1];

    --numReaders;
}

float DelayTap::getShortestDelay() const noexcept
{
    // Fading readers count too, since they still read from the lines.
    auto shortest = maximumDelaySeconds;

    for (int i = 0; i < numReaders; ++i)
        shortest = juce::jmin (shortest, readers[(size_t) i].delaySeconds);

    return shortest;
}

// At 48000 Hz with a shortest delay of 0.005 s, a block of 512 samples lasts longer than the
// delay, so the length is 240 - 10 = 230 and process() runs pieces of 230, 230 and 52.
int DelayTap::getPieceLength (double rate, float shortestDelaySeconds, int numSamples) noexcept
{
    if ((double) numSamples / rate <= (double) shortestDelaySeconds)
        return numSamples;

    // At low rates floor (rate x shortest) - 10 is below 1; a piece is still a sample.
    return juce::jlimit (1, numSamples, (int) std::floor (rate * (double) shortestDelaySeconds) - 10);
}

//==============================================================================
void DelayTap::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& wet,
                        int startSample, int numSamples, bool isFeedbackTap)
{
    // A tap that has faded out is skipped whole: its lines take no input and its other ramps stand
    // still.
    if (isSettledAtZero (enableGain) || numSamples <= 0)
        return;

    const int pieceLength = getPieceLength (sampleRate, getShortestDelay(), numSamples);

    for (int offset = 0; offset < numSamples; offset += pieceLength)
    {
        const int m = juce::jmin (pieceLength, numSamples - offset);
        const float* in[] = { input.getReadPointer (0, startSample + offset), input.getReadPointer (1, startSample + offset) };
        float* out[] = { wet.getWritePointer (0, startSample + offset), wet.getWritePointer (1, startSample + offset) };
        processPiece (in, out, m, isFeedbackTap);
    }
}

void DelayTap::processPiece (const float* const* input, float* const* wet, int m, bool isFeedbackTap)
{
    ScratchBuffer tapBuffer (2, m);
    auto& tap = tapBuffer.buffer;
    auto* left = tap.getWritePointer (0);
    auto* right = tap.getWritePointer (1);

    readDelayLines (tap.getArrayOfWritePointers(), m);

    auto filterWith = [] (BiquadFilter& f) { return [&f] (float* s, int n) { f.processSmoothed (s, n); }; };
    processWithCrossfade (filterWith (filters[lowPassLeft]), filterMix[lowPassLeft], left, m);
    processWithCrossfade (filterWith (filters[lowPassRight]), filterMix[lowPassRight], right, m);
    processWithCrossfade (filterWith (filters[highPassLeft]), filterMix[highPassLeft], left, m);
    processWithCrossfade (filterWith (filters[highPassRight]), filterMix[highPassRight], right, m);

    auto shiftWith = [] (TapPitchShifter& p) { return [&p] (float* s, int n) { p.process (s, n); }; };
    processWithCrossfade (shiftWith (shifters[0]), transposeMix[0], left, m);
    processWithCrossfade (shiftWith (shifters[1]), transposeMix[1], right, m);

    applyPanSpreadFlip (left, right, m);

    // Level and enable come before the feedback is taken, so turning the tap down weakens its
    // repeats as well.
    applyGainRampToBuffer (levelGain, tap);
    applyGainRampToBuffer (enableGain, tap);

    if (isFeedbackTap)
    {
        for (int i = 0; i < m; ++i)
        {
            const auto g = feedbackGain.getNextValue();
            lines[0].write (input[0][i] + left[i] * g);
            lines[1].write (input[1][i] + right[i] * g);
        }
    }
    else
    {
        for (int i = 0; i < m; ++i)
        {
            lines[0].write (input[0][i]);
            lines[1].write (input[1][i]);
        }
    }

    juce::FloatVectorOperations::add (wet[0], left, m);
    juce::FloatVectorOperations::add (wet[1], right, m);
}

void DelayTap::readDelayLines (float* const* tap, int m) noexcept
{
    if (numReaders == 1)
    {
        const auto d = readers[0].delaySeconds;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < m; ++i)
                tap[c][i] = lines[(size_t) c].readTap (d, i);

        return;
    }

    juce::FloatVectorOperations::clear (tap[0], m);
    juce::FloatVectorOperations::clear (tap[1], m);

    for (int r = 0; r < numReaders; ++r)
    {
        auto& reader = readers[(size_t) r];

        for (int i = 0; i < m; ++i)
        {
            const auto g = reader.gain.getNextValue();
            tap[0][i] += g * lines[0].readTap (reader.delaySeconds, i);
            tap[1][i] += g * lines[1].readTap (reader.delaySeconds, i);
        }
    }
}

void DelayTap::applyPanSpreadFlip (float* left, float* right, int m) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const auto p = pan.getNextValue();

        // The side panned away from is folded into the other, and the sum of both channels stays
        // the same. At p = 0.75 the right gains half the left and the left drops to half. The
        // receiving side must be worked out first, while the other is still unscaled.
        if (p >= 0.5f)
        {
            right[i] += (p - 0.5f) * 2.0f * left[i];
            left[i] = (1.0f - p) * 2.0f * left[i];
        }
        else
        {
            left[i] += (0.5f - p) * 2.0f * right[i];
            right[i] = p * 2.0f * right[i];
        }
    }

    for (int i = 0; i < m; ++i)
    {
        const auto s = spread.getNextValue();
        // A spread of 1 leaves both channels as they are, and 0 gives their mean on both sides.
        // Above 1 the divisor grows with the spread: at 2, k is 1/3, and a lone 1 on the left
        // becomes 1 on the left and -1/3 on the right.
        const auto k = 1.0f / juce::jmax (s + 1.0f, 2.0f);
        const auto mid = (left[i] + right[i]) * k;
        const auto side = k * s * (right[i] - left[i]);
        left[i] = mid - side;
        right[i] = mid + side;
    }

    // The swap comes before the feedback is written, so in a feedback tap each repeat changes
    // sides again.
    if (flip)
        for (int i = 0; i < m; ++i)
            std::swap (left[i], right[i]);
}

} // namespace fervaline
