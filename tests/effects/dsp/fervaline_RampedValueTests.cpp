/*
 * Checks linear gain ramps read one value at a time or applied to whole blocks, the crossfade and
 * note length helpers, and the pool behind ScratchBuffer. A ramp gets its length from resetRamp()
 * and starts moving at setTarget(). The per-sample form steps before it gives a value and the
 * block form after, so their results differ by one step. The pool is a singleton shared by the
 * tests, so its size is compared with what it was before.
 */
#include <gtest/gtest.h>

#include <effects/dsp/fervaline_RampedValue.h>
#include <effects/dsp/fervaline_ScratchBuffer.h>

#include <vector>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    RampedValue rampFromZeroToOne (double sampleRate = 44100.0, double seconds = 0.01)
    {
        RampedValue ramp;
        // The length has to be set before the target, since a ramp of length 0 jumps. The defaults
        // give 44100 × 0.01 = 441 steps.
        ramp.resetRamp (sampleRate, seconds);
        ramp.setTarget (1.0f);
        return ramp;
    }
}

TEST (RampedValue, PerSampleRampStartsOneStepOnAndEndsExactlyOnTheTarget)
{
    auto ramp = rampFromZeroToOne();
    ASSERT_EQ (ramp.rampLength, 441);

    EXPECT_FLOAT_EQ (ramp.getNextValue(), 1.0f / 441.0f);

    // Takes values 2 to 440, so the next call gives the last step.
    for (int i = 2; i < 441; ++i)
        ramp.getNextValue();

    // The steps are added up in floating point, so the last one may miss slightly; the call after
    // it returns the target itself.
    EXPECT_NEAR (ramp.getNextValue(), 1.0f, 1.0e-4f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
}

TEST (RampedValue, BlockRampStartsAtTheCurrentValueAndLeavesTheNextOne)
{
    auto ramp = rampFromZeroToOne();
    juce::AudioBuffer<float> buffer (2, 100);

    // Filled with ones, so each sample afterwards reads as the gain applied to it.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 100);

    applyGainRampToBuffer (ramp, buffer);

    for (int c = 0; c < 2; ++c)
        for (int k : { 0, 1, 50, 99 })
            EXPECT_NEAR (buffer.getSample (c, k), (float) k / 441.0f, 1.0e-5f) << c << " " << k;

    // Both channels follow the same line, and the ramp moves on by 100 samples, not 200.
    EXPECT_NEAR (ramp.current, 100.0f / 441.0f, 1.0e-5f);
    EXPECT_EQ (ramp.samplesLeft, 341);

    // The ramp's end inside a block: the rest of the block takes the target.
    juce::AudioBuffer<float> longer (1, 400);
    juce::FloatVectorOperations::fill (longer.getWritePointer (0), 1.0f, 400);
    applyGainRampToBuffer (ramp, longer);
    // 341 steps were left, so sample 340 has a gain of 440 / 441 and sample 341 is the first on
    // the target.
    EXPECT_LT (longer.getSample (0, 340), 1.0f);
    EXPECT_EQ (longer.getSample (0, 341), 1.0f);
    EXPECT_EQ (longer.getSample (0, 399), 1.0f);
    EXPECT_FALSE (ramp.isMoving());

    // The add form follows the same line.
    auto adding = rampFromZeroToOne();
    juce::AudioBuffer<float> destination (1, 100), source (1, 100);
    // A new buffer's samples are undefined, and the ramped source is added to them.
    destination.clear();
    juce::FloatVectorOperations::fill (source.getWritePointer (0), 2.0f, 100);
    addGainRampedBuffer (adding, destination, source);
    EXPECT_NEAR (destination.getSample (0, 99), 2.0f * 99.0f / 441.0f, 1.0e-5f);
    EXPECT_NEAR (adding.current, 100.0f / 441.0f, 1.0e-5f);
}

TEST (RampedValue, PerSampleHelpersAgreeOneStepAheadOfTheBlockForm)
{
    std::vector<float> a (100, 1.0f), b (100, 1.0f), c (100, 1.0f);
    auto r1 = rampFromZeroToOne(), r2 = rampFromZeroToOne(), r3 = rampFromZeroToOne();

    applyGainRampToChannel (a.data(), r1, 100);
    float* channels[] = { b.data() };
    applyGainRamp (r2, channels, 1, 100);
    applyGainRampToSamples (c.data(), r3, 100);

    for (int k = 0; k < 100; ++k)
    {
        EXPECT_FLOAT_EQ (a[(size_t) k], b[(size_t) k]);
        // The first two helpers give (k + 1) / 441 and the third k / 441.
        EXPECT_NEAR (a[(size_t) k], c[(size_t) k] + 1.0f / 441.0f, 1.0e-5f);
    }
}

TEST (RampedValue, TheSameTargetKeepsTheRampAndZeroLengthsJump)
{
    auto ramp = rampFromZeroToOne();
    ramp.getNextValue();
    // Starting again would put the count back to 441 and stretch the ramp each time an unchanged
    // setting is sent.
    ramp.setTarget (1.0f);
    EXPECT_EQ (ramp.samplesLeft, 440);

    // Both ways to a length of 0: no sample rate, and no duration.
    for (double sampleRate : { 0.0, 44100.0 })
    {
        RampedValue jump;
        jump.resetRamp (sampleRate, sampleRate == 0.0 ? 0.01 : 0.0);
        EXPECT_EQ (jump.rampLength, 0);
        jump.setTarget (0.5f);
        EXPECT_EQ (jump.current, 0.5f);
        EXPECT_EQ (jump.getNextValue(), 0.5f);

        juce::AudioBuffer<float> buffer (1, 4);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 4);
        applyGainRampToBuffer (jump, buffer);
        EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
    }
}

