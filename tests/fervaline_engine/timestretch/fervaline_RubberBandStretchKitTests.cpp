#include <fervaline_engine/timestretch/fervaline_RubberBandStretchKit.h>

#include <gtest/gtest.h>

#include <cmath>

using fervaline_engine::StretchKit;
using fervaline_engine::RubberBandStretchKit;

namespace
{
    /** Runs a tone through the kit, asking for exactly the frames it needs each block. */
    int countShortBlocks (StretchKit& kit, int numChannels, int blockSize, int numBlocks)
    {
        juce::AudioBuffer<float> input (numChannels, kit.getMaxFramesNeeded()), output (numChannels, blockSize);
        double phase = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            auto needed = kit.getFramesNeeded();
            EXPECT_GE (needed, 0);
            EXPECT_LE (needed, kit.getMaxFramesNeeded());

            for (int i = 0; i < needed; ++i, phase += 0.07)
                for (int c = 0; c < numChannels; ++c)
                    input.setSample (c, i, 0.4f * (float) std::sin (phase));

            kit.processData (input.getArrayOfReadPointers(), needed, output.getArrayOfWritePointers());
        }

        return dynamic_cast<RubberBandStretchKit&> (kit).getNumShortBlocks();
    }
}

TEST (RubberBandStretchKit, AskedForFramesAlwaysFillTheBlockInEverydayUse)
{
    struct Case { int variant; int block; float speed; float pitch; };
    const Case cases[] = {
        { StretchKit::variantPro,        1024, 0.5f,  1.0f },
        { StretchKit::variantPro,        1024, 2.0f,  1.0f },
        { StretchKit::variantPro,         512, 1.0f,  2.0f },
        { StretchKit::variantPro,         512, 0.8f,  0.5f },
        { StretchKit::variantEfficient,   512, 1.25f, 1.5f },
        { StretchKit::variantMobile,      256, 0.9f,  1.0f },
        { StretchKit::variantMonophonic,   64, 1.1f,  0.8f },
        { StretchKit::variantPro,           1, 1.0f,  1.0f },
        { StretchKit::variantPro,         512, 1.0f,  4.0f },
        { StretchKit::variantPro,         512, 0.5f,  2.0f },
        { StretchKit::variantPro,         512, 1.0f,  0.25f },
        { StretchKit::variantMobile,     1024, 4.0f,  3.0f },
        { StretchKit::variantEfficient,   128, 0.25f, 0.7f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.variant) + " block " + juce::String (c.block) + " speed " + juce::String (c.speed)
                        + " pitch " + juce::String (c.pitch));
        auto kit = StretchKit::create (c.block, 2, 44100.0, c.variant, 0.25f);
        ASSERT_NE (kit, nullptr);
        auto pitch = c.pitch;
        ASSERT_EQ (kit->setStretchPitchAndSync (c.speed, pitch, false), 0);
        EXPECT_EQ (countShortBlocks (*kit, 2, c.block, c.block == 1 ? 20000 : 200), 0);
    }
}

TEST (RubberBandStretchKit, CreateRefusesAnUnknownVariantOrFactor)
{
    EXPECT_EQ (StretchKit::create (512, 2, 44100.0, 4, 0.25f), nullptr);
    EXPECT_EQ (StretchKit::create (512, 2, 44100.0, -1, 0.25f), nullptr);
    EXPECT_EQ (StretchKit::create (512, 2, 44100.0, 0, 0.0f), nullptr);
    EXPECT_EQ (StretchKit::create (512, 2, 44100.0, 0, -0.1f), nullptr);
    EXPECT_EQ (StretchKit::create (512, 2, 44100.0, 0, std::nanf ("")), nullptr);
}

TEST (RubberBandStretchKit, FlushEndsTheInputAndKeepsWritingBlocks)
{
    auto kit = StretchKit::create (512, 1, 44100.0, StretchKit::variantPro, 0.1f);
    ASSERT_NE (kit, nullptr);
    countShortBlocks (*kit, 1, 512, 30);

    juce::AudioBuffer<float> out (1, 512);
    float tail = 0.0f;

    for (int i = 0; i < 20; ++i)
    {
        kit->flush (out.getArrayOfWritePointers());
        EXPECT_LT (kit->getFramesNeeded(), 0);

        if (i == 0)
            tail = out.getMagnitude (0, 0, 512);
    }

    EXPECT_GT (tail, 0.1f);                             // the held-back tone comes out first...
    EXPECT_LT (out.getMagnitude (0, 0, 512), 1.0e-3f);  // ...then silence

    kit->reset();
    EXPECT_GE (kit->getFramesNeeded(), 0);
}
