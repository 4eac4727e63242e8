/*
 * Runs four filter sections as the four lanes of SSE vectors, so one step advances four
 * neighbouring samples at once. process copies state into local Channel objects, processChannels
 * pushes the samples through them, and the state is then written back. Each call fills and drains
 * the lanes completely, so no sample is left in flight between calls and the block comes out
 * without added delay. Coefficients, active flags and state are plain members without a lock, so
 * setters must not overlap process.
 */
#include "fervaline_BiquadCascade.h"
#include "../utilities/fervaline_Prefetch.h"

#include <immintrin.h>

namespace fervaline_engine
{

namespace
{
    // Each mask lane must be all ones or all zeros, as laneMask builds them; anything else would
    // mix the bits of both values.
    inline __m128 blend (__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
    }

    inline __m128 laneMask (bool l0, bool l1, bool l2, bool l3) noexcept
    {
        // -1 has every bit set, which gives a full lane mask. _mm_set_epi32 takes the highest lane
        // first, hence the reversed order.
        const auto bits = [] (bool b) { return b ? -1 : 0; };
        return _mm_castsi128_ps (_mm_set_epi32 (bits (l3), bits (l2), bits (l1), bits (l0)));
    }

    /** Lane k takes what lane k - 1 gave one step before; lane 0 takes the new sample. */
    inline __m128 feed (__m128 previousOutputs, float newSample) noexcept
    {
        // Shifting left by 4 bytes moves each float up one lane: outputs (a, b, c, d) and new
        // sample x become (x, a, b, c). The old lane 3 drops out, so it must have been stored
        // already.
        const auto shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (previousOutputs), 4));
        return _mm_move_ss (shifted, _mm_set_ss (newSample));
    }

    inline float lastLane (__m128 v) noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    // The toolkit's filter snaps tiny states to zero after each block: so does this one.
    inline float snapToZero (float v) noexcept
    {
        return (v < -1.0e-8f || v > 1.0e-8f) ? v : 0.0f;
    }

    struct Coefficients
    {
        __m128 b0, b1, b2, a1, a2;
    };

    struct Channel
    {
        float* samples;
        __m128 s1, s2, outputs;

        /** One step: every section whose lane the mask holds advances; active sections filter,
            the others pass their input on. The operations and their order are juce::IIRFilter's. */
        inline void step (const Coefficients& c, __m128 activeMask, __m128 advanceMask, float input) noexcept
        {
            const auto in = feed (outputs, input);
            const auto out = _mm_add_ps (_mm_mul_ps (c.b0, in), s1);
            // Uses the old s2, so both new states are worked out before either is replaced.
            const auto newS1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c.b1, in), _mm_mul_ps (c.a1, out)), s2);
            const auto newS2 = _mm_sub_ps (_mm_mul_ps (c.b2, in), _mm_mul_ps (c.a2, out));

            s1 = blend (advanceMask, newS1, s1);
            s2 = blend (advanceMask, newS2, s2);
            // Chosen by activeMask, not advanceMask: a switched-off section must still hand its
            // input to the next lane.
            outputs = blend (activeMask, out, in);
        }
    };

    template <int numChannels>
    void processChannels (Channel* channels, const Coefficients& c, __m128 activeMask, int numSamples) noexcept
    {
        // Section k works on sample n - k at step n: the first and last three steps have lanes
        // with no sample, which must not move their state.
        auto edgeStep = [&] (int n)
        {
            // With 5 samples, step 0 has only lane 0 live, and step 6 has lanes 2 and 3, on
            // samples 4 and 3.
            const auto live = [n, numSamples] (int k) { return n - k >= 0 && n - k < numSamples; };
            const auto advance = _mm_and_ps (activeMask, laneMask (live (0), live (1), live (2), live (3)));

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& channel = channels[ch];
                // Past the end there is nothing to read, so zeros push the last samples through
                // the remaining lanes.
                channel.step (c, activeMask, advance, n < numSamples ? channel.samples[n] : 0.0f);

                if (n >= 3)
                    channel.samples[n - 3] = lastLane (channel.outputs);
            }
        };

        const int steadyEnd = numSamples;
        int n = 0;

        // A block shorter than three samples skips the steady loop: with 2 samples, steps 0 and 1
        // run here and steps 2 to 4 in the last loop.
        for (; n < juce::jmin (3, steadyEnd); ++n)
            edgeStep (n);

        for (; n < steadyEnd; ++n)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& channel = channels[ch];
                channel.step (c, activeMask, activeMask, channel.samples[n]);
                // Writing three samples behind the read position makes in-place work possible, as
                // sample n - 3 has already been read.
                channel.samples[n - 3] = lastLane (channel.outputs);
            }
        }

        for (; n < numSamples + 3; ++n)
            edgeStep (n);
    }
}

