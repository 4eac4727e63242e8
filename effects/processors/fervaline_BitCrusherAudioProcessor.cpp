/*
 * Crushes audio in place: gain, then averaging sample-and-hold, then rounding to a grid, then the
 * clipper. The processor keeps pointers to its five atomic parameter values and copies them into
 * the engine as targets before each block. The engine holds the state that runs on between blocks,
 * namely the ramps, the hold counter and the running sums. Targets are set before prepareCrusher,
 * and the editor's graph follows the same order with an engine of its own.
 */
#include "fervaline_BitCrusherAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_ValueTexts.h>

#include <cmath>

namespace fervaline
{

namespace
{
    // 20 dB gives 10 and -10 dB about 0.316; from -100 dB down the gain is exactly 0.
    float decibelsToGain (float db) noexcept    { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; }

    /** The grid value nearest to x, halves away from zero. */
    float quantise (float x, float levels) noexcept
    {
        // With 2 levels the grid is 0.5 apart: 0.3 becomes round (0.6) / 2 = 0.5, and 0.2 becomes
        // 0.
        return std::round (levels * x) / levels;
    }

    /** The fold of x > c: reflections at c and 0 until it lies in [0, c]. */
    float foldAbove (float x, float c) noexcept
    {
        // The fold repeats every 2c. For c = 0.5, 0.7 is past c and reflects to 0.3, while 1.2 has
        // come back down to 0 and up again to 0.2. Needs c > 0.
        const float r = std::fmod (x, 2.0f * c);
        return r <= c ? r : 2.0f * c - r;
    }

    /** The wrap of x > c: whole c taken off until it lies in (0, c]. */
    float wrapAbove (float x, float c) noexcept
    {
        // For c = 0.5, 0.7 becomes 0.2. An exact multiple such as 1.0 leaves a remainder of 0 and
        // gives c, which is what keeps 0 out of the range.
        const float r = std::fmod (x, c);
        return r > 0.0f ? r : c;
    }
}

//==============================================================================
void BitCrusherEngine::updateCrusherParameters (float driveDb, float bits, float factor, float clipDb, float mode) noexcept
{
    driveGain.setTarget (decibelsToGain (driveDb));
    resolution.setTarget (bits);
    downsample.setTarget (factor);
    clipThreshold.setTarget (decibelsToGain (clipDb));
    // The mode picks a branch and has no in-between values, so it switches at once instead of
    // ramping.
    clipMode = juce::roundToInt (mode);
}

void BitCrusherEngine::prepareCrusher (double sampleRate) noexcept
{
    // A counter of 0 makes the first sample start a new hold, and cleared sums keep audio from
    // before the restart out of it.
    holdCounter = 0;
    heldLeft = heldRight = sumLeft = sumRight = 0.0f;

    for (auto* r : { &driveGain, &resolution, &downsample, &clipThreshold })
        r->resetRamp (sampleRate, 0.01);
}

// Mended: the repeated fold and wrap of the loop form never end for an infinity or NaN, and
// take as many rounds as the sample is large; these closed forms give the same values at once.
float BitCrusherEngine::clipSample (float x, float c, int mode) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;

    // Written as a negation so that a NaN threshold lands here too. At threshold 0 the three modes
    // can give nothing but 0, and fmod by 0 would yield NaN. An unknown mode passes the sample
    // through, as in the switch.
    if (! (c > 0.0f))
        return mode == clip || mode == fold || mode == wrap ? 0.0f : x;

    switch (mode)
    {
        case clip:  return juce::jlimit (-c, c, x);
        // Negative samples are mirrored, folded as positive ones and mirrored back, so the curve
        // is symmetrical: at c = 0.5, -0.7 becomes -0.3.
        case fold:  return x > c ? foldAbove (x, c) : x < -c ? -foldAbove (-x, c) : x;
        case wrap:  return x > c ? wrapAbove (x, c) : x < -c ? -wrapAbove (-x, c) : x;
        default:    return x;
    }
}

