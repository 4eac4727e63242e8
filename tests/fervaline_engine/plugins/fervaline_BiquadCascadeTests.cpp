#include "fervaline_engine/plugins/fervaline_BiquadCascade.h"

#include <gtest/gtest.h>
#include <cstring>

using fervaline_engine::BiquadCascade;

namespace
{
    /** The equaliser's four designs at 48 kHz, boosting and cutting so that each rings. */
    juce::IIRCoefficients design (int section)
    {
        constexpr double rate = 48000.0;

        switch (section)
        {
            case 0:  return juce::IIRCoefficients::makeLowShelf (rate, 120.0, 0.7, 2.0f);
            case 1:  return juce::IIRCoefficients::makePeakFilter (rate, 900.0, 4.0, 0.3f);
            case 2:  return juce::IIRCoefficients::makePeakFilter (rate, 5000.0, 0.5, 1.8f);
            default: return juce::IIRCoefficients::makeHighShelf (rate, 12000.0, 1.0, 0.5f);
        }
    }

    /** Noise with some silent stretches, as a track gives. */
    std::vector<float> signal (int length, int seed)
    {
        juce::Random r (seed);
        std::vector<float> s ((size_t) length);

        for (int i = 0; i < length; ++i)
            s[(size_t) i] = (i / 700) % 3 == 2 ? 0.0f : r.nextFloat() * 2.0f - 1.0f;

        return s;
    }
}

// The cascade computes what four toolkit filters one after the other compute, sample for sample,
// whatever the block lengths (those shorter than the four-section pipeline too), with sections
// switched off and on between blocks (an off section passes its input on and keeps its state).
TEST (BiquadCascade, EqualsTheToolkitsFiltersInSeriesBitForBit)
{
    struct Case { const char* name; int numChannels; std::vector<int> blockLengths; };
    const Case cases[] =
    {
        { "stereo, audio blocks",           2, { 256, 256, 512, 256, 128 } },
        { "mono, audio blocks",             1, { 256, 480, 256 } },
        { "stereo, blocks of 1 to 5",       2, { 1, 2, 3, 4, 5, 1, 3, 2, 7 } },
        { "stereo, odd lengths",            2, { 17, 255, 3, 1000, 6 } },
    };

    // Which sections play in each block: all, some, none, back on.
    const std::array<bool, 4> patterns[] = { { true, true, true, true }, { true, false, true, false },
                                             { false, false, false, true }, { false, false, false, false },
                                             { true, true, false, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BiquadCascade cascade;
        juce::IIRFilter reference[2][4];

        for (int s = 0; s < 4; ++s)
        {
            cascade.setCoefficients (s, design (s));

            for (auto& channel : reference)
                channel[s].setCoefficients (design (s));
        }

        int total = 0;

        for (auto n : c.blockLengths)
            total += n;

        std::vector<float> ours[2] = { signal (total, 1), signal (total, 2) };
        std::vector<float> theirs[2] = { ours[0], ours[1] };
        int position = 0;

        for (size_t b = 0; b < c.blockLengths.size(); ++b)
        {
            const int n = c.blockLengths[b];
            const auto& pattern = patterns[b % std::size (patterns)];

            for (int s = 0; s < 4; ++s)
                cascade.setActive (s, pattern[(size_t) s]);

            cascade.process (ours[0].data() + position, c.numChannels > 1 ? ours[1].data() + position : nullptr, n);

            for (int ch = 0; ch < c.numChannels; ++ch)
                for (int s = 0; s < 4; ++s)
                    if (pattern[(size_t) s])
                        reference[ch][s].processSamples (theirs[ch].data() + position, n);

            position += n;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (ch);

            for (int i = 0; i < total; ++i)
                ASSERT_EQ (0, std::memcmp (&ours[ch][(size_t) i], &theirs[ch][(size_t) i], sizeof (float)))
                    << "sample " << i << ": " << ours[ch][(size_t) i] << " vs " << theirs[ch][(size_t) i];
        }

        // The control: a filter that rings is heard at all, and the unused right channel of a
        // mono cascade was never touched.
        EXPECT_NE (ours[0][10], signal (total, 1)[10]);

        if (c.numChannels == 1)
            EXPECT_EQ (ours[1], signal (total, 2));
    }
}

TEST (BiquadCascade, ResetClearsTheRingingAndAllOffLeavesTheBlockAlone)
{
    BiquadCascade cascade;
    cascade.setCoefficients (1, design (1));
    cascade.setActive (1, true);

    std::vector<float> block (64, 0.0f);
    block[0] = 1.0f;
    cascade.process (block.data(), nullptr, 64);
    EXPECT_NE (block[63], 0.0f) << "a Q of 4 rings past the block";

    cascade.reset();
    std::vector<float> silence (64, 0.0f);
    cascade.process (silence.data(), nullptr, 64);
    EXPECT_EQ (silence, std::vector<float> (64, 0.0f));

    cascade.setActive (1, false);
    auto untouched = signal (64, 3);
    auto copy = untouched;
    cascade.process (copy.data(), nullptr, 64);
    EXPECT_EQ (copy, untouched);
}