//==============================================================================
BiquadCascade::BiquadCascade() noexcept
{
    for (int s = 0; s < numSections; ++s)
        setCoefficients (s, {});
}

void BiquadCascade::setCoefficients (int section, const juce::IIRCoefficients& c) noexcept
{
    jassert (juce::isPositiveAndBelow (section, numSections));
    // Kept in both forms: getCoefficients returns this copy, while process reads only the lane
    // arrays, so the two must change together.
    coefficients[(size_t) section] = c;
    b0[section] = c.coefficients[0];
    b1[section] = c.coefficients[1];
    b2[section] = c.coefficients[2];
    a1[section] = c.coefficients[3];
    a2[section] = c.coefficients[4];
}

void BiquadCascade::setActive (int section, bool shouldBeActive) noexcept
{
    active[(size_t) section] = shouldBeActive;
}

bool BiquadCascade::isAnyActive() const noexcept
{
    for (auto a : active)
        if (a)
            return true;

    return false;
}

void BiquadCascade::reset() noexcept
{
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        for (int s = 0; s < numSections; ++s)
        {
            state1[ch][s] = 0.0f;
            state2[ch][s] = 0.0f;
        }
    }
}

void BiquadCascade::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || left == nullptr || ! isAnyActive())
        return;

    // _mm_load_ps needs 16-byte alignment, which the alignas (16) on the members provides.
    const Coefficients c { _mm_load_ps (b0), _mm_load_ps (b1), _mm_load_ps (b2), _mm_load_ps (a1), _mm_load_ps (a2) };
    const auto activeMask = laneMask (active[0], active[1], active[2], active[3]);

    Channel channels[maxChannels];
    const int numChannels = right != nullptr ? 2 : 1;
    float* samples[] = { left, right };

    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = { samples[ch], _mm_load_ps (state1[ch]), _mm_load_ps (state2[ch]), _mm_setzero_ps() };

    if (numChannels == 2)
        processChannels<2> (channels, c, activeMask, numSamples);
    else
        processChannels<1> (channels, c, activeMask, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        _mm_store_ps (state1[ch], channels[ch].s1);
        _mm_store_ps (state2[ch], channels[ch].s2);

        for (int s = 0; s < numSections; ++s)
        {
            // A switched-off section's state must stay exactly as it was, so snapping skips it.
            if (active[(size_t) s])
            {
                state1[ch][s] = snapToZero (state1[ch][s]);
                state2[ch][s] = snapToZero (state2[ch][s]);
            }
        }
    }
}

void BiquadCascade::fetchAhead() const noexcept
{
    // Relies on the members' declaration order, from active through the states to a2; a member
    // moved outside that range would no longer be fetched.
    const auto* first = reinterpret_cast<const char*> (&active);
    const auto* end = reinterpret_cast<const char*> (a2 + numSections);

    for (auto* p = first; p < end; p += 64)
        prefetchForWriting (p);

    // The start need not lie on a 64-byte boundary, so steps of 64 can stop short of the line
    // holding the last byte.
    prefetchForWriting (end - 1);
}

} // namespace fervaline_engine