void BitCrusherEngine::processCrusher (float* const* channels, int numChannels, int numSamples) noexcept
{
    // channels[0] is read below without a further test, so an empty block must stop here.
    if (numChannels <= 0 || numSamples <= 0)
        return;

    applyGainRamp (driveGain, channels, numChannels, numSamples);

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float r = resolution.getNextValue();
        const float d = downsample.getNextValue();

        // Each sample joins the sum before the counter is tested. At a steady factor of 3, sample
        // 3 starts a hold with the mean of samples 1 to 3. Sum and counter are members, so a
        // stretch may span two blocks.
        sumLeft += left[i];

        if (right != nullptr)
            sumRight += right[i];

        if (holdCounter == 0)
        {
            // At least one sample: a ramp that starts from 0 (a rate of 0 gives no ramp) would
            // divide by zero.
            holdCounter = juce::jmax (1, juce::roundToInt (d));
            heldLeft = sumLeft / (float) holdCounter;
            sumLeft = 0.0f;

            if (right != nullptr)
            {
                heldRight = sumRight / (float) holdCounter;
                sumRight = 0.0f;
            }
        }

        // 8 bits give k = 7 and 128 steps per unit; 1 bit gives k = 0 and whole numbers. The mask
        // keeps the shift within 0 to 31, as a wider or negative one is undefined: a ramp value of
        // 0 gives -1, masked to 31.
        const int k = juce::roundToInt (r - 1.0f) & 31;
        const float levels = (float) (1u << k);
        // Rounded again on every sample, not once per hold, because the resolution may still be
        // ramping.
        left[i] = quantise (heldLeft, levels);

        if (right != nullptr)
            right[i] = quantise (heldRight, levels);

        // Both channels share this counter, so left and right change their held values on the same
        // sample.
        --holdCounter;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Runs after the rounding, so clipped samples take the threshold's value even where that
        // is off the grid. The ramp moves once per sample, not per channel, so both sides get the
        // same threshold.
        const float c = clipThreshold.getNextValue();
        left[i] = clipSample (left[i], c, clipMode);

        if (right != nullptr)
            right[i] = clipSample (right[i], c, clipMode);
    }
}

//==============================================================================
ProcessorInfo BitCrusherAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Crusher", 2, 2, "BCru");
}

BitCrusherAudioProcessor::BitCrusherAudioProcessor()
    : SmallEffectAudioProcessor (createProcessorInfo())
{
    // The order of these calls fixes the indices 0 to 4 that getParameterIDText, the program rows,
    // updateCrusherParameters and the editor all rely on; change them together.
    addParameter (juce::translate ("Drive"), "dB", 0.0f, 50.0f, 0.5f, 1.0f, 3.0f, decibelText, decibelParse);
    addParameter (juce::translate ("Resolution"), "bit", 1.0f, 24.0f, 1.0f, 1.0f, 8.0f);
    addParameter (juce::translate ("Downsampling"), "x", 1.0f, 40.0f, 1.0f, 1.0f, 1.0f);
    addParameter (juce::translate ("Clip Level"), "dB", -10.0f, 0.0f, 0.2f, 1.0f, 0.0f, decibelText, decibelParse);
    addParameter (juce::translate ("Clip Mode"), "", 0.0f, 2.0f, 1.0f, 1.0f, 1.0f);

    getParameterState().state = createProgramTree();

    // The pointers are looked up by id, so this has to follow the addParameter calls. They are
    // later used without a null test.
    for (int i = 0; i < (int) values.size(); ++i)
        values[(size_t) i] = getParameterState().getRawParameterValue (juce::String (getParameterIDText (i)));

    // Programs 3 and 5 hold values off the parameters' grid (-3 dB of drive, downsampling 2.4):
    // choosing them goes through the parameters, which make them 0 dB and 2.
    const float programs[5][5] = { { 3.0f, 8.0f, 1.0f, 0.0f, 1.0f },
                                   { 0.0f, 10.0f, 3.0f, -4.8f, 0.0f },
                                   { -3.0f, 2.0f, 1.0f, -7.8f, 2.0f },
                                   { 2.0f, 20.0f, 2.0f, -9.8f, 1.0f },
                                   { 1.0f, 5.0f, 2.4f, -2.8f, 0.0f } };

    for (int p = 0; p < 5; ++p)
        addProgram ("Bit Crusher Prog " + juce::String (p + 1), 1, juce::Array<float> (programs[p], 5));

    // Comes last, since the program must exist before it can be chosen.
    setCurrentProgram (0);
}

BitCrusherAudioProcessor::~BitCrusherAudioProcessor() = default;

juce::StringRef BitCrusherAudioProcessor::getParameterIDText (int index) const
{
    // StringRef does not own its text; string literals in a static table outlive any caller. An
    // index outside 0 to 4 gives an empty id.
    static const char* const ids[] = { "drive", "resolution", "downsample", "clip", "clipMode" };
    return juce::isPositiveAndBelow (index, (int) std::size (ids)) ? ids[index] : "";
}

void BitCrusherAudioProcessor::updateCrusherParameters (BitCrusherEngine& e) const noexcept
{
    // Relaxed loads are enough because each value stands alone. A block may see some new and some
    // old values while a program changes. It writes nothing but the engine passed in, so the graph
    // can call it from the message thread.
    auto value = [this] (int i) { return values[(size_t) i]->load (std::memory_order_relaxed); };
    e.updateCrusherParameters (value (0), value (1), value (2), value (3), value (4));
}

void BitCrusherAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    storeSampleRate (setup);
    updateCrusherParameters (engine);
    engine.prepareCrusher (setup.sampleRate);
}

void BitCrusherAudioProcessor::processMeteredBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    // Parameters are polled once per block, so a change made during a block takes effect at the
    // next one.
    updateCrusherParameters (engine);
    engine.processCrusher (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
}

} // namespace fervaline