TEST (RampedValue, CrossfadeProcessesOnlyAtFullMixAndBlendsWhileTheMixMoves)
{
    // Turns 1 into -1, so a sample shows how much of each signal it holds.
    auto negate = [] (float* s, int n) { juce::FloatVectorOperations::negate (s, s, n); };

    for (float settledMix : { 0.0f, 0.5f, 1.0f })
    {
        RampedValue mix;
        // With no ramp time the mix is settled before the first sample.
        mix.resetRamp (44100.0, 0.0);
        mix.setTarget (settledMix);
        std::vector<float> samples (64, 1.0f);
        processWithCrossfade (negate, mix, samples.data(), 64);
        // A settled mix of 0.5 leaves the input as it was; an even blend would have given 0.
        EXPECT_EQ (samples[10], settledMix == 1.0f ? -1.0f : 1.0f) << settledMix;
    }

    auto mix = rampFromZeroToOne (100.0, 1.0);   // 100 samples to full mix
    std::vector<float> samples (64, 1.0f);
    processWithCrossfade (negate, mix, samples.data(), 64);

    for (int k : { 0, 31, 63 })
    {
        // The mix steps before each sample: the first has 0.01 and gives 0.98, the last has 0.64
        // and gives -0.28.
        const float m = (float) (k + 1) / 100.0f;
        EXPECT_NEAR (samples[(size_t) k], -m + (1.0f - m), 1.0e-5f) << k;
    }
}

TEST (RampedValue, NoteLengthsFollowTempoAndTimeSignature)
{
    juce::AudioPlayHead::CurrentPositionInfo position;
    position.bpm = 120.0;
    position.timeSigNumerator = 4;

    // A beat lasts 60 / 120 = 0.5 s. Index 0 is two beats, and each further index halves the
    // length.
    const float expected[] = { 1.0f, 0.5f, 0.25f, 0.125f };

    for (int index = 0; index < 4; ++index)
        EXPECT_FLOAT_EQ (getSyncedNoteSeconds (position, index), expected[index]) << index;

    // An index outside the table gives the same length as index 0.
    EXPECT_FLOAT_EQ (getSyncedNoteSeconds (position, 7), 1.0f);
    // Four beats last 2 s, and 0.75 of that is 1.5 s. Three beats also last 1.5 s, as checked
    // below.
    EXPECT_FLOAT_EQ (getBarFractionSeconds (position, 0.75f), 1.5f);

    position.timeSigNumerator = 3;
    EXPECT_FLOAT_EQ (getBarFractionSeconds (position, 1.0f), 1.5f);

    position.bpm = 0.0;   // a host without a tempo
    // A tempo of 0 must give 0, not the infinity of a division.
    EXPECT_EQ (getSyncedNoteSeconds (position, 1), 0.0f);
}

//==============================================================================
TEST (ScratchBuffer, TheNinthUserAddsOneEntryThePoolKeeps)
{
    auto* pool = ScratchBufferList::getInstance();
    ASSERT_NE (pool, nullptr);
    // Read, not assumed to be 8, because an earlier test may have made the pool grow.
    const int before = pool->getNumEntries();
    ASSERT_GE (before, 8);

    {
        std::vector<std::unique_ptr<ScratchBuffer>> held;

        // Takes every entry there is, so the next user finds none free.
        for (int i = 0; i < before; ++i)
            held.push_back (std::make_unique<ScratchBuffer> (2, 512));

        EXPECT_EQ (pool->getNumEntries(), before);

        ScratchBuffer ninth (1, 64);
        EXPECT_EQ (pool->getNumEntries(), before + 1);

        // Two users at the same time must not share an entry.
        for (auto& h : held)
            EXPECT_NE (&h->entry, &ninth.entry);
    }

    EXPECT_EQ (pool->getNumEntries(), before + 1);

    // Given back, an entry is reused, in the storage it had.
    const float* storage;
    {
        // The entry goes back at the end of this scope. The pointer is kept only to compare
        // addresses with the smaller request that follows.
        ScratchBuffer a (2, 1000);
        storage = a.buffer.getReadPointer (0);
    }
    ScratchBuffer again (2, 10);
    EXPECT_EQ (again.buffer.getNumChannels(), 2);
    EXPECT_EQ (again.buffer.getNumSamples(), 10);
    EXPECT_EQ (again.buffer.getReadPointer (0), storage);
    EXPECT_EQ (pool->getNumEntries(), before + 1);
}

TEST (ScratchBuffer, ARequestAboveTheEntrySizeGrowsItAndKeepsTheGrownStorage)
{
    auto* pool = ScratchBufferList::getInstance();
    const int before = pool->getNumEntries();
    ScratchBufferList::Entry* grown;

    {
        ScratchBuffer big (2, 96000);
        big.buffer.clear();
        // Marks the last sample of the last channel, so the whole grown length must survive.
        big.buffer.setSample (1, 95999, 1.0f);
        EXPECT_EQ (big.buffer.getNumSamples(), 96000);
        grown = &big.entry;
    }

    ScratchBuffer again (2, 96000);
    // The pointer is only compared: the same entry must come back, now large enough.
    EXPECT_EQ (&again.entry, grown);
    EXPECT_EQ (again.buffer.getSample (1, 95999), 1.0f);   // kept, not cleared
    // The entry grew in place, so the pool gained none.
    EXPECT_EQ (pool->getNumEntries(), before);
}

} // namespace fervaline_test
