#include <support/fervaline_TestSupport.h>

// The helper replaces the allocation functions of its own process and renders a warmed chain of
// reverb, delay, chorus, phaser, pitch shifter and low/high-pass for mono and stereo sources,
// with their settings moved half-way (lines growing, a new stretcher); its control widens
// through AudioBuffer::setSize and must be seen allocating.
TEST (MixEffectRendering, WarmedEffectsAllocateNothingPerBlockEvenAfterTheirSettingsMove)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("mix_effect_allocations").getFullPathName() },
                                              exitCode, 120000);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringPairArray counts;

    for (auto& line : juce::StringArray::fromLines (output))
        if (line.containsChar (' '))
            counts.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false).trim());

    for (auto mode : { "mono", "stereo" })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (counts.containsKey (mode)) << output;
        EXPECT_EQ (counts[mode], "0");
    }

    ASSERT_TRUE (counts.containsKey ("control")) << output;
    EXPECT_GT (counts["control"].getIntValue(), 0) << "the probe must see JUCE's growing setSize allocate";
}
